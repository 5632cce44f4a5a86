/*
 * Reads the "nuvem" and "servicoatualizacao" settings sections into plain structs and decides
 * whether a downloaded archive may be used. Text values are kept as stored, with server, host and
 * checksum values trimmed. Whole numbers fall back to a default when the setting gives none.
 * ArquivoBaixadoConfiavel trusts a file by its SHA-256 when one is expected, and otherwise by the
 * scheme and host of its address.
 */
#include "atualizacao/configatualizacao.h"

#include "plataforma/padroes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <limits>

namespace {
// A whole number of section `secao`, or `padrao` when it holds none.
int inteiro(const QString& secao, const char* chave, int padrao) {
    // The full int range is passed as the bounds, so any stored whole number passes through
    // unchanged; `padrao` is used only when InteiroConfiguracao yields no value.
    return static_cast<int>(InteiroConfiguracao(secao, QString::fromLatin1(chave), std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max())
                                .value_or(padrao));
}
}  // namespace

TConfigNuvem LeConfigNuvem() {
    TConfigNuvem c;
    const QString s = QStringLiteral("nuvem");
    c.servidor = ValorConfiguracao(s, "servidor").trimmed();
    c.porta = inteiro(s, "porta", 3306);
    c.usuario = ValorConfiguracao(s, "usuario");
    c.senha = ValorConfiguracao(s, "senha");
    c.banco = ValorConfiguracao(s, "banco");
    // Clamped to 1..3 seconds: a stored 10 becomes 3, and 0 or a negative becomes 1.
    c.tempoLimiteSegundos = qBound(1, inteiro(s, "tempolimite", 3), 3);
    c.sha256Programa = ValorConfiguracao(s, "sha256programa").trimmed();
    return c;
}

TConfigServicoAtualizacao LeConfigServicoAtualizacao() {
    TConfigServicoAtualizacao c;
    const QString s = QStringLiteral("servicoatualizacao");
    c.host = ValorConfiguracao(s, "host").trimmed();
    c.porta = inteiro(s, "porta", 8084);
    c.usuario = ValorConfiguracao(s, "usuario");
    c.senha = ValorConfiguracao(s, "senha");
    c.sha256Atualizador = ValorConfiguracao(s, "sha256atualizador").trimmed();
    // Entries are split on commas and trimmed, and blank ones are skipped, so "a.com, ,b.com"
    // yields two hosts.
    for (const QString& h : ValorConfiguracao(s, "hostsarquivos").split(u',', Qt::SkipEmptyParts))
        if (!h.trimmed().isEmpty()) c.hostsArquivos << h.trimmed();
    return c;
}

bool ArquivoBaixadoConfiavel(const QString& url, const QString& arquivo, const QString& sha256Esperado,
                             const QStringList& hostsConfiaveis) {
    // A configured checksum decides alone; the URL is then not examined at all.
    if (!sha256Esperado.trimmed().isEmpty()) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return false;
        QCryptographicHash h(QCryptographicHash::Sha256);
        // Reads the whole open file into the hash; a read failure rejects the file.
        if (!h.addData(&f)) return false;
        // The hex digest is compared case-insensitively, so a checksum configured in uppercase
        // still matches.
        return QString::fromLatin1(h.result().toHex())
                   .compare(sha256Esperado.trimmed(), Qt::CaseInsensitive) == 0;
    }
    const QUrl u(url);
    // Without a checksum only https is accepted. The host must equal a listed entry exactly, with
    // no subdomain matching, and an empty list rejects every file.
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return false;
    for (const QString& h : hostsConfiaveis)
        if (!h.isEmpty() && u.host().compare(h, Qt::CaseInsensitive) == 0) return true;
    return false;
}
