#pragma once
// TFSelecionaOrientacao ("Orientação de Impressão"): asks the paper
// orientation of a grid print. "Retrato" (F9) leaves `orientacao` 0,
// "Paisagem" (F10) sets 1; both close the prompt, and closing it any other
// way keeps 0.
#include <QDialog>

class QToolButton;

class TFSelecionaOrientacao : public QDialog {
    Q_OBJECT
public:
    explicit TFSelecionaOrientacao(QWidget* parent = nullptr);

    int orientacao = 0;
    QToolButton* BtnRetrato;
    QToolButton* BtnPaisagem;

protected:
    void showEvent(QShowEvent* e) override;
};

// Shows the prompt modally: 0 portrait, 1 landscape.
int SelecionaOrientacao();
