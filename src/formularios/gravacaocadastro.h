#pragma once
// The save and cancel steps of an edit form, with the history row of the
// change and the key sequence given back when a new record is dropped.
#include "formularios/historicoregistro.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class TConsulta;
class TFonteDados;

// Gives the key sequence (table + "_" + key + "_seq") back to the largest key
// stored, but only while the sequence still stands at `codigoLiberado`, the
// key that was taken and is not going to be stored: a key that another
// workstation has taken since is never handed out twice. An empty table
// changes nothing.
void AtualizaSequencia(const QString& tabela, const QString& chave, qint64 codigoLiberado);
// The one exact save of every form that saves a row (the registration
// forms, the report designer and its editors, the issuing company). What a
// form saves and how it tells it:
struct TGravacao {
    // The edited row (a dataset of cached updates) and its key field.
    TConsulta* Dataset = nullptr;
    QString Chave;
    // Module and table of the history row and of the error log.
    QString Modulo;
    QString Tabela;
    // The error log's table and routine, when not Tabela and "Gravar".
    QString TabelaLog;
    QString Rotina = QStringLiteral("Gravar");
    // A history row of the insertion or alteration is written with it.
    bool Historico = true;
    // The calling list: read again and put on the saved row.
    TFonteDados* Lista = nullptr;
    // The form: closed after a save when Fechar is set; after a save that
    // did not go through it keeps the focus on a field (DevolveFoco).
    QWidget* Form = nullptr;
    // Close the form and say "Operação realizada com sucesso!" (a
    // navigation button's save does neither).
    bool Fechar = true;
    // Other datasets of the form whose typed text must be held by the
    // database too (characters and length): checked before anything is
    // written.
    QList<TConsulta*> VerificaTambem;
    // What is written with the row, after it, in its transaction.
    std::function<void()> Junto;
    // After the transaction is committed, before the form closes.
    std::function<void()> Depois;
    // A form that only edits: after another station's change is read in,
    // the row is edited again (a new row when it was deleted).
    bool EditaAposRecusa = false;
};
// The save:
//  - the typed characters the database cannot hold, and a typed text longer
//    than its column holds in the database's own measure (bytes on
//    SQL_ASCII), are named (with the field as the form shows it) before
//    anything is written (TConsulta::VerificaCaracteresDoBanco);
//  - when the row is being edited or inserted, the history row (with
//    Historico), the row and Junto are written in one transaction (the
//    open one, or one of its own). A changed row is written only where it
//    still holds the values it was read with, in the columns the change
//    writes (TConsulta's upWhereChanged);
//  - when another station changed one of them, or deleted the row, since it
//    was read, nothing is written, the row is read again (RecarregaAlteradoPorOutro,
//    then EditaAposRecusa) and the alert says which of the two happened;
//  - any other failure is logged (Modulo, TabelaLog, Rotina) and shown, and
//    the row is put back as it was before Confirmar, with what was typed,
//    also when it failed after the row was written (the rollback undid it);
//  - saved (or nothing pending): Depois, then with Fechar the form closes and
//    "Operação realizada com sucesso!" is shown, then the list is read again.
// Not saved, the form stays open with the focus on a field (DevolveFoco).
// True when the row was saved or nothing was pending; false when nothing
// was saved: the caller shows no success and does not move on.
bool GravaExato(const TGravacao& g);
// Save step of an edit form: GravaExato of `dataset` with its history row,
// logged under the module and table as routine "Gravar".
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
