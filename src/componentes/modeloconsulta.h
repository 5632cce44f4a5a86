#pragma once
// TModeloConsulta: shows a TConsulta in a QTableView. Columns are the
// dataset's visible fields (headers from DisplayLabel), rows are the rows the
// dataset shows (filtered and sorted). Edits go through the dataset (Edit,
// field value; the edit is posted when the current row moves, as the
// platform's grid does). VinculaVisao keeps the view's current row and the
// dataset's current row together in both directions.
#include "plataforma/consulta.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

class QTableView;

class TModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloConsulta(TConsulta* dataset = nullptr, QObject* parent = nullptr);

    TConsulta* DataSet() const { return dataset_; }
    void SetDataSet(TConsulta* d);
    // Field shown in a column (nullptr when out of range).
    TCampo* CampoDaColuna(int coluna) const;
    int ColunaDoCampo(const QString& nome) const;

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
    void recarrega();
    void campoAlterado(TCampo* campo);
    void linhaMudou();

    QPointer<TConsulta> dataset_;
    std::vector<TCampo*> colunas_;
    QPointer<QTableView> visao_;
    bool sincronizando_ = false;
};
