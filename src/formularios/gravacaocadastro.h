#pragma once
// The save and cancel steps of an edit form, with the history row of the
// change and the key sequence given back when a new record is dropped.
#include "formularios/historicoregistro.h"

#include <QString>

class QWidget;
class TConsulta;
class TFonteDados;

// Gives the key sequence (table + "_" + key + "_seq") back to the largest key
// stored, but only while the sequence still stands at `codigoLiberado`, the
// key that was taken and is not going to be stored: a key that another
// workstation has taken since is never handed out twice. An empty table
// changes nothing.
void AtualizaSequencia(const QString& tabela, const QString& chave, qint64 codigoLiberado);
// Save step of an edit form. The history row and the change it records are
// written in one transaction: a save that fails leaves no history row.
// A changed row is written only where it still holds the values it was
// read with, in the columns the change writes (TConsulta's upWhereChanged):
// when another station changed one of them, or deleted the row, since it
// was read, nothing is written (no history row either), the row is read
// again into the form (browsing, as stored now; empty when deleted), the
// calling list is refreshed, and the alert is MensagemRegistroAlteradoPorOutro
// (or MensagemRegistroExcluidoPorOutro); the form stays open.
// True when the record was saved or nothing was pending; false when nothing
// was saved (refused as above, or failed): the caller shows no success and
// does not move on, so that the form keeps showing the record as it is.
bool Gravar(TFonteDados* lista, const QString& modulo, const QString& tabela, TConsulta* dataset,
            const QString& chave, QWidget* form, bool fechar);
// After a save another station's change refused (ERegistroAlterado, nothing
// written): the edit is dropped, `dataset` is read again as stored now
// (empty when the row was deleted) so the form shows it, the calling list
// follows, and the alert says which of the two happened.
void RecarregaAlteradoPorOutro(TFonteDados* lista, TConsulta* dataset, const QString& chave);
// "Este Registro Foi Alterado Por Outro Usuário Enquanto Era Editado! Nada
// Foi Gravado: os Dados Atuais Foram Carregados Novamente."
QString MensagemRegistroAlteradoPorOutro();
// "Este Registro Foi Excluído Por Outro Usuário Enquanto Era Editado! Nada
// Foi Gravado."
QString MensagemRegistroExcluidoPorOutro();
// Cancel step: an insertion gives its key back to the sequence; the alert
// "Operação Cancelada Com Sucesso!".
void Cancelar(const QString& modulo, const QString& tabela, TConsulta* dataset, const QString& chave);
