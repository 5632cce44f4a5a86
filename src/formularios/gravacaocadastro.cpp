#include "formularios/gravacaocadastro.h"

#include "componentes/fontedados.h"
#include "formularios/ajudasformulario.h"
#include "formularios/funcoesformulariosinterno.h"
#include "formularios/historicoregistro.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"
#include "plataforma/transacao.h"
#include "utilitarios/alerta.h"
#include "utilitarios/guardaerro.h"

#include <QScopeGuard>
#include <QWidget>

using namespace FuncoesFormularios;

void AtualizaSequencia(const QString& tabela, const QString& chave, qint64 codigoLiberado) {
    GuardaErro(kModuloDuplicado, tabela, QStringLiteral("AtualizaSequencia"), [&] {
        const QString sequencia = identificador(tabela) + QLatin1Char('_') + identificador(chave) + QStringLiteral("_seq");
        // One statement: the sequence is set back only while it still stands
        // at the key given back (is_called: that key was handed out), and
        // never below a stored key or below the keys handed out before it.
        TConsulta* q = comando();
        q->SetSQL(QStringLiteral(
                      "select case when cast(:codigo as bigint) > 1 then "
                      "setval(cast(:sequencia as regclass), greatest(cast(:codigo as bigint) - 1, "
                      "coalesce((select max(%1) from %2), 0))) "
                      "else setval(cast(:sequencia as regclass), 1, false) end "
                      "from %3 s where s.is_called and s.last_value = cast(:codigo as bigint)")
                      .arg(chave, tabela, sequencia));
        q->ParamByName(QStringLiteral("codigo")).SetAsLargeInt(codigoLiberado);
        q->ParamByName(QStringLiteral("sequencia")).SetAsString(sequencia);
        q->Open();
        q->Close();
    });
}

namespace {

// The values being edited, to bring a failed save back to its edit.
struct RegistroPendente {
    bool insercao = false;
    QList<QPair<TCampo*, QVariant>> valores;
};

RegistroPendente guardaPendente(TConsulta* ds) {
    RegistroPendente r;
    r.insercao = ds->State() == TDataSetState::dsInsert;
    for (int i = 0; i < ds->FieldCount(); ++i) r.valores.append({&ds->Field(i), ds->Field(i).AsQVariant()});
    return r;
}

// After a failed save: the cached change is dropped and the record is put
// back into the state it was in, with the values the user had typed (an
// insertion keeps its key: no new sequence value is taken). When the row had
// been written before the failure (`aplicado`: the rollback undid it, but
// the dataset took it as stored), the rows are read again first, so the
// dataset holds what the server holds and the edit starts from the values
// read.
void restauraPendente(TConsulta* ds, const RegistroPendente& r, bool aplicado) {
    if (!ds->Active()) return;
    ds->CancelUpdates();
    if (aplicado) ds->Refresh();
    if (r.insercao) {
        const bool padroes = ds->DefaultValues();
        ds->SetDefaultValues(false);
        ds->Append();
        ds->SetDefaultValues(padroes);
    } else {
        ds->Edit();
    }
    for (const auto& [campo, valor] : r.valores)
        if (!campo->ReadOnly() && campo->Ativo()) campo->SetAsQVariant(valor);
}

}  // namespace

void RecarregaAlteradoPorOutro(TFonteDados* lista, TConsulta* dataset, const QString& chave) {
    const Variant codigo = dataset->FieldByName(chave).AsVariant();
    dataset->CancelUpdates();
    dataset->Cancel();
    dataset->Refresh();
    const bool excluido = dataset->IsEmpty();
    if (lista && lista->DataSet()) {
        lista->DataSet()->Refresh();
        if (!excluido) lista->DataSet()->Locate(chave, codigo);
    }
    ExibeAlerta(excluido ? MensagemRegistroExcluidoPorOutro() : MensagemRegistroAlteradoPorOutro(), TAPressioneESC);
}

QString MensagemRegistroAlteradoPorOutro() {
    return QStringLiteral("Este Registro Foi Alterado Por Outro Usuário Enquanto Era Editado! Nada Foi Gravado: "
                          "os Dados Atuais Foram Carregados Novamente.");
}

QString MensagemRegistroExcluidoPorOutro() {
    return QStringLiteral("Este Registro Foi Excluído Por Outro Usuário Enquanto Era Editado! Nada Foi Gravado.");
}

bool GravaExato(const TGravacao& g) {
    TConsulta* dataset = g.Dataset;
    bool gravado = false;
    GuardaErro(g.Modulo, g.TabelaLog.isEmpty() ? g.Tabela : g.TabelaLog, g.Rotina, [&] {
        dataset->UpdateRecord();
        // A typed character the database cannot hold, or a text longer than
        // its column, is named before any row (the history's included) is
        // sent.
        dataset->VerificaCaracteresDoBanco(true);
        for (TConsulta* outro : g.VerificaTambem) outro->VerificaCaracteresDoBanco(true);
        const bool inserindo = dataset->State() == TDataSetState::dsInsert;
        const bool editando = dataset->State() == TDataSetState::dsEdit;
        if (inserindo || editando) {
            TConexao* con = dataset->Connection();
            const RegistroPendente pendente = guardaPendente(dataset);
            // The change is written only over the values it was made from:
            // a row another station changed meanwhile is not overwritten.
            const TConsulta::TUpdateMode modo = dataset->UpdateMode();
            dataset->SetUpdateMode(TConsulta::TUpdateMode::upWhereChanged);
            const auto volta = qScopeGuard([&] { dataset->SetUpdateMode(modo); });
            bool aplicado = false;
            try {
                EmTransacao(
                    *con,
                    [&] {
                        // The history row first, then the change, then what
                        // goes with it, in one transaction.
                        if (g.Historico)
                            GravaHistoricoRegistro(*dataset, g.Modulo, g.Tabela,
                                                   dataset->FieldByName(g.Chave).AsInteger(), 0,
                                                   inserindo ? thInsercao : thAlteracao);
                        dataset->Post();
                        dataset->ApplyUpdates();
                        aplicado = true;
                        if (g.Junto) g.Junto();
                    },
                    [&] { restauraPendente(dataset, pendente, aplicado); });
            } catch (const ERegistroAlterado&) {
                // Rolled back, history row included: nothing was written.
                RecarregaAlteradoPorOutro(g.Lista, dataset, g.Chave);
                if (g.EditaAposRecusa && dataset->Active()) {
                    if (dataset->IsEmpty()) dataset->Append();
                    else dataset->Edit();
                }
                return;
            }
        }
        gravado = true;
        const Variant codigo = dataset->FieldByName(g.Chave).AsVariant();
        if (g.Depois) g.Depois();
        if (g.Fechar) {
            if (g.Form) g.Form->close();
            ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
        }
        if (g.Lista && g.Lista->DataSet()) {
            g.Lista->DataSet()->Refresh();
            g.Lista->DataSet()->Locate(g.Chave, codigo);
        }
    });
    if (!gravado) DevolveFoco(g.Form);
    return gravado;
}

bool Gravar(TFonteDados* lista, const QString& modulo, const QString& tabela, TConsulta* dataset,
            const QString& chave, QWidget* form, bool fechar) {
    TGravacao g;
    g.Dataset = dataset;
    g.Chave = chave;
    g.Modulo = modulo;
    g.Tabela = tabela;
    g.Lista = lista;
    g.Form = form;
    g.Fechar = fechar;
    return GravaExato(g);
}

void Cancelar(const QString& modulo, const QString& tabela, TConsulta* dataset, const QString& chave) {
    GuardaErro(modulo, tabela, QStringLiteral("Cancelar"), [&] {
        if (dataset->State() == TDataSetState::dsInsert)
            AtualizaSequencia(tabela, chave, dataset->FieldByName(chave).AsLargeInt());
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
    });
}
