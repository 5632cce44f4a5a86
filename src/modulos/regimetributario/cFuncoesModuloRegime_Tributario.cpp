/*
 * Each tax-regime routine is delegated to the shared ControladorCadastro, which receives one
 * description of the module: name, table, key, the data-module creator and the edit query. The
 * description is built once, on first use, and the routines differ only in the form global, list
 * source or lookup query they pass along.
 */
#include "modulos/regimetributario/cFuncoesModuloRegime_Tributario.h"

#include "dados/dbDMConexao.h"
#include "formularios/controladorcadastro.h"
#include "modulos/regimetributario/UCadastroRegime_Tributario.h"
#include "modulos/regimetributario/dbDMRegime_Tributario.h"
#include "modulos/regimetributario/uPesquisaRegime_Tributario.h"

namespace cFuncoesModuloRegime_Tributario {

namespace C = ControladorCadastro;

namespace {

const TDescricaoCadastro& regime() {
    // A function-local static, so it is built on the first call and shared afterwards.
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro r;
        r.Modulo = QString::fromUtf8(Modulo);
        r.Tabela = QString::fromLatin1(Tabela);
        r.Chave = QString::fromLatin1(Chave);
        r.CriaDM = CriarDM;
        // A lambda rather than the pointer, because the data module may not exist yet when the
        // description is built.
        r.Edicao = [] { return DMRegime_Tributario->TabRegime_Tributario; };
        return r;
    }();
    return d;
}

}  // namespace

void CriarDM() {
    C::Protege(regime(), "CriarDM", [] {
        // The guard keeps a single data module however many times CriarDM is called.
        if (!DMRegime_Tributario) DMRegime_Tributario = new TDMRegime_Tributario(DMConexao);
    });
}

void Novo(TFonteDados* lista) {
    // ChamaCadastro is passed as the step that runs once the new row is prepared.
    C::Novo(regime(), "Novo", [lista] { ChamaCadastro(lista); });
}

void Alterar(TFonteDados* lista) {
    C::Alterar(regime(), "Alterar", lista, [lista] { ChamaCadastro(lista); });
}

void ChamaCadastro(TFonteDados* lista) {
    C::Cadastro(regime(), "ChamaCadastro", FCadastroRegime_Tributario, lista);
}

void Pesquisa(TDBLookupComboBoxC* controle) {
    C::Pesquisa(regime(), "Pesquisa", FPesquisaRegime_Tributario, controle);
}

void Lista(TDBLookupComboBoxC* controle) {
    C::Lista(
        regime(), "Lista", controle, [] { return DMRegime_Tributario->QListaLoockupRegime_Tributario; },
        [] { return DMRegime_Tributario->DSListaLoockupRegime_Tributario; }, QStringLiteral("nomeregime"), true);
}

bool Gravar(bool fechar) {
    // Precondition: the edit form is alive, since its ListaChamada is read here.
    return C::Gravar(regime(), FCadastroRegime_Tributario, FCadastroRegime_Tributario->ListaChamada, fechar);
}

void Cancelar() { C::Cancelar(regime(), FCadastroRegime_Tributario); }

}  // namespace cFuncoesModuloRegime_Tributario
