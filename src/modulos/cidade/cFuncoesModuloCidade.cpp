#include "modulos/cidade/cFuncoesModuloCidade.h"

#include "dados/dbDMConexao.h"
#include "componentes/dbeditc.h"
#include "formularios/funcoesformulariospadrao.h"
#include "modulos/cidade/UCadastroCidade.h"
#include "modulos/cidade/dbDMCidade.h"
#include "modulos/cidade/uHistoricoCidade.h"
#include "modulos/cidade/uListaCidade.h"
#include "modulos/cidade/uPesquisaCidade.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/transacao.h"
#include "utilitarios/funcoesuteis.h"

#include <memory>

namespace cFuncoesModuloCidade {

namespace {

const QString kModulo = QString::fromLatin1(Modulo);
const QString kTabela = QString::fromLatin1(Tabela);
const QString kChave = QString::fromLatin1(Chave);

void registra(const QString& rotina, const std::exception& e, bool mostra = true) {
    GravaLogErro(kModulo, kTabela, rotina, MensagemDe(e), mostra);
}

void abreTabCidade(const Variant& codigo) {
    TConsulta* t = DMCidade->TabCidade;
    t->Close();
    t->ParamByName(kChave).SetValue(codigo);
    t->Open();
}

}  // namespace

void CriarDM() {
    try {
        // Owned by the connection module, whose connection it uses.
        if (!DMCidade) DMCidade = new TDMCidade(DMConexao);
    } catch (const std::exception& e) {
        registra(QStringLiteral("CriarDM"), e);
    }
}

void ChamaLista() {
    try {
        CriarDM();
        struct Libera {
            ~Libera() { LiberaMemoria(); }
        } libera;
        FormularioModal<TFListaCidade> form(FListaCidade);
        FListaCidade->Modulo = kModulo;
        ExecutaModal(FListaCidade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaLista"), e);
    }
}

void Novo(TFonteDados* lista) {
    try {
        CriarDM();
        abreTabCidade(Variant(qint32(0)));
        DMCidade->TabCidade->Append();
        ChamaCadastro(lista);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Novo"), e);
    }
}

void Alterar(TFonteDados* lista) {
    try {
        CriarDM();
        if (!lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Alterada!"), TAPressioneESC);
            return;
        }
        abreTabCidade(lista->DataSet()->FieldByName(kChave).AsVariant());
        DMCidade->TabCidade->Edit();
        ChamaCadastro(lista);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Alterar"), e);
    }
}

void ChamaCadastro(TFonteDados* lista) {
    try {
        CriarDM();
        struct Libera {
            ~Libera() { LiberaMemoria(); }
        } libera;
        FormularioModal<TFCadastroCidade> form(FCadastroCidade);
        FCadastroCidade->ListaChamada = lista;
        ExecutaModal(FCadastroCidade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaCadastro"), e);
    }
}

void Excluir(TFonteDados* lista) {
    try {
        CriarDM();
        TConsulta* ds = lista->DataSet();
        if (!ds || ds->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Excluída!"), TAPressioneESC);
            return;
        }
        if (!ExibeAlerta(QStringLiteral("Deseja Excluir O Registro Selecionado?"), TASimNao)) return;
        const Variant codigo = ds->FieldByName(kChave).AsVariant();
        abreTabCidade(codigo);
        TConsulta* t = DMCidade->TabCidade;
        TConexao* con = t->Connection();
        EmTransacao(
            *con,
            [&] {
                GravaHistoricoRegistro(*t, kModulo, kTabela, t->FieldByName(kChave).AsInteger(), 0, thExclusao);
                t->Delete();
                t->ApplyUpdates();
            },
            [&] { t->CancelUpdates(); });
        AtualizaSequencia(kTabela, kChave, codigo.ParaInt64());
        if (ds->IsEmpty()) {
            ds->Refresh();
        } else {
            ds->Prior();
            const Variant anterior = ds->FieldByName(kChave).AsVariant();
            ds->Refresh();
            ds->Locate(kChave, anterior);
        }
    } catch (const std::exception& e) {
        registra(QStringLiteral("Excluir"), e, false);
        ExibeAlerta(QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!"), TAPressioneESC);
    }
}

void ChamaHistorico(TFonteDados* lista) {
    try {
        FormularioModal<TFHistoricoCidade> form(FHistoricoCidade);
        FHistoricoCidade->modulo = kModulo;
        TConsulta* ds = lista->DataSet();
        FHistoricoCidade->CodigoSelecionado = ds && !ds->IsEmpty() ? ds->FieldByName(kChave).AsInteger() : 0;
        ExecutaModal(FHistoricoCidade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaHistorico"), e);
    }
}

void Pesquisa(TFonteDados* lista) {
    try {
        CriarDM();
        struct Libera {
            ~Libera() { LiberaMemoria(); }
        } libera;
        FormularioModal<TFPesquisaCidade> form(FPesquisaCidade);
        FPesquisaCidade->ListaChamada = lista;
        FPesquisaCidade->CampoCodigo = kChave;
        FPesquisaCidade->Modulo = kModulo;
        ExecutaModal(FPesquisaCidade);
        PesquisaPadrao(kChave, FPesquisaCidade->codigo, lista);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Pesquisa"), e);
    }
}

void Pesquisa(TDBLookupComboBoxC* controle) {
    try {
        CriarDM();
        struct Libera {
            ~Libera() { LiberaMemoria(); }
        } libera;
        if (!controle->DataField().isEmpty() && controle->DataSource() && controle->DataSource()->DataSet()) {
            TCampo* campo = controle->DataSource()->DataSet()->FindField(controle->DataField());
            if (campo && campo->ReadOnly()) return;
        }
        FormularioModal<TFPesquisaCidade> form(FPesquisaCidade);
        FPesquisaCidade->CampoCodigo = kChave;
        FPesquisaCidade->Modulo = kModulo;
        ExecutaModal(FPesquisaCidade);
        PesquisaPadrao(FPesquisaCidade->codigo, controle);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Pesquisa"), e);
    }
}

void Lista(TDBLookupComboBoxC* controle) {
    try {
        CriarDM();
        TConsulta* q = DMCidade->QListaLoockupCidade;
        if (q->Active()) q->Refresh();
        else q->Open();
        controle->SetListSource(DMCidade->DSListaLoockupCidade);
        controle->SetListField(QStringLiteral("nomecidade"));
        controle->SetKeyField(kChave);
        TCampo* campo = controle->Field();
        controle->setEnabled(!campo || !campo->ReadOnly());
    } catch (const std::exception& e) {
        registra(QStringLiteral("Lista"), e);
    }
}

void Gravar(bool fechar) {
    if (!VerificaCamposObrigatorios(FCadastroCidade)) return;
    if (!VerificaRegistroExistente(kTabela, kChave, QString(), FCadastroCidade)) return;
    // The name must be new within its state only.
    if (TDBEditC* nome = FCadastroCidade->DBEditC2; nome && !nome->text().isEmpty() && nome->Field()) {
        TConsulta* t = DMCidade->TabCidade;
        if (!TestaCampoDuplicado(kTabela, &t->FieldByName(QStringLiteral("uf")), t->FieldByName(kChave),
                                 *nome->Field())) {
            nome->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    ::Gravar(FCadastroCidade->ListaChamada, kModulo, kTabela, DMCidade->TabCidade, kChave, FCadastroCidade, fechar);
}

void Cancelar() {
    ::Cancelar(kModulo, kTabela, DMCidade->TabCidade, kChave);
    FCadastroCidade->close();
}

}  // namespace cFuncoesModuloCidade
