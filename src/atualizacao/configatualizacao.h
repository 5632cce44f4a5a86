#pragma once
// Settings of the update machinery that must not live in the code: the
// central cloud database and the update service. They come from padroes.ini
// beside the executable (arquivo.ini overrides each key). Nothing here is
// ever logged or shown.
#include <QString>
#include <QStringList>

struct TConfigNuvem {
    QString servidor;   // empty: no connection is attempted
    int porta = 3306;
    QString usuario;
    QString senha;
    QString banco;
    int tempoLimiteSegundos = 3;  // connect timeout; never above 3
    QString sha256Programa;       // expected SHA-256 of the program archive (hex), optional
};

struct TConfigServicoAtualizacao {
    QString host;       // empty: the service is not asked
    int porta = 8084;
    QString usuario;
    QString senha;
    int tempoLimiteMs = 5000;     // one service request
    QString sha256Atualizador;    // expected SHA-256 of the updater archive (hex), optional
    QStringList hostsArquivos;    // hosts trusted for HTTPS archives (besides `host`)
};

TConfigNuvem LeConfigNuvem();
TConfigServicoAtualizacao LeConfigServicoAtualizacao();

// Whether a downloaded archive may be unpacked and its program started: with
// an expected SHA-256 the file must match it (whatever the address); without
// one only an HTTPS address of a trusted host is accepted (the transfer then
// verified the server's certificate).
bool ArquivoBaixadoConfiavel(const QString& url, const QString& arquivo, const QString& sha256Esperado,
                             const QStringList& hostsConfiaveis);
