#pragma once
// TFonteDados: the data source between one dataset and the controls and
// grids bound to it (the platform's TDataSource). Forms name theirs
// "DSTabela" (the edited record), "ListaChamada" (the calling list), "DSPai"
// (the parent record of a child list), and the framework finds them by that
// object name.
//
// Bound controls implement IControleDados and register with their data
// source. They never talk to the dataset about editing: when the user starts
// to change a value they ask the data source (Edit), which puts a browsing
// dataset into edit state when AutoEdit is on; the source then tells every
// control of a new record, a changed field or a state change, and asks them
// to write what is being typed into their fields before the dataset posts.
#include "plataforma/consulta.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;
class TFonteDados;

// What every data-aware control offers its data source. The data source is
// the only caller of these methods; it calls them on the main thread.
class IControleDados {
public:
    virtual ~IControleDados();

    // The control's widget (focus, enabled state, its form).
    virtual QWidget* Widget() = 0;

    // Name of the bound field in the data source's dataset (set by the form).
    QString DataField() const { return campoNome_; }
    void SetDataField(const QString& nome);
    TFonteDados* DataSource() const { return fonte_; }
    // Registers the control with the data source (removing it from the old
    // one) and reads the current value.
    void SetDataSource(TFonteDados* fonte);

    // The bound field, resolved once per opening of the dataset (nullptr
    // while closed, without a name, or when the dataset has no field of that
    // name: the control then stays empty and read-only and the form works).
    TCampo* Field() const { return campo_; }
    bool CampoInvalido() const { return invalido_; }

    // Called by the data source when the dataset opens or closes: resolves
    // the field name (one look-up per opening).
    void VinculaCampo();
    // Called by the data source for every new record, a changed value of the
    // bound field (`campo` null: any field) and every state change: shows the
    // field's value, unless the control itself is writing it.
    void AtualizaExibicao();
    // Called by the data source before the dataset posts (and by the forms'
    // "clear the active control"): writes a value being typed into the field.
    // Raises the field's conversion error for a text the field cannot take.
    void GravaSePendente();
    // A value is being typed and not yet written into the field.
    bool Pendente() const { return modificado_; }
    // Called by the forms' Cancelar for a value its field cannot take:
    // forgets the value being typed and shows the field's value again.
    void DescartaPendente();
    // Called by the controls when the focus leaves them: GravaSePendente,
    // except that when the focus goes to a push button of the same window
    // (Confirmar, Cancelar...) a value the field cannot take stays pending,
    // unreported: that button's action writes it and reports it once
    // (LimpaControleAtivo), or drops it (Cancelar).
    void GravaAoSair();

    // Text the control shows (the required-field check reads it).
    virtual QString TextoExibido() const = 0;

protected:
    // Shows the value of `Field()` (nullptr: nothing to show).
    virtual void CarregaValor() = 0;
    // Writes the control's value into `Field()`.
    virtual void GravaValor() = 0;
    // Read-only when the field or the dataset cannot be changed.
    virtual void DefineSomenteLeitura(bool somenteLeitura) = 0;

    // For the controls: the user started changing the value. Asks the data
    // source to edit; false (and the control must show the field's value
    // again) when the dataset cannot be edited now. A control without a data
    // source is a plain editor and always may change.
    bool IniciaAlteracao();
    // The user changed the value shown: IniciaAlteracao, then the value is
    // marked modified. False, with the field's value shown again, when the
    // dataset cannot be edited now.
    bool AceitaAlteracao();
    // The user chose a value with one action (a click, an item of a list):
    // accepted as by AceitaAlteracao and written into the field at once. A
    // failure goes to the default error display.
    void GravaEscolha();
    // The value shown now differs from the field's (written later).
    void MarcaModificado() { modificado_ = true; }
    // Runs `f` with the control marked as the writer, so the data source's
    // notifications do not overwrite what the user is typing.
    template <class F>
    void Escrevendo(F f) {
        const bool antes = escrevendo_;
        escrevendo_ = true;
        try {
            f();
        } catch (...) {
            escrevendo_ = antes;
            throw;
        }
        escrevendo_ = antes;
    }
    bool PodeEditar() const;

private:
    QPointer<TFonteDados> fonte_;
    QString campoNome_;
    TCampo* campo_ = nullptr;
    bool invalido_ = false;
    bool modificado_ = false;
    bool escrevendo_ = false;
};

class TFonteDados : public QObject {
    Q_OBJECT
public:
    explicit TFonteDados(QObject* dono = nullptr, TConsulta* dataset = nullptr);
    ~TFonteDados() override;

    TConsulta* DataSet() const { return dataset_; }
    void SetDataSet(TConsulta* dataset);
    // Typing into a bound control of a browsing record starts editing it.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool a) { autoEdit_ = a; }
    // The dataset's state (dsInactive without a dataset).
    TDataSetState State() const;
    bool Editando() const {
        return State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert;
    }

    // A bound control's request to change the current record: a browsing
    // dataset enters edit state when AutoEdit is on. True when the dataset is
    // editing or inserting afterwards.
    bool Edit();
    // Writes every control's pending value into its field.
    void AtualizaRegistro();

    // Bound controls (IControleDados::SetDataSource calls these).
    void Registra(IControleDados* c);
    void Remove(IControleDados* c);

signals:
    // The dataset's state changed (OnStateChange of the forms).
    void StateChange(TDataSetState estado);
    // The current record moved or its data changed; `campo` is the changed
    // field, or null for the whole record.
    void DataChange(TCampo* campo);
    // SetDataSet gave the source another dataset (grids rebind).
    void DataSetMudou(TConsulta* dataset);

private:
    void vinculaTodos();
    void exibeTodos(TCampo* campo);

    QPointer<TConsulta> dataset_;
    bool autoEdit_ = true;
    std::vector<IControleDados*> controles_;
};
