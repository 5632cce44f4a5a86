#pragma once
// The record-history writer: the text of one history row and the row
// written for the logged-in employee.
#include "plataforma/consulta.h"

#include <QDateTime>
#include <QString>

// Kinds of history rows.
enum TTipoHistorico { thInsercao = 0, thAlteracao = 1, thExclusao = 2 };

// The history text of the dataset's current record (fields of the plain blob
// class left out). For a change, `houveMudanca` tells whether any field
// changed.
QString TextoHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                               int sequencia, int tipo, const QString& nomeFuncionario, const QDateTime& quando,
                               bool* houveMudanca = nullptr);
// Writes one history row for the logged-in employee (a change only when a
// field changed; an unknown kind writes nothing). No guard.
void GravaHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                            int sequencia, int tipo);
