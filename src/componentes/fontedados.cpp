/*
 * Binds data-aware controls to a dataset through a data source. A control joins a source with
 * SetDataSource. The source listens to the dataset's signals and passes them on. Opening, closing
 * or refreshing the dataset makes every control resolve its field again (VinculaCampo). A row
 * move, a field change or a state change makes the controls show their values again
 * (AtualizaExibicao). Before a record is written (AtualizandoRegistro), each control writes its
 * pending value (GravaSePendente). The flag `modificado_` marks a value typed but not yet written.
 * `escrevendo_` stops the notifications a control's own write causes from reloading that control.
 */
#include "componentes/fontedados.h"

#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>

// ---------------------------------------------------------------------------
// IControleDados
// ---------------------------------------------------------------------------

IControleDados::~IControleDados() {
    // The source's list holds plain pointers, so a dying control must leave it. `fonte_` is a
    // QPointer, so this is skipped when the source is already gone.
    if (fonte_) fonte_->Remove(this);
}

void IControleDados::SetDataField(const QString& nome) {
    campoNome_ = nome;
    // The field is resolved before the value is shown, so CarregaValor reads the newly named
    // field.
    VinculaCampo();
    AtualizaExibicao();
}

void IControleDados::SetDataSource(TFonteDados* fonte) {
    // Setting the same source again does not register a second time or reload the value.
    if (fonte_ == fonte) return;
    if (fonte_) fonte_->Remove(this);
    fonte_ = fonte;
    if (fonte) fonte->Registra(this);
    VinculaCampo();
    AtualizaExibicao();
}

void IControleDados::VinculaCampo() {
    // Resolving the field again also drops any typed value, so a value never carries over to a
    // field of a new opening.
    campo_ = nullptr;
    invalido_ = false;
    modificado_ = false;
    TConsulta* ds = fonte_ ? fonte_->DataSet() : nullptr;
    if (!ds || !ds->Active() || campoNome_.isEmpty()) return;
    campo_ = ds->FindField(campoNome_);
    // `invalido_` is true only when the dataset is open, a name is set and no field has that name.
    // A closed dataset or an empty name leaves it false.
    invalido_ = campo_ == nullptr;
}

bool IControleDados::PodeEditar() const {
    if (!campo_ || !fonte_) return false;
    TConsulta* ds = fonte_->DataSet();
    if (!ds || !ds->Active() || ds->ReadOnly() || campo_->ReadOnly()) return false;
    // Browsing with AutoEdit counts as editable; the state itself only changes later, in
    // TFonteDados::Edit.
    return fonte_->Editando() || fonte_->AutoEdit();
}

void IControleDados::AtualizaExibicao() {
    // The write's own CampoAlterado/EstadoMudou notifications arrive here while `escrevendo_` is
    // set; reloading then would overwrite the value being written.
    if (escrevendo_ || !fonte_) return;
    modificado_ = false;
    DefineSomenteLeitura(!PodeEditar());
    CarregaValor();
}

void IControleDados::GravaSePendente() {
    if (!modificado_ || !campo_ || !fonte_) return;
    // The dataset left edit state (for example, it was cancelled): the typed value is dropped
    // unwritten.
    if (!fonte_->Editando()) {
        modificado_ = false;
        return;
    }
    // If GravaValor throws, the next line is skipped and `modificado_` stays true, so the value is
    // still pending for a later retry or DescartaPendente.
    Escrevendo([this] { GravaValor(); });
    modificado_ = false;
}

void IControleDados::DescartaPendente() {
    if (!modificado_) return;
    modificado_ = false;
    AtualizaExibicao();
}

void IControleDados::GravaAoSair() {
    QWidget* proprio = Widget();
    QWidget* destino = QApplication::focusWidget();
    const bool paraBotao = proprio && destino && destino != proprio && qobject_cast<QPushButton*>(destino) &&
                           destino->window() == proprio->window();
    if (!paraBotao) {
        GravaSePendente();
        return;
    }
    // Swallowing the error keeps `modificado_` set, because the throw skipped the line that clears
    // it.
    try {
        GravaSePendente();
    } catch (const Exception&) {
        // Still pending: the button's action says it, once.
    }
}

bool IControleDados::IniciaAlteracao() {
    if (!fonte_) return true;
    if (!PodeEditar()) return false;
    bool ok = false;
    // Entering edit state fires EstadoMudou, which would reload the control and wipe the user's
    // change; marking it the writer prevents that.
    Escrevendo([&] { ok = fonte_->Edit(); });
    return ok;
}

bool IControleDados::AceitaAlteracao() {
    if (!IniciaAlteracao()) {
        // Reloading shows the field's value again, undoing the change the dataset refused.
        AtualizaExibicao();
        return false;
    }
    MarcaModificado();
    return true;
}

void IControleDados::GravaEscolha() {
    EntregaComErroPadrao([this] {
        if (AceitaAlteracao()) GravaSePendente();
        return true;
    });
}

// ---------------------------------------------------------------------------
// TFonteDados
// ---------------------------------------------------------------------------

TFonteDados::TFonteDados(QObject* dono, TConsulta* dataset) : QObject(dono) { SetDataSet(dataset); }

TFonteDados::~TFonteDados() {
    // Controls outliving their data source forget it (their QPointer clears).
    controles_.clear();
}

void TFonteDados::SetDataSet(TConsulta* dataset) {
    if (dataset_ == dataset) return;
    // Drops every connection from the old dataset to this source, so it no longer notifies the
    // controls.
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    if (dataset) {
        connect(dataset, &TConsulta::Aberto, this, [this] { vinculaTodos(); });
        connect(dataset, &TConsulta::Fechado, this, [this] { vinculaTodos(); });
        connect(dataset, &TConsulta::DadosAtualizados, this, [this] {
            // Refresh reopens without the open event: the fields may be new.
            vinculaTodos();
        });
        connect(dataset, &TConsulta::LinhaAtualMudou, this, [this] { exibeTodos(nullptr); });
        connect(dataset, &TConsulta::CampoAlterado, this, [this](TCampo* c) { exibeTodos(c); });
        connect(dataset, &TConsulta::EstadoMudou, this, [this](TDataSetState e) {
            exibeTodos(nullptr);
            emit StateChange(e);
        });
        // The controls' pending values are written while the dataset is still in edit state.
        connect(dataset, &TConsulta::AtualizandoRegistro, this, &TFonteDados::AtualizaRegistro);
        connect(dataset, &QObject::destroyed, this, [this] {
            for (IControleDados* c : controles_) c->VinculaCampo();
        });
    }
    // Runs even with a null dataset, so every control clears its field and display.
    vinculaTodos();
    emit DataSetMudou(dataset);
    emit StateChange(State());
}

TDataSetState TFonteDados::State() const {
    return dataset_ ? dataset_->State() : TDataSetState::dsInactive;
}

bool TFonteDados::Edit() {
    if (!dataset_ || !dataset_->Active()) return false;
    // Already editing or inserting: succeeds without calling the dataset's Edit again.
    if (Editando()) return true;
    if (!autoEdit_) return false;
    dataset_->Edit();
    // Reports the state reached, since the dataset's Edit may leave it browsing.
    return Editando();
}

void TFonteDados::AtualizaRegistro() {
    // A copy: writing a field may make other controls re-read theirs.
    const std::vector<IControleDados*> copia = controles_;
    // Before each write, it checks that the control is still registered: a control removed while
    // another one writes is skipped.
    for (IControleDados* c : copia)
        if (std::find(controles_.begin(), controles_.end(), c) != controles_.end()) c->GravaSePendente();
}

void TFonteDados::Registra(IControleDados* c) {
    // A control registered twice appears once.
    if (std::find(controles_.begin(), controles_.end(), c) == controles_.end()) controles_.push_back(c);
}

void TFonteDados::Remove(IControleDados* c) {
    controles_.erase(std::remove(controles_.begin(), controles_.end(), c), controles_.end());
}

void TFonteDados::vinculaTodos() {
    for (IControleDados* c : controles_) c->VinculaCampo();
    exibeTodos(nullptr);
}

void TFonteDados::exibeTodos(TCampo* campo) {
    for (IControleDados* c : controles_)
        if (!campo || c->Field() == campo) c->AtualizaExibicao();
    emit DataChange(campo);
}
