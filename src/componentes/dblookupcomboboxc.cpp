/*
 * Fills a non-editable combo box from the rows of a list dataset and maps the chosen row to a key
 * value. leLista reads the list again whenever the list source, the key field, the list field or
 * the list dataset's rows change, and keeps each item's key in chaves_ in item order. A choice
 * writes the key to the bound field when the control is bound and then goes through SetKeyValue,
 * which selects the matching row and raises _OnChange; loading from the field takes the same path.
 */
#include "componentes/dblookupcomboboxc.h"

#include "plataforma/erropadrao.h"

#include <QAction>
#include <QFocusEvent>
#include <QMenu>

namespace {
// Keys compare by their text (a list key 12 matches a bound value "12");
// Empty and Null match nothing.
bool mesmaChave(const Variant& a, const Variant& b) {
    // Two values that are both Empty or Null count as the same key here; one of them against a
    // real key does not.
    if (a.VazioOuNulo() || b.VazioOuNulo()) return a.VazioOuNulo() && b.VazioOuNulo();
    return a.ParaTexto() == b.ParaTexto();
}
}  // namespace

TDBLookupComboBoxC::TDBLookupComboBoxC(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // The object name is read at construction, so a name given later does not reach the menu or
    // the action.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("pm") + objectName());
    Limpar1 = new QAction(QStringLiteral("Limpar"), PopupMenu1);
    Limpar1->setObjectName(QStringLiteral("mi") + objectName());
    PopupMenu1->addAction(Limpar1);
    connect(Limpar1, &QAction::triggered, this, [this] {
        EntregaComErroPadrao([this] {
            Limpar();
            return true;
        });
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    connect(this, &QComboBox::activated, this, [this](int i) {
        EntregaComErroPadrao([this, i] {
            escolhido(i);
            return true;
        });
    });
}

TDBLookupComboBoxC::~TDBLookupComboBoxC() {
    for (const auto& c : conexoesDataset_) disconnect(c);
}

void TDBLookupComboBoxC::SetListSource(TFonteDados* lista) {
    if (lista_ == lista) return;
    // Connections to the previous list dataset are dropped first, so its changes no longer make
    // this control read the list again.
    for (const auto& c : conexoesDataset_) disconnect(c);
    conexoesDataset_.clear();
    lista_ = lista;
    // The list is read again when its rows change (not when its cursor
    // moves): opened, closed, refreshed, a row added, removed or changed.
    if (TConsulta* ds = lista ? lista->DataSet() : nullptr) {
        auto le = [this] { leLista(); };
        // (DadosAtualizados also comes with every opening and closing.)
        conexoesDataset_ << connect(ds, &TConsulta::DadosAtualizados, this, le)
                         << connect(ds, &TConsulta::LinhaExibidaInserida, this, le)
                         << connect(ds, &TConsulta::LinhaExibidaRemovida, this, le)
                         << connect(ds, &TConsulta::LinhaExibidaAlterada, this, le);
    }
    leLista();
}

void TDBLookupComboBoxC::SetKeyField(const QString& nome) {
    campoChave_ = nome;
    leLista();
}

void TDBLookupComboBoxC::SetListField(const QString& nome) {
    campoLista_ = nome;
    leLista();
}

void TDBLookupComboBoxC::leLista() {
    QList<Variant> chaves;
    QStringList textos;
    TConsulta* ds = lista_ ? lista_->DataSet() : nullptr;
    if (ds && ds->Active()) {
        TCampo* k = campoChave_.isEmpty() ? nullptr : ds->FindField(campoChave_);
        TCampo* t = campoLista_.isEmpty() ? nullptr : ds->FindField(campoLista_);
        if (k && t) {
            for (int i = 0; i < ds->LinhasExibidas(); ++i) {
                const QVariant vk = ds->ValorExibido(i, k->Index());
                chaves << (vk.isValid() && !vk.isNull() ? Variant::DeQVariant(vk) : Variant::Null());
                textos << t->TextoExibicao(ds->ValorExibido(i, t->Index()));
            }
        }
    }
    // When keys and texts equal the current items, the combo and its selection are left as they
    // are and only _OnChange is raised.
    if (chaves == chaves_ && textos.size() == count()) {
        bool iguais = true;
        for (int i = 0; i < textos.size() && iguais; ++i) iguais = itemText(i) == textos[i];
        if (iguais) {
            notificaMudanca();
            return;
        }
    }
    // Signals are blocked while the items are replaced, so clear and addItems raise no index
    // signals; mostraChave then selects the current key in the new list.
    const bool antes = blockSignals(true);
    clear();
    addItems(textos);
    chaves_ = chaves;
    blockSignals(antes);
    mostraChave();
    notificaMudanca();
}

void TDBLookupComboBoxC::mostraChave() {
    int indice = -1;
    // The first row whose key matches wins; no match gives index -1, an empty display.
    for (int i = 0; i < chaves_.size() && indice < 0; ++i)
        if (mesmaChave(chaves_[i], chave_)) indice = i;
    const bool antes = blockSignals(true);
    setCurrentIndex(indice);
    blockSignals(antes);
}

void TDBLookupComboBoxC::notificaMudanca() {
    if (_OnChange) _OnChange(this);
}

void TDBLookupComboBoxC::SetKeyValue(const Variant& v) {
    // Moving between Empty and Null, or between 12 and "12", counts as no change and raises no
    // _OnChange.
    const bool mudou = !(mesmaChave(v, chave_) && v.VazioOuNulo() == chave_.VazioOuNulo());
    chave_ = v;
    mostraChave();
    if (mudou) notificaMudanca();
}

void TDBLookupComboBoxC::escolhido(int indice) {
    // The index is checked against chaves_, which leLista replaces together with the items.
    if (indice < 0 || indice >= chaves_.size()) return;
    const Variant chave = chaves_[indice];
    if (DataSource() && !DataField().isEmpty()) {
        // When editing is refused, nothing is written and the key value stays as it was.
        if (!IniciaAlteracao()) {
            AtualizaExibicao();
            return;
        }
        Escrevendo([&] {
            if (Field()) Field()->SetAsVariant(chave);
        });
    }
    // Unbound controls take the key too, so their choice lives in KeyValue alone.
    SetKeyValue(chave);
}

void TDBLookupComboBoxC::Limpar() {
    // The key becomes the integer 0, not Null, so a list row whose key is 0 is shown if one
    // exists.
    SetKeyValue(Variant(qint32(0)));
    TConsulta* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    if (ds) ds->FieldByName(DataField()).Clear();
}

void TDBLookupComboBoxC::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    Entrou(this, e->reason());
}

void TDBLookupComboBoxC::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    Saiu(this, e->reason());
}

void TDBLookupComboBoxC::CarregaValor() {
    if (!DataSource() || DataField().isEmpty()) return;  // unbound: the key is the control's own
    SetKeyValue(Field() ? Field()->AsVariant() : Variant::Null());
}

void TDBLookupComboBoxC::GravaValor() {
    if (TCampo* c = Field()) c->SetAsVariant(chave_);
}

void TDBLookupComboBoxC::DefineSomenteLeitura(bool somenteLeitura) { Q_UNUSED(somenteLeitura); }
