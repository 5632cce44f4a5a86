#pragma once
// TModeloConsulta: shows a TConsulta in a QTableView. Rows are the rows the
// dataset shows (filtered and sorted, an insertion in progress included);
// columns are the visible columns of a grid's column collection whose field
// the dataset has (a column naming a field the dataset lacks is left out, and
// the grid still opens), or, without a collection, the dataset's visible
// fields. Edits go through the dataset (Edit, field value; the edit is
// posted when the current row moves, as the platform's grid does).
//
// The model follows the dataset's row-level signals (a row inserted,
// removed or changed) with the matching model signals and resets only when
// the rows change as a whole (open, refresh, filter, sort). VinculaVisao
// keeps the view's current row and the dataset's current row together in
// both directions.
#include "componentes/colunasgrade.h"
#include "plataforma/consulta.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

class QTableView;

class TModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloConsulta(TConsulta* dataset = nullptr, QObject* parent = nullptr);
    TModeloConsulta(TConsulta* dataset, TColunasGrade* colunas, QObject* parent = nullptr);

    TConsulta* DataSet() const { return dataset_; }
    void SetDataSet(TConsulta* d);
    TColunasGrade* Colunas() const { return colunasGrade_; }
    void SetColunas(TColunasGrade* c);
    // Pixels per character of a field's display width, for default columns.
    void SetLarguraCaractere(int pixels) { larguraCaractere_ = pixels; }
    // Width in pixels of a title, so that default columns show theirs whole.
    void SetLarguraTitulo(std::function<int(const QString&)> f) { larguraTitulo_ = std::move(f); }

    // Field shown in a column (nullptr when out of range).
    TCampo* CampoDaColuna(int coluna) const;
    int ColunaDoCampo(const QString& nome) const;
    // Index in the column collection of a model column, and back (-1: none).
    int ItemDaColuna(int coluna) const;
    int ColunaDoItem(int item) const;

    // The view follows the dataset's current row and moving the view's
    // current row moves the dataset.
    void VinculaVisao(QTableView* visao);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Moves the dataset to a shown row (posting a pending edit).
    void DefineLinhaAtual(int linha);

signals:
    void LinhaAtualMudou(int linha);

private:
    struct Coluna {
        TCampo* campo;
        int item;  // index in the column collection, -1 without one
    };
    void recarrega();
    void montaColunas();
    void linhaInserindo(int linha);
    void linhaInserida(int linha);
    void linhaRemovendo(int linha);
    void linhaRemovida(int linha);
    void linhaAlterada(int linha);
    void campoAlterado(TCampo* campo);
    void tituloMudou(int item);
    void linhaMudou();

    QPointer<TConsulta> dataset_;
    QPointer<TColunasGrade> colunasGrade_;
    std::vector<Coluna> colunas_;
    int linhas_ = 0;
    int larguraCaractere_ = 7;
    std::function<int(const QString&)> larguraTitulo_;
    QPointer<QTableView> visao_;
    bool sincronizando_ = false;
    bool recarregando_ = false;
    // A row change announced by the dataset and not yet finished:
    // 1 insertion, -1 removal, 0 none.
    int mudancaPendente_ = 0;
    bool sincAntes_ = false;
};
