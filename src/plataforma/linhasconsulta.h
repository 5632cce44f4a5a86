#pragma once
// The dataset's row store: how stored values of one field type compare
// (used by the client-side sort, the filter, Locate and the writer), and the
// building of the view, the filtered and sorted list of rows that navigation
// and grids walk (TConsulta::reconstroiVisao, linhasconsulta.cpp).
#include "plataforma/campoconsulta.h"

#include <QCollator>
#include <QVariant>

// Compares two stored values of one field type: <0, 0, >0 (null first).
// Texts compare without regard to case first and, when `ignoraCaixa` is
// false, by case after that.
int ComparaValoresCampo(TTipoCampo tipo, const QVariant& a, const QVariant& b, bool ignoraCaixa);

// The collator of the client-side sort: texts sort by the rules of Brazilian
// Portuguese ("Água" before "Zé", "é" beside "e"), not by character codes.
// Sorting precomputes one sort key per row and text key field with it.
const QCollator& ColadorOrdenacao();
