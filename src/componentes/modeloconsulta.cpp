/*
 * Presents a TConsulta to Qt views as a flat table. montaColunas builds `colunas_` from the column
 * collection or from the visible fields, and `linhas_` caches the dataset's shown row count. Full
 * resets go through recarrega. Single-row changes come from paired announce/finish signals of the
 * dataset: `mudancaPendente_` tracks the open begin/end pair, and an unmatched finish falls back
 * to a reset. `sincronizando_` marks current-row moves that the model or dataset makes itself, so
 * the view's currentRowChanged does not feed back into DefineLinhaAtual. VinculaVisao ties one
 * view to the model in both directions.
 */
#include "componentes/modeloconsulta.h"

#include "plataforma/excecao.h"

#include <QFont>
#include <QItemSelectionModel>
#include <QTableView>

TModeloConsulta::TModeloConsulta(TConsulta* dataset, QObject* parent) : QAbstractTableModel(parent) {
    SetDataSet(dataset);
}

TModeloConsulta::TModeloConsulta(TConsulta* dataset, TColunasGrade* colunas, QObject* parent)
    : QAbstractTableModel(parent) {
    // Columns go first: this reload finds no dataset yet and stays empty, then SetDataSet builds
    // the real columns.
    SetColunas(colunas);
    SetDataSet(dataset);
}

void TModeloConsulta::SetDataSet(TConsulta* d) {
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = d;
    if (d) {
        connect(d, &TConsulta::DadosAtualizados, this, &TModeloConsulta::recarrega);
        connect(d, &TConsulta::LinhaExibidaInserindo, this, &TModeloConsulta::linhaInserindo);
        connect(d, &TConsulta::LinhaExibidaInserida, this, &TModeloConsulta::linhaInserida);
        connect(d, &TConsulta::LinhaExibidaRemovendo, this, &TModeloConsulta::linhaRemovendo);
        connect(d, &TConsulta::LinhaExibidaRemovida, this, &TModeloConsulta::linhaRemovida);
        connect(d, &TConsulta::LinhaExibidaAlterada, this, &TModeloConsulta::linhaAlterada);
        connect(d, &TConsulta::CampoAlterado, this, &TModeloConsulta::campoAlterado);
        connect(d, &TConsulta::LinhaAtualMudou, this, &TModeloConsulta::linhaMudou);
        // `colunas_` holds raw pointers to the dying dataset's fields, so the model empties itself
        // before any view reads them again.
        connect(d, &QObject::destroyed, this, [this] {
            beginResetModel();
            colunas_.clear();
            linhas_ = 0;
            endResetModel();
        });
    }
    recarrega();
}

void TModeloConsulta::SetColunas(TColunasGrade* c) {
    if (colunasGrade_) disconnect(colunasGrade_, nullptr, this, nullptr);
    colunasGrade_ = c;
    if (c) {
        connect(c, &TColunasGrade::Mudou, this, &TModeloConsulta::recarrega);
        connect(c, &TColunasGrade::TituloMudou, this, &TModeloConsulta::tituloMudou);
    }
    recarrega();
}

void TModeloConsulta::montaColunas() {
    // Without an open dataset the model has zero columns.
    colunas_.clear();
    if (!dataset_ || !dataset_->Active()) return;
    if (!colunasGrade_) {
        for (int i = 0; i < dataset_->FieldCount(); ++i)
            if (dataset_->Field(i).Visible()) colunas_.push_back({&dataset_->Field(i), -1});
        return;
    }
    // Default columns follow the fields of every opening.
    if (colunasGrade_->Padrao()) {
        // Keeps the rebuild from emitting the collection's own signals back into this model in the
        // middle of its reset.
        const QSignalBlocker bloqueio(colunasGrade_);
        colunasGrade_->RebuildColumns(*dataset_, larguraCaractere_, larguraTitulo_);
    } else {
        colunasGrade_->CompletaLarguras(*dataset_, larguraCaractere_, larguraTitulo_);
    }
    for (int i = 0; i < colunasGrade_->Count(); ++i) {
        const TColunaGrade& c = colunasGrade_->Item(i);
        if (!c.visivel) continue;
        // A column whose field is missing is skipped, but `item` keeps the collection index. With
        // items 0 and 2 visible and item 1 missing, model column 1 maps to item 2.
        if (TCampo* f = dataset_->FindField(c.campo)) colunas_.push_back({f, i});
    }
}

void TModeloConsulta::recarrega() {
    // A reset between beginInsertRows/beginRemoveRows and their end call would break Qt's pairing,
    // so it is deferred to the finishing slot.
    if (recarregando_ || mudancaPendente_) return;
    recarregando_ = true;
    // The previous value is restored, rather than false, so a reload inside DefineLinhaAtual keeps
    // its guard.
    const bool sinc = sincronizando_;
    sincronizando_ = true;  // the view's own current-row moves are not the user's
    beginResetModel();
    montaColunas();
    linhas_ = dataset_ ? dataset_->LinhasExibidas() : 0;
    endResetModel();
    sincronizando_ = sinc;
    recarregando_ = false;
    // After the reset the view has no current row; it is set again from the dataset's current row.
    linhaMudou();
}

void TModeloConsulta::linhaInserindo(int linha) {
    // An insertion may be at `linhas_` (an appended row). An out-of-range row or a second
    // announcement is not begun, and linhaInserida then resets instead.
    if (mudancaPendente_ || linha < 0 || linha > linhas_) return;
    // Saved so the finishing slot restores the guard value it found, not false.
    sincAntes_ = sincronizando_;
    sincronizando_ = true;  // the view's own current-row moves are not the user's
    beginInsertRows(QModelIndex(), linha, linha);
    mudancaPendente_ = 1;
}

void TModeloConsulta::linhaInserida(int) {
    // No matching begin (ignored or interleaved): the whole model is reset.
    if (mudancaPendente_ != 1) return recarrega();
    ++linhas_;
    mudancaPendente_ = 0;
    endInsertRows();
    sincronizando_ = sincAntes_;
}

void TModeloConsulta::linhaRemovendo(int linha) {
    // A removal needs an existing row, so `linha` must be below `linhas_`.
    if (mudancaPendente_ || linha < 0 || linha >= linhas_) return;
    sincAntes_ = sincronizando_;
    sincronizando_ = true;
    beginRemoveRows(QModelIndex(), linha, linha);
    mudancaPendente_ = -1;
}

void TModeloConsulta::linhaRemovida(int) {
    if (mudancaPendente_ != -1) return recarrega();
    --linhas_;
    mudancaPendente_ = 0;
    endRemoveRows();
    sincronizando_ = sincAntes_;
}

void TModeloConsulta::linhaAlterada(int linha) {
    if (linha < 0 || linha >= linhas_ || colunas_.empty()) return;
    // The whole row is reported, since any column may have changed.
    emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

void TModeloConsulta::tituloMudou(int item) {
    const int c = ColunaDoItem(item);
    if (c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

TCampo* TModeloConsulta::CampoDaColuna(int coluna) const {
    if (coluna < 0 || coluna >= static_cast<int>(colunas_.size())) return nullptr;
    return colunas_[static_cast<size_t>(coluna)].campo;
}

int TModeloConsulta::ColunaDoCampo(const QString& nome) const {
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (colunas_[i].campo->FieldName().compare(nome, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int TModeloConsulta::ItemDaColuna(int coluna) const {
    if (coluna < 0 || coluna >= static_cast<int>(colunas_.size())) return -1;
    return colunas_[static_cast<size_t>(coluna)].item;
}

int TModeloConsulta::ColunaDoItem(int item) const {
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (colunas_[i].item == item) return static_cast<int>(i);
    return -1;
}

int TModeloConsulta::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return linhas_;
}

int TModeloConsulta::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(colunas_.size());
}

QVariant TModeloConsulta::data(const QModelIndex& index, int role) const {
    TCampo* c = CampoDaColuna(index.column());
    // Rows beyond the cached count (the dataset changed before the model heard) give no data.
    if (!c || !dataset_ || index.row() >= linhas_) return QVariant();
    const QVariant v = dataset_->ValorExibido(index.row(), c->Index());
    switch (role) {
        case Qt::DisplayRole:
            // A blob cell shows only a marker text, and nothing for a null value.
            if (c->DataType() == TTipoCampo::ftBlob) return v.isValid() ? QStringLiteral("(BLOB)") : QString();
            return c->TextoExibicao(v);
        case Qt::EditRole:
            return v;
        case Qt::TextAlignmentRole:
            switch (c->DataType()) {
                case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: case TTipoCampo::ftLargeint:
                case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency:
                    // Numeric types are right-aligned; every other type is left-aligned.
                    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default:
            return QVariant();
    }
}

QVariant TModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header numbers rows from 1.
    if (orientation != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const int item = ItemDaColuna(section);
    if (role == Qt::DisplayRole) {
        // A column from the collection shows the collection's title; a field-only column shows the
        // field's label.
        if (item >= 0) return colunasGrade_->Item(item).titulo;
        TCampo* c = CampoDaColuna(section);
        return c ? QVariant(c->DisplayLabel()) : QVariant();
    }
    if (role == Qt::FontRole && item >= 0) {
        // The grid's font, so that the titles (and the header's height)
        // grow with it; bold only on the sorted column.
        QFont f = visao_ ? visao_->font() : QFont();
        f.setBold(colunasGrade_->Item(item).tituloNegrito);
        return f;
    }
    return QVariant();
}

Qt::ItemFlags TModeloConsulta::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    TCampo* c = CampoDaColuna(index.column());
    // A cell is editable only when neither the dataset nor the field is read-only.
    if (c && dataset_ && !dataset_->ReadOnly() && !c->ReadOnly()) f |= Qt::ItemIsEditable;
    return f;
}

bool TModeloConsulta::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !dataset_) return false;
    TCampo* c = CampoDaColuna(index.column());
    if (!c) return false;
    // The dataset moves to the edited row first, which may post a pending row, so the value lands
    // on that row.
    DefineLinhaAtual(index.row());
    if (dataset_->State() == TDataSetState::dsBrowse) dataset_->Edit();
    c->SetAsQVariant(value);
    return true;
}

void TModeloConsulta::DefineLinhaAtual(int linha) {
    if (!dataset_ || !dataset_->Active() || linha < 0) return;
    // The current row is left alone, so a pending edit is not posted.
    if (linha == dataset_->LinhaExibidaAtual()) return;
    // The dataset's row-change signal will call linhaMudou; the flag keeps it from moving the view
    // back.
    sincronizando_ = true;
    try {
        if (dataset_->State() == TDataSetState::dsInsert) {
            // Leaving the new row posts it (or drops it when untouched); the
            // rows below it move up by one.
            const int posNova = dataset_->LinhaExibidaAtual();
            const bool modificada = dataset_->Modified();
            dataset_->CheckBrowseMode();
            // Example: an untouched new row at position 3 and a click on row 5. CheckBrowseMode
            // drops the new row, and the rows below it move up one, so the target becomes 4, that
            // is record 5.
            if (!modificada && linha > posNova) --linha;
        }
        // SetRecNo counts from 1, shown rows from 0.
        dataset_->SetRecNo(linha + 1);
    } catch (...) {
        // The guard is cleared before the exception goes on, or later user moves would be ignored.
        sincronizando_ = false;
        throw;
    }
    sincronizando_ = false;
}

void TModeloConsulta::campoAlterado(TCampo* campo) {
    if (!dataset_) return;
    const int linha = dataset_->LinhaExibidaAtual();
    if (linha < 0 || linha >= linhas_ || colunas_.empty()) return;
    // A null field, or one not shown in any column, refreshes the whole current row.
    const int col = campo ? ColunaDoCampo(campo->FieldName()) : -1;
    if (col < 0) emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
    else emit dataChanged(index(linha, col), index(linha, col));
}

void TModeloConsulta::linhaMudou() {
    if (!dataset_) return;
    const int linha = dataset_->LinhaExibidaAtual();
    // Emitted on every call, even with row -1 or no view.
    emit LinhaAtualMudou(linha);
    // The view moves only for a real row and only when the move did not start in the view itself.
    if (visao_ && !sincronizando_ && visao_->selectionModel() && linha >= 0 && linha < linhas_) {
        sincronizando_ = true;
        const QModelIndex atual = visao_->currentIndex();
        // The view keeps its current column when it has one, so moving rows does not jump back to
        // column 0.
        visao_->selectionModel()->setCurrentIndex(index(linha, atual.isValid() ? atual.column() : 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sincronizando_ = false;
    }
}

void TModeloConsulta::VinculaVisao(QTableView* visao) {
    visao_ = visao;
    if (!visao) return;
    // setModel is skipped when the view already uses this model, so its selection model is not
    // replaced.
    if (visao->model() != this) visao->setModel(this);
    connect(visao->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) {
                // Only the user's moves reach the dataset; moves made while syncing are ignored.
                if (!sincronizando_ && atual.isValid()) DefineLinhaAtual(atual.row());
            });
    linhaMudou();
}
