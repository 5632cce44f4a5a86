#pragma once
// The plain routines that the base forms of the form framework and the
// controllers of every registration module share (unit
// UFuncoesFormulariosPadrao): required-field and duplicate checks, the save
// and cancel steps of an edit form with their history rows and sequence
// repair, reloading an edit form from the calling list, positioning after a
// search, the record-history writer, the live grid filter, the per-user form
// and grid settings with the remembered sort order, and the column editor.
//
// Each concern lives in a header of its own, all included here:
// ajudasformulario.h, verificacoesgravacao.h, gravacaocadastro.h,
// posicionamentolista.h, historicoregistro.h, filtrolista.h,
// configuracaoformulario.h and, for the column editor, editarlista.h.
//
// A module plugs in with three plain strings: its module name ("Cidade"),
// table name ("cidade") and key field name ("codcidade"). Guarded routines
// catch every error, write one error-log entry (module, table, routine,
// message), show it, and return a failed result where they have one.
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"
#include "formularios/ajudasformulario.h"
#include "formularios/configuracaoformulario.h"
#include "formularios/editarlista.h"
#include "formularios/filtrolista.h"
#include "formularios/gravacaocadastro.h"
#include "formularios/historicoregistro.h"
#include "formularios/posicionamentolista.h"
#include "formularios/verificacoesgravacao.h"
#include "plataforma/consulta.h"

#include <QString>
#include <array>

// A value for a named parameter of a list or search query, as text.
struct TParametroC {
    QString Campo;
    QString valor;
};
// Entries 1..20 of the platform's array are [0]..[19] here.
using TParametrosC = std::array<TParametroC, 20>;
