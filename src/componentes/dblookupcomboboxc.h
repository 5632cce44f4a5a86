#pragma once
// TDBLookupComboBoxC: the data-aware lookup combo. It lists the rows of a
// list data source (ListSource), shows each by its ListField and chooses by
// its KeyField; the chosen key is the control's KeyValue and, when the
// control is bound (DataSource, DataField), the bound field's value. Besides
// the caption label and the required and duplicate-check flags it has a
// context menu "Limpar" and a change event raised after every change of the
// key value.
#include "componentes/controlec.h"
#include "plataforma/variante.h"

#include <QComboBox>
#include <QPointer>

class QMenu;
class QAction;

class TDBLookupComboBoxC : public QComboBox, public IControleDados, public TControleC {
    Q_OBJECT
public:
    explicit TDBLookupComboBoxC(QWidget* parent = nullptr);
    ~TDBLookupComboBoxC() override;

    // The value must not exist in another row of the table.
    bool _04VerificaDuplicado() const { return verificaDuplicado_; }
    void Set_04VerificaDuplicado(bool v) { verificaDuplicado_ = v; }
    // Raised, with the control as sender, after every change of the key
    // value (a choice from the list, another key on a new record, Limpar, an
    // assignment from code) and whenever the list is read again (its
    // dataset opened or refreshed).
    TEventoNotificacao _OnChange;

    TFonteDados* ListSource() const { return lista_; }
    void SetListSource(TFonteDados* lista);
    QString KeyField() const { return campoChave_; }
    void SetKeyField(const QString& nome);
    QString ListField() const { return campoLista_; }
    void SetListField(const QString& nome);

    // The chosen key (Null: none). Setting a different value shows the list
    // row with that key, or nothing when no row has it.
    Variant KeyValue() const { return chave_; }
    void SetKeyValue(const Variant& v);

    // Empties the choice: the key value becomes the integer 0 and, when the
    // control has a data source with a dataset, the bound field is cleared
    // (without putting the dataset into edit state).
    void Limpar();

    // The context menu ("pm" + name) and its item "Limpar" ("mi" + name).
    QMenu* PopupMenu1;
    QAction* Limpar1;

    QWidget* Widget() override { return this; }
    QString TextoExibido() const override { return currentIndex() < 0 ? QString() : currentText(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void CarregaValor() override;
    void GravaValor() override;
    void DefineSomenteLeitura(bool somenteLeitura) override;

private:
    void leLista();
    void mostraChave();
    void escolhido(int indice);
    void notificaMudanca();

    QPointer<TFonteDados> lista_;
    QList<QMetaObject::Connection> conexoesDataset_;
    QString campoChave_;
    QString campoLista_;
    Variant chave_ = Variant::Null();
    QList<Variant> chaves_;  // key of each item
    bool verificaDuplicado_ = false;
};
