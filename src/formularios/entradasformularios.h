#pragma once
// Features the base forms offer that live in folders above the framework
// (the suggestion form in modulos/, the report list in relatorios/, the
// sort-order forms): the program sets each entry once at start-up; a base
// form enables the matching button or menu item only while its entry is set.
#include <QString>
#include <functional>

class TDBGridC;

struct TEntradasFormularios {
    // "Contato" of the lists: the suggestion form.
    std::function<void()> ChamaSugestao;
    // "Relatório" of the lists: the module's saved reports over the grid.
    std::function<void(const QString& modulo, TDBGridC* grade)> ChamaListaRelatorio;
    // "Ordenação" of the lists' popup: the module's saved sort orders.
    std::function<void(const QString& modulo, TDBGridC* grade)> ChamaListaOrdenacao;
};

TEntradasFormularios& EntradasFormularios();
