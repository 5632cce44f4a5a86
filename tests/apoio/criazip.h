#pragma once
// Zip archives for the tests, written with libzip: entry names taken as they
// are (hostile ones included), each with its unix mode.
#include <QByteArray>
#include <QList>
#include <QString>

struct EntradaTeste {
    QByteArray nome;
    QByteArray conteudo;
    unsigned modo = 0100644;  // unix mode stored in the archive (0: none, libzip's default)
    // Unpacked size written in the entry's headers (local and central);
    // -1: the true one. Another value makes a lying header.
    qint64 tamanhoDeclarado = -1;
};

// Writes the archive to a file (replacing it).
bool CriaZipTeste(const QString& caminho, const QList<EntradaTeste>& entradas);
// The bytes of such an archive; empty when libzip fails.
QByteArray MontaZipTeste(const QList<EntradaTeste>& entradas);
