/*
 * Builds a table view over a query model whose columns come from a column collection, and keeps
 * the two in step both ways: header drags and resizes update the collection, while collection
 * width changes and model resets update the header. A local delegate paints each cell with
 * stripes, selection colours or toggle pictures and then hands it to the form's _OnDrawColumnCell.
 * Title clicks sort through the dataset's index field names and mark the sorted title with an
 * arrow and bold; left clicks on toggle columns flip the Boolean field.
 */
#include "componentes/dbgridc.h"

#include "componentes/controlec.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/modeloconsulta.h"
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// References to the collection's arrow strings, so the marking here and the stripping in
// LimparTitulos use the same text.
const QString& kSetaAsc = TColunasGrade::SetaAscendente;
const QString& kSetaDesc = TColunasGrade::SetaDescendente;

// Draws the stripes, the selected cells and the toggle pictures.
class DelegadoGrade : public QStyledItemDelegate {
public:
    explicit DelegadoGrade(TDBGridC* grade) : QStyledItemDelegate(grade), grade_(grade) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QStyleOptionViewItem o = opcao;
        initStyleOption(&o, indice);
        const bool selecionada = o.state & QStyle::State_Selected;
        QColor fundo, texto;
        if (selecionada) {
            fundo = grade_->palette().color(QPalette::Active, QPalette::Highlight);
            texto = QColor(0xFF, 0xFF, 0xFF);
        } else {
            // Row index 0 is record 1, so row 0 is grey, row 1 white, row 2 grey, and so on.
            fundo = TDBGridC::LinhaCinza(indice.row()) ? QColor(0xE9, 0xE9, 0xE9) : QColor(0xFF, 0xFF, 0xFF);
            texto = QColor(0, 0, 0);
        }
        p->save();
        p->fillRect(o.rect, fundo);
        TModeloConsulta* m = grade_->Modelo();
        TCampo* campo = m->CampoDaColuna(indice.column());
        // The form's callback receives this collection index, not the view column.
        const int item = m->ItemDaColuna(indice.column());
        if (campo && grade_->EhColunaMarcador(campo->FieldName())) {
            const QPixmap verdade = grade_->_12ImgTrue->pixmap();
            const QPixmap falso = grade_->_13ImgFalse->pixmap();
            const QVariant v = m->data(indice, Qt::EditRole);
            // Null or invalid data draws the false picture.
            const bool marcado = v.isValid() && !v.isNull() && v.toBool();
            // The picture is centred using the true picture's width and drawn at the cell top; for
            // example a 60-pixel cell and a 16-pixel picture give x = left + 22.
            int x = o.rect.left() + (o.rect.width() - verdade.width()) / 2;
            if (x < 0) x = 0;
            p->drawPixmap(x, o.rect.top(), marcado ? verdade : falso);
        } else {
            p->setPen(texto);
            p->setFont(o.font);
            // Two pixels of padding on each side; text longer than the remaining width is cut with
            // an ellipsis.
            const QRect r = o.rect.adjusted(2, 0, -2, 0);
            const Qt::Alignment alinhamento = Qt::Alignment(m->data(indice, Qt::TextAlignmentRole).toInt());
            p->drawText(r, static_cast<int>(alinhamento | Qt::TextSingleLine),
                        o.fontMetrics.elidedText(o.text, Qt::ElideRight, r.width()));
        }
        // The painter is restored before the form's callback, so the callback starts from the
        // painter state the view passed in.
        p->restore();
        if (grade_->_OnDrawColumnCell) grade_->_OnDrawColumnCell(p, o.rect, item, campo, o.state);
    }

private:
    TDBGridC* grade_;
};

}  // namespace

TDBGridC::TDBGridC(QWidget* parent) : QTableView(parent) {
    colunas_ = new TColunasGrade(this);
    modelo_ = new TModeloConsulta(nullptr, colunas_, this);
    // The model sizes columns from the average character width and measures titles in bold with a
    // trailing arrow plus 8 pixels, so a title still fits once its column is sorted.
    modelo_->SetLarguraCaractere(fontMetrics().averageCharWidth());
    modelo_->SetLarguraTitulo([this](const QString& t) {
        QFont f = horizontalHeader()->font();
        f.setBold(true);  // room for the title of the sorted column
        return QFontMetrics(f).horizontalAdvance(t + QStringLiteral(" \u2193")) + 8;
    });
    setItemDelegate(new DelegadoGrade(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; the only change made through the grid is the toggle click.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Sections can be dragged; secaoMovida turns each drag into a new collection order.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMaximumSectionSize(TColunasGrade::LarguraMaxima);
    modelo_->VinculaVisao(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridC::tituloClicado);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBGridC::secaoMovida);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TDBGridC::secaoRedimensionada);
    // After every model reset the widths are applied again from the collection.
    connect(modelo_, &QAbstractItemModel::modelReset, this, &TDBGridC::aplicaLarguras);
    connect(colunas_, &TColunasGrade::LarguraMudou, this, [this](int item) {
        const int c = modelo_->ColunaDoItem(item);
        if (c < 0) return;
        // The flag makes secaoRedimensionada ignore the resize this call causes, so the width is
        // not written back to the collection.
        aplicandoLarguras_ = true;
        setColumnWidth(c, colunas_->Item(item).largura);
        aplicandoLarguras_ = false;
    });
}

void TDBGridC::SetDataSource(TFonteDados* fonte) {
    // Only connections from the old source to this grid are dropped, so its dataset changes no
    // longer reach the model.
    if (fonte_) disconnect(fonte_, nullptr, this, nullptr);
    fonte_ = fonte;
    modelo_->SetDataSet(fonte ? fonte->DataSet() : nullptr);
    // When the source switches to another dataset, the model follows.
    if (fonte) connect(fonte, &TFonteDados::DataSetMudou, this, [this](TConsulta* ds) { modelo_->SetDataSet(ds); });
}

void TDBGridC::aplicaLarguras() {
    aplicandoLarguras_ = true;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const int item = modelo_->ItemDaColuna(c);
        // View columns with no collection item (negative index) keep their current width.
        if (item >= 0) setColumnWidth(c, colunas_->Item(item).largura);
    }
    aplicandoLarguras_ = false;
}

void TDBGridC::secaoRedimensionada(int logica, int, int depois) {
    // Resizes the grid makes itself are ignored; the flag is also set around SetLargura so the
    // LarguraMudou it may raise does not resize the section again.
    if (aplicandoLarguras_) return;
    const int item = modelo_->ItemDaColuna(logica);
    if (item >= 0) {
        aplicandoLarguras_ = true;
        colunas_->SetLargura(item, depois);
        aplicandoLarguras_ = false;
    }
}

void TDBGridC::secaoMovida(int, int visualAntes, int visualDepois) {
    // The header moved a section: the collection takes the new order (hidden
    // columns keep their places) and the header goes back to plain order.
    QHeaderView* h = horizontalHeader();
    // Collection index of each column in its new visual order, captured before the move is undone.
    std::vector<int> itensVisuais;
    for (int v = 0; v < h->count(); ++v) itensVisuais.push_back(modelo_->ItemDaColuna(h->logicalIndex(v)));
    {
        const QSignalBlocker bloqueio(h);
        // The move is undone with header signals blocked, so this handler does not run again for
        // the reversal.
        h->moveSection(visualDepois, visualAntes);
    }
    std::vector<TColunaGrade> novas = colunas_->Itens();
    std::vector<int> vagas;  // collection slots of the shown columns, in order
    for (int c = 0; c < modelo_->columnCount(); ++c) vagas.push_back(modelo_->ItemDaColuna(c));
    // Example: shown items 0, 2 and 3 (item 1 hidden) with the last dragged to the front give
    // visual items 3, 0, 2; the sorted slots 0, 2, 3 receive 3, 0, 2 and hidden item 1 stays in
    // slot 1.
    std::sort(vagas.begin(), vagas.end());
    for (size_t i = 0; i < vagas.size() && i < itensVisuais.size(); ++i)
        if (itensVisuais[i] >= 0) novas[static_cast<size_t>(vagas[i])] = colunas_->Item(itensVisuais[i]);
    colunas_->Define(novas);
}

void TDBGridC::tituloClicado(int secao) {
    if (!_01OrdenaPorTitulo) return;
    const int item = modelo_->ItemDaColuna(secao);
    if (item < 0) return;
    // OrdenaColuna throws when there is no dataset; the call is wrapped in EntregaComErroPadrao.
    EntregaComErroPadrao([&] {
        OrdenaColuna(item);
        return true;
    });
}

void TDBGridC::LimparTitulos() {
    for (int i = 0; i < colunas_->Count(); ++i) {
        QString t = colunas_->Item(i).titulo;
        // Arrows are removed case-insensitively wherever they appear and bold is cleared, so after
        // a new mark only one title carries them.
        t.replace(kSetaAsc, QString(), Qt::CaseInsensitive);
        t.replace(kSetaDesc, QString(), Qt::CaseInsensitive);
        colunas_->SetTituloNegrito(i, false);
        colunas_->SetTitulo(i, t);
    }
}

void TDBGridC::MarcaTituloOrdenado() {
    TConsulta* ds = DataSet();
    if (!ds) return;
    const QList<TCampoOrdem> ordem = ds->CamposIndice();
    // Only a single sort field with an explicit direction is marked, since a title click always
    // sets one field with ASC or DESC; an order without direction gets no arrow.
    if (ordem.size() != 1 || !ordem[0].comDirecao) return;
    for (int i = 0; i < colunas_->Count(); ++i) {
        // LimparTitulos runs only once a matching column is found, so an order on a field no
        // column shows leaves the existing marks.
        if (colunas_->Item(i).campo.compare(ordem[0].nome, Qt::CaseInsensitive) != 0) continue;
        LimparTitulos();
        colunas_->SetTitulo(i, colunas_->Item(i).titulo + (ordem[0].decrescente ? kSetaDesc : kSetaAsc));
        colunas_->SetTituloNegrito(i, true);
        return;
    }
}

void TDBGridC::Ordenar(const QString& campo) {
    for (int i = 0; i < colunas_->Count(); ++i) {
        // Letter case is ignored and the first matching column in collection order wins.
        if (colunas_->Item(i).campo.toLower() == campo.toLower()) {
            OrdenaColuna(i);
            return;
        }
    }
}

void TDBGridC::OrdenaColuna(int coluna) {
    // The before-callback runs first, even when the sort then fails for lack of a dataset.
    if (_03AntesdeOrdenarLista) _03AntesdeOrdenarLista(coluna);
    LimparTitulos();
    TConsulta* ds = DataSet();
    if (!ds) throw EDatabaseError(QStringLiteral("Invalid class typecast"));
    const QString campo = colunas_->Item(coluna).campo;
    QString nova;
    // Read after LimparTitulos, so the title carries no old arrow.
    QString titulo = colunas_->Item(coluna).titulo;
    // Sorted by this column alone, ascending as a title click sorts (a
    // saved order names no direction): descending now.
    const QList<TCampoOrdem> ordem = ds->CamposIndice();
    // Example: with the order "Nome ASC", a click on Nome gives "Nome DESC"; any other state,
    // including "Nome DESC", another field or several fields, gives "campo ASC".
    if (ordem.size() == 1 && ordem[0].comDirecao && !ordem[0].decrescente &&
        ordem[0].nome.compare(campo, Qt::CaseInsensitive) == 0) {
        titulo += kSetaDesc;
        nova = campo + QStringLiteral(" DESC");
    } else {
        titulo += kSetaAsc;
        nova = campo + QStringLiteral(" ASC");
    }
    colunas_->SetTitulo(coluna, titulo);
    colunas_->SetTituloNegrito(coluna, true);
    // The title is marked before the dataset is sorted.
    ds->SetIndexFieldNames(nova);
    if (_09DBLookupOrdenacao) _09DBLookupOrdenacao->SetKeyValue(Variant(qint32(0)));
    if (_04DepoisdeOrdenarLista) _04DepoisdeOrdenarLista(coluna);
}

// Both bounds are accepted: 6 and 36 pass, 5 and 37 do not.
bool TDBGridC::TamanhoFonteValido(int pontos) { return pontos >= FonteMinima && pontos <= FonteMaxima; }

QString TDBGridC::MensagemTamanhoFonte() { return MensagemTamanhoFonte(FonteMinima, FonteMaxima); }

QString TDBGridC::MensagemTamanhoFonte(int minimo, int maximo) {
    return QStringLiteral("O Tamanho da Fonte Deve Estar Entre %1 e %2!").arg(minimo).arg(maximo);
}

void TDBGridC::SetTamanhoFonte(int pontos) {
    QFont f = font();
    f.setPointSize(pontos);
    setFont(f);
}

void TDBGridC::RestauraFonte() {
    // The form's font (no font of its own), at the default size, plain.
    setFont(QFont());
    QFont f = font();
    f.setPointSize(FontePadrao);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    setFont(f);
}

bool TDBGridC::FonteNegrito() const { return TEstiloFonte::De(font()).SoNegrito(); }

void TDBGridC::SetFonteNegrito(bool negrito) {
    QFont f = font();
    f.setBold(negrito);
    // Italic, underline and strike-out are cleared, so the style ends up either bold alone or
    // plain.
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    setFont(f);
}

bool TDBGridC::EhColunaMarcador(const QString& campo) const {
    // Without either picture label no column counts as a toggle column, and its cells draw as
    // text.
    if (!_10UsaCampoMarcador || _11CampoMarcador.isEmpty() || !_12ImgTrue || !_13ImgFalse) return false;
    // Names are split on "," without trimming and compared case-sensitively, so "A, B" yields "
    // B", which matches no field named B.
    return _11CampoMarcador.split(QLatin1Char(',')).contains(campo);
}

void TDBGridC::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() != QEvent::FontChange) return;
    // Row height follows the new font: its height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // Emitting headerDataChanged over every column makes the header ask the model for its titles
    // again.
    if (const int n = modelo_->columnCount(); n > 0) emit modelo_->headerDataChanged(Qt::Horizontal, 0, n - 1);
    updateGeometries();
}

void TDBGridC::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    EntregaComErroPadrao([&] {
        trataMarcador(e);
        return true;
    });
    // _OnMouseUP runs after the toggle handling, for every button.
    if (_OnMouseUP) _OnMouseUP(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TDBGridC::trataMarcador(QMouseEvent* e) {
    TConsulta* ds = DataSet();
    if (!_10UsaCampoMarcador || _11CampoMarcador.isEmpty() || !ds || !ds->Active() || e->button() != Qt::LeftButton)
        return;
    // The column comes from the view's current index, not from the mouse position.
    TCampo* campo = modelo_->CampoDaColuna(currentIndex().column());
    for (const QString& nome : _11CampoMarcador.split(QLatin1Char(','))) {
        if (!campo || nome != campo->FieldName()) continue;
        // Edit is called only when not already editing, so several flips stay within one edit.
        if (ds->State() != TDataSetState::dsEdit) ds->Edit();
        // Every listed name equal to the field flips it once, so a name listed twice flips it
        // back.
        campo->SetAsBoolean(!campo->AsBoolean());
    }
    // With the flag set, updates are applied after every left click on an active dataset, whether
    // or not a toggle column was clicked.
    if (_11ApplyAposMarcador) ds->ApplyUpdates();
    if (_OnDepoisExecutarMarcador) _OnDepoisExecutarMarcador();
}
