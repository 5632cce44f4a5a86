#include "componentes/modeloconsulta.h"

#include "plataforma/excecao.h"

#include <QItemSelectionModel>
#include <QTableView>

TModeloConsulta::TModeloConsulta(TConsulta* dataset, QObject* parent) : QAbstractTableModel(parent) {
    SetDataSet(dataset);
}

void TModeloConsulta::SetDataSet(TConsulta* d) {
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = d;
    if (d) {
        connect(d, &TConsulta::DadosAtualizados, this, &TModeloConsulta::recarrega);
        connect(d, &TConsulta::EstadoMudou, this, &TModeloConsulta::recarrega);
        connect(d, &TConsulta::CampoAlterado, this, &TModeloConsulta::campoAlterado);
        connect(d, &TConsulta::LinhaAtualMudou, this, &TModeloConsulta::linhaMudou);
        connect(d, &QObject::destroyed, this, [this] {
            beginResetModel();
            colunas_.clear();
            endResetModel();
        });
    }
    recarrega();
}

void TModeloConsulta::recarrega() {
    beginResetModel();
    colunas_.clear();
    if (dataset_ && dataset_->Active())
        for (int i = 0; i < dataset_->FieldCount(); ++i)
            if (dataset_->Field(i).Visible()) colunas_.push_back(&dataset_->Field(i));
    endResetModel();
    linhaMudou();
}

TCampo* TModeloConsulta::CampoDaColuna(int coluna) const {
    if (coluna < 0 || coluna >= static_cast<int>(colunas_.size())) return nullptr;
    return colunas_[static_cast<size_t>(coluna)];
}

int TModeloConsulta::ColunaDoCampo(const QString& nome) const {
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (colunas_[i]->FieldName().compare(nome, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int TModeloConsulta::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !dataset_) return 0;
    return dataset_->LinhasExibidas();
}

int TModeloConsulta::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(colunas_.size());
}

QVariant TModeloConsulta::data(const QModelIndex& index, int role) const {
    TCampo* c = CampoDaColuna(index.column());
    if (!c || !dataset_) return QVariant();
    const QVariant v = dataset_->ValorExibido(index.row(), c->Index());
    switch (role) {
        case Qt::DisplayRole:
            if (c->DataType() == TTipoCampo::ftBlob) return v.isValid() ? QStringLiteral("(BLOB)") : QString();
            return TCampo::TextoDe(c->DataType(), v);
        case Qt::EditRole:
            return v;
        case Qt::TextAlignmentRole:
            switch (c->DataType()) {
                case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: case TTipoCampo::ftLargeint:
                case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency:
                    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default:
            return QVariant();
    }
}

QVariant TModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) {
        TCampo* c = CampoDaColuna(section);
        return c ? QVariant(c->DisplayLabel()) : QVariant();
    }
    return QVariant(section + 1);
}

Qt::ItemFlags TModeloConsulta::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    TCampo* c = CampoDaColuna(index.column());
    if (c && dataset_ && !dataset_->ReadOnly() && !c->ReadOnly()) f |= Qt::ItemIsEditable;
    return f;
}

bool TModeloConsulta::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !dataset_) return false;
    TCampo* c = CampoDaColuna(index.column());
    if (!c) return false;
    DefineLinhaAtual(index.row());
    if (dataset_->State() == TDataSetState::dsBrowse) dataset_->Edit();
    c->SetAsQVariant(value);
    return true;
}

void TModeloConsulta::DefineLinhaAtual(int linha) {
    if (!dataset_ || !dataset_->Active() || linha < 0) return;
    if (linha == dataset_->LinhaExibidaAtual()) return;
    sincronizando_ = true;
    try {
        if (dataset_->State() == TDataSetState::dsInsert) {
            // Leaving the new row posts it (or drops it when untouched); the
            // rows below it move up by one.
            const int posNova = dataset_->LinhaExibidaAtual();
            const bool modificada = dataset_->Modified();
            dataset_->CheckBrowseMode();
            if (!modificada && linha > posNova) --linha;
        }
        dataset_->SetRecNo(linha + 1);
    } catch (...) {
        sincronizando_ = false;
        throw;
    }
    sincronizando_ = false;
}

void TModeloConsulta::campoAlterado(TCampo* campo) {
    if (!dataset_) return;
    const int linha = dataset_->LinhaExibidaAtual();
    const int col = campo ? ColunaDoCampo(campo->FieldName()) : -1;
    if (linha < 0) return;
    if (col < 0) emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
    else emit dataChanged(index(linha, col), index(linha, col));
}

void TModeloConsulta::linhaMudou() {
    if (!dataset_) return;
    const int linha = dataset_->LinhaExibidaAtual();
    emit LinhaAtualMudou(linha);
    if (visao_ && !sincronizando_ && visao_->selectionModel() && linha >= 0) {
        sincronizando_ = true;
        const QModelIndex atual = visao_->currentIndex();
        visao_->selectionModel()->setCurrentIndex(index(linha, atual.isValid() ? atual.column() : 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sincronizando_ = false;
    }
}

void TModeloConsulta::VinculaVisao(QTableView* visao) {
    visao_ = visao;
    if (!visao) return;
    if (visao->model() != this) visao->setModel(this);
    connect(visao->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) {
                if (!sincronizando_ && atual.isValid()) DefineLinhaAtual(atual.row());
            });
    linhaMudou();
}
