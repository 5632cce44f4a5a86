#pragma once
// TDMRelatorio: the datasets of the report feature (the report lists, the
// report being edited with its columns, calculated column, sort columns and
// filters), on the application's connection. Created on first use by
// CriarDMRelatorio and kept until the program ends; its datasets keep their
// last parameters between uses.
#include "componentes/fontedados.h"
#include "plataforma/consulta.h"

#include <QObject>

class TDMRelatorio : public QObject {
    Q_OBJECT
public:
    explicit TDMRelatorio(QObject* owner = nullptr);
    ~TDMRelatorio() override;

    // Reports of one module (parameter modulo); "Código", "Nome Relatório",
    // "Orientação" shown.
    TConsulta* QListaRelatorio;
    TFonteDados* DSListaRelatorio;
    // The report search of a module (as QListaRelatorio without zebrado).
    TConsulta* QPesquisaRelatorio;
    // The report being edited (parameter codrelatorio; cached).
    TConsulta* TabRelatorio;
    // Its columns by posicao; every post is written at once.
    TConsulta* TabCampo;
    TFonteDados* DSTabCampo;
    // The calculated column being edited (cached).
    TConsulta* TabCampoCalculado;
    // Visible numeric columns offered to formulas, by caption.
    TConsulta* QListaCampoCalcular;
    TFonteDados* DSListaCampoCalcular;
    // Sort columns of the report by posicao, and the one being edited.
    TConsulta* QListaOrdenacao;
    TFonteDados* DSListaOrdenacao;
    TConsulta* TabOrdenacaoRelatorio;
    // Visible columns that may sort (not Boolean, not calculated), by caption.
    TConsulta* QListaCamposOrdenacao;
    TFonteDados* DSListaCamposOrdenacao;
    // Filters of the report, and the one being edited.
    TConsulta* QListaFiltro;
    TFonteDados* DSListaFiltro;
    TConsulta* TabFiltro;
    // Columns a filter may name (hidden ones included; not Boolean, not
    // calculated), by caption; with parameter `campofiltro` also the Boolean
    // column of that name (a stored yes/no filter being edited).
    TConsulta* QListaCamposFiltro;
    TFonteDados* DSListaCamposFiltro;
};

extern TDMRelatorio* DMRelatorio;

// Creates DMRelatorio when it does not exist.
void CriarDMRelatorio();
