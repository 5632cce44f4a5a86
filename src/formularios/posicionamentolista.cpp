/*
 * Each function runs inside GuardaErro, so a failing query or locate is handled there, not thrown
 * to the caller.
 */
#include "formularios/posicionamentolista.h"

#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"
#include "formularios/funcoesformulariosinterno.h"
#include "utilitarios/guardaerro.h"

using namespace FuncoesFormularios;

void PreencheParametro(TFonteDados* edicao, TFonteDados* lista) {
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("PreencheParametro"), [&] {
        TConsulta* q = edicao->DataSet();
        TConsulta* l = lista->DataSet();
        // Closed first so Open reruns the statement with the new values; each parameter name must
        // be a field of the list.
        q->Close();
        for (int i = 0; i < q->ParamCount(); ++i) {
            TParametro& p = q->Param(i);
            p.SetValue(l->FieldByName(p.Name()).AsVariant());
        }
        q->Open();
    });
}

void PesquisaPadrao(const QString& chave, int codigo, TFonteDados* lista) {
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("PesquisaPadrao"), [&] {
        if (codigo <= 0) return;
        TConsulta* ds = lista->DataSet();
        // A row added after the list opened is missing, so one refresh and retry follow; a second
        // miss keeps the position.
        if (ds->Locate(chave, Variant(qint32(codigo)))) return;
        ds->Refresh();
        ds->Locate(chave, Variant(qint32(codigo)));
    });
}

void PesquisaPadrao(int codigo, TDBLookupComboBoxC* controle) {
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("PesquisaPadrao"), [&] {
        if (codigo <= 0) return;
        if (controle->ListSource() && controle->ListSource()->DataSet()) controle->ListSource()->DataSet()->Refresh();
        if (TFonteDados* fonte = controle->DataSource(); fonte && !controle->DataField().isEmpty()) {
            // Browse is switched to edit before the field is written; insert or edit is kept.
            if (fonte->State() == TDataSetState::dsBrowse) fonte->DataSet()->Edit();
            fonte->DataSet()->FieldByName(controle->DataField()).SetAsInteger(codigo);
        }
        controle->SetKeyValue(Variant(qint32(codigo)));
    });
}
