/*
 * Implements the city module by handing one shared TDescricaoCadastro, plus the routine's name for
 * the error log, to the ControladorCadastro helpers, which do the work. The description is built
 * once on first use and reused by every routine. Gravar adds one extra check, a per-state name
 * check, as a validation callback that runs inside the shared save.
 */
#include "modulos/cidade/cFuncoesModuloCidade.h"

#include "componentes/dbeditc.h"
#include "dados/dbDMConexao.h"
#include "formularios/controladorcadastro.h"
#include "modulos/cidade/UCadastroCidade.h"
#include "modulos/cidade/dbDMCidade.h"
#include "modulos/cidade/uHistoricoCidade.h"
#include "modulos/cidade/uListaCidade.h"
#include "modulos/cidade/uPesquisaCidade.h"

namespace cFuncoesModuloCidade {

namespace C = ControladorCadastro;

namespace {

const TDescricaoCadastro& cidade() {
    // A function-local static: built on the first call and reused afterwards; Edicao is a lambda
    // so DMCidade is read when it is used, not while it may still be null.
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro r;
        r.Modulo = QString::fromLatin1(Modulo);
        r.Tabela = QString::fromLatin1(Tabela);
        r.Chave = QString::fromLatin1(Chave);
        r.CriaDM = CriarDM;
        r.Edicao = [] { return DMCidade->TabCidade; };
        return r;
    }();
    return d;
}

}  // namespace

void CriarDM() {
    // Owned by the connection module, whose connection it uses.
    C::Protege(cidade(), "CriarDM", [] {
        // Checked so repeated calls keep the existing module instead of building a second one.
        if (!DMCidade) DMCidade = new TDMCidade(DMConexao);
    });
}

void ChamaLista() {
    // Stamps each list form with the module name as it is handed over.
    C::Formulario(cidade(), "ChamaLista", FListaCidade, [](TFListaCidade* f) { f->Modulo = cidade().Modulo; });
}

void Novo(TFonteDados* lista) {
    // lista is captured by value so the edit form later knows which list called it.
    C::Novo(cidade(), "Novo", [lista] { ChamaCadastro(lista); });
}

void Alterar(TFonteDados* lista) {
    C::Alterar(cidade(), "Alterar", lista, [lista] { ChamaCadastro(lista); });
}

void ChamaCadastro(TFonteDados* lista) { C::Cadastro(cidade(), "ChamaCadastro", FCadastroCidade, lista); }

void Excluir(TFonteDados* lista) { C::Excluir(cidade(), "Excluir", lista); }

void ChamaHistorico(TFonteDados* lista) { C::Historico(cidade(), "ChamaHistorico", FHistoricoCidade, lista); }

void Pesquisa(TFonteDados* lista) { C::Pesquisa(cidade(), "Pesquisa", FPesquisaCidade, lista); }

void Pesquisa(TDBLookupComboBoxC* controle) { C::Pesquisa(cidade(), "Pesquisa", FPesquisaCidade, controle); }

void Lista(TDBLookupComboBoxC* controle) {
    C::Lista(
        cidade(), "Lista", controle, [] { return DMCidade->QListaLoockupCidade; },
        [] { return DMCidade->DSListaLoockupCidade; }, QStringLiteral("nomecidade"), false);
}

bool Gravar(bool fechar) {
    return C::Gravar(cidade(), FCadastroCidade, FCadastroCidade->ListaChamada, fechar, [] {
        // The name must be new within its state only.
        TDBEditC* nome = FCadastroCidade->DBEditC2;
        // No control, no bound field or an empty name pass here; an empty name is left to the
        // required check.
        if (!nome || nome->text().isEmpty() || !nome->Field()) return true;
        TConsulta* t = DMCidade->TabCidade;
        // The uf field is passed as the scope of the name search, with the key field: the same
        // name in PI and in RS passes, twice in RS fails.
        if (TestaCampoDuplicado(cidade().Tabela, &t->FieldByName(QStringLiteral("uf")),
                                t->FieldByName(cidade().Chave), *nome->Field()))
            return true;
        // Focus goes back to the name so it can be corrected; false stops the save.
        nome->setFocus(Qt::OtherFocusReason);
        return false;
    });
}

void Cancelar() { C::Cancelar(cidade(), FCadastroCidade); }

}  // namespace cFuncoesModuloCidade
