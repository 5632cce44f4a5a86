#pragma once
// Running processes, read from /proc.
#include <QList>
#include <QString>

struct TProcesso {
    qint64 pid = 0;
    QString caminho;  // full path of the executable (argv[0] when the link cannot be read)
    QString nome;     // file name of caminho
};

// Every process that can be seen, with the executable it runs.
QList<TProcesso> ListaProcessos();
// Asks the process to end (SIGTERM); true when the request was delivered.
bool TerminaProcesso(qint64 pid);
