#pragma once
// TFFiltroRelatorio: the prompt that asks a report's filters when it is
// printed. One label ("caption (operator)") and one input per filter,
// pre-filled with the filter's default; "Confirmar" (F9) checks every
// answer and stays open, naming the filter, while one is malformed;
// "Cancelar" (F10) or closing the window prints nothing; "Suporte" (F7)
// starts the remote-support tool.
#include "relatorios/definicao.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class TEditFiltroC;

class TFFiltroRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TFFiltroRelatorio(const std::vector<TFiltroDefinicao>& filtros, QWidget* parent = nullptr);

    bool Confirmou = false;
    QScrollArea* ScrollBox1;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSuporte;
    std::vector<TEditFiltroC*> Edits;  // one per filter, in filter order

    // The answers, one per filter in filter order.
    QStringList Respostas() const;

public slots:
    void Confirmar();
    void Cancelar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::vector<TFiltroDefinicao> filtros_;
};

// Shows the prompt modally: the answers, or none when it was cancelled.
std::optional<QStringList> PerguntaFiltros(const std::vector<TFiltroDefinicao>& filtros);
