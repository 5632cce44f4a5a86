#include "modulos/regimetributario/cFuncoesModuloRegime_Tributario.h"

#include "dados/dbDMConexao.h"
#include "formularios/funcoesformulariospadrao.h"
#include "modulos/regimetributario/UCadastroRegime_Tributario.h"
#include "modulos/regimetributario/dbDMRegime_Tributario.h"
#include "modulos/regimetributario/uPesquisaRegime_Tributario.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "utilitarios/funcoesuteis.h"

#include <memory>

namespace cFuncoesModuloRegime_Tributario {

namespace {

const QString kModulo = QString::fromUtf8(Modulo);
const QString kTabela = QString::fromLatin1(Tabela);
const QString kChave = QString::fromLatin1(Chave);

void registra(const QString& rotina, const std::exception& e) {
    GravaLogErro(kModulo, kTabela, rotina, MensagemDe(e), true);
}

void abreTab(const Variant& codigo) {
    TConsulta* t = DMRegime_Tributario->TabRegime_Tributario;
    t->Close();
    t->ParamByName(kChave).SetValue(codigo);
    t->Open();
}

}  // namespace

void CriarDM() {
    try {
        if (!DMRegime_Tributario) DMRegime_Tributario = new TDMRegime_Tributario(DMConexao);
    } catch (const std::exception& e) {
        registra(QStringLiteral("CriarDM"), e);
    }
}

void Novo(TFonteDados* lista) {
    try {
        CriarDM();
        abreTab(Variant(qint32(0)));
        DMRegime_Tributario->TabRegime_Tributario->Append();
        ChamaCadastro(lista);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Novo"), e);
    }
}

void Alterar(TFonteDados* lista) {
    try {
        CriarDM();
        if (!lista || !lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Alterada!"), TAPressioneESC);
            return;
        }
        abreTab(lista->DataSet()->FieldByName(kChave).AsVariant());
        DMRegime_Tributario->TabRegime_Tributario->Edit();
        ChamaCadastro(lista);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Alterar"), e);
    }
}

void ChamaCadastro(TFonteDados* lista) {
    try {
        CriarDM();
        struct Libera {
            ~Libera() {
                delete FCadastroRegime_Tributario;
                FCadastroRegime_Tributario = nullptr;
                LiberaMemoria();
            }
        } libera;
        if (!FCadastroRegime_Tributario) FCadastroRegime_Tributario = new TFCadastroRegime_Tributario;
        FCadastroRegime_Tributario->ListaChamada = lista;
        ExecutaModal(FCadastroRegime_Tributario);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaCadastro"), e);
    }
}

void Pesquisa(TDBLookupComboBoxC* controle) {
    try {
        CriarDM();
        struct Libera {
            ~Libera() {
                delete FPesquisaRegime_Tributario;
                FPesquisaRegime_Tributario = nullptr;
                LiberaMemoria();
            }
        } libera;
        if (!controle->DataField().isEmpty() && controle->DataSource() && controle->DataSource()->DataSet()) {
            TCampo* campo = controle->DataSource()->DataSet()->FindField(controle->DataField());
            if (campo && campo->ReadOnly()) return;
        }
        if (!FPesquisaRegime_Tributario) FPesquisaRegime_Tributario = new TFPesquisaRegime_Tributario;
        FPesquisaRegime_Tributario->CampoCodigo = kChave;
        FPesquisaRegime_Tributario->Modulo = kModulo;
        ExecutaModal(FPesquisaRegime_Tributario);
        PesquisaPadrao(FPesquisaRegime_Tributario->codigo, controle);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Pesquisa"), e);
    }
}

void Lista(TDBLookupComboBoxC* controle) {
    try {
        CriarDM();
        TConsulta* q = DMRegime_Tributario->QListaLoockupRegime_Tributario;
        q->SetIndexFieldNames(QStringLiteral("nomeregime"));
        if (q->Active()) q->Refresh();
        else q->Open();
        controle->SetListSource(DMRegime_Tributario->DSListaLoockupRegime_Tributario);
        controle->SetListField(QStringLiteral("nomeregime"));
        controle->SetKeyField(kChave);
        TCampo* campo = controle->Field();
        controle->setEnabled(!campo || !campo->ReadOnly());
    } catch (const std::exception& e) {
        registra(QStringLiteral("Lista"), e);
    }
}

void Gravar(bool fechar) {
    if (!VerificaCamposObrigatorios(FCadastroRegime_Tributario)) return;
    if (!VerificaRegistroExistente(kTabela, kChave, QString(), FCadastroRegime_Tributario)) return;
    ::Gravar(FCadastroRegime_Tributario->ListaChamada, kModulo, kTabela, DMRegime_Tributario->TabRegime_Tributario,
             kChave, FCadastroRegime_Tributario, fechar);
}

void Cancelar() {
    ::Cancelar(kModulo, kTabela, DMRegime_Tributario->TabRegime_Tributario, kChave);
    FCadastroRegime_Tributario->close();
}

}  // namespace cFuncoesModuloRegime_Tributario
