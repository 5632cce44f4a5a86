#pragma once
// The dataset's row store: how stored values of one field type compare
// (used by the client-side sort, the filter, Locate and the writer), and the
// building of the view, the filtered and sorted list of rows that navigation
// and grids walk (TConsulta::reconstroiVisao, linhasconsulta.cpp).
#include "plataforma/campoconsulta.h"

#include <QVariant>

// Compares two stored values of one field type: <0, 0, >0 (null first).
// Texts compare without regard to case first and, when `ignoraCaixa` is
// false, by case after that.
int ComparaValoresCampo(TTipoCampo tipo, const QVariant& a, const QVariant& b, bool ignoraCaixa);
