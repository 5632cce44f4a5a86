#pragma once
// TFListaRelatorio ("Lista Relatório"): the saved reports of one module.
// Novo, Alterar and Excluir create, edit and delete them; "Relatório" (F7)
// prints the selected one over the module list's rows.
#include "formularios/listapadrao.h"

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

extern TFListaRelatorio* FListaRelatorio;
