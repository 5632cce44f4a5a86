#pragma once
// TFListaRelatorio ("Lista Relatório"): the saved reports of one module.
// Novo, Alterar and Excluir create, edit and delete them; "Relatório" (F7)
// prints the selected one over the module list's rows.
#include "formularios/listapadrao.h"
#include "formularios/pesquisapadrao.h"

#include <QPointer>

class TFListaRelatorio : public TFListaPadrao {
    Q_OBJECT
public:
    explicit TFListaRelatorio(QWidget* parent = nullptr);

    // The module whose reports are listed, and its list's grid.
    QString ModuloRelatorio;
    QPointer<TDBGridC> DGListaModulo;

    void FormShow() override;
    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnApagarClick() override;
    void BtnPesquisaClick() override;
    void BtnRelatorioClick() override;
};

// TFPesquisaRelatorio ("Pesquisa Relatório"): the report search of a module;
// Novo and Alterar open the designer, Imprimir prints the chosen report.
class TFPesquisaRelatorio : public TFPesquisaPadrao {
    Q_OBJECT
public:
    explicit TFPesquisaRelatorio(QWidget* parent = nullptr);

    QString ModuloRelatorio;
    QPointer<TDBGridC> DGListaModulo;

    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnImprimirClick() override;
};

extern TFListaRelatorio* FListaRelatorio;
extern TFPesquisaRelatorio* FPesquisaRelatorio;
