#pragma once
// One road for every modal form of the program (list, edit, history, column
// editor, administrator dialog...): ExecutaModal shows the form modally and
// returns its result. Normally it is just the form's own modal loop. Tests
// install a driver that is called with each form once that form's loop is
// running, so a test script can drive the real widgets (key and mouse
// events) inside the loop; alerts and prompts keep their own seam
// (interceptadordialogos.h).
#include <functional>
#include <memory>

class QDialog;

// Called with the form, from inside its modal loop (an empty function
// removes the driver).
using CondutorModal = std::function<void(QDialog* form)>;
void InstalaCondutorModal(CondutorModal condutor);
bool HaCondutorModal();

// Shows the form modally (QDialog::exec) and returns its result.
int ExecutaModal(QDialog* form);

// The one holder of a modal form kept in its global: the form is created
// when the global is empty, shown through ExecutaModal, and freed with the
// global emptied when the holder goes out of scope, also after an error.
// `aoLiberar` (the memory trim of the routines that show forms) runs after
// the form is freed.
template <class F>
class FormularioModal {
public:
    // A form already in the global (shown by a routine further out) is used
    // and left to its holder.
    explicit FormularioModal(F*& global, void (*aoLiberar)() = nullptr)
        : global_(global), form_(global ? global : new F), dono_(!global), aoLiberar_(aoLiberar) {
        global_ = form_;
    }
    // Holds a form built elsewhere (a form whose constructor takes arguments).
    FormularioModal(F*& global, std::unique_ptr<F> form, void (*aoLiberar)() = nullptr)
        : global_(global), form_(form.release()), dono_(true), aoLiberar_(aoLiberar) {
        global_ = form_;
    }
    // Frees the form it created (never another one a nested routine put in
    // the global meanwhile), empties the global, then runs aoLiberar.
    ~FormularioModal() {
        if (dono_) delete form_;
        global_ = nullptr;
        if (aoLiberar_) aoLiberar_();
    }
    FormularioModal(const FormularioModal&) = delete;
    FormularioModal& operator=(const FormularioModal&) = delete;

    F* operator->() const { return form_; }
    F* Form() const { return form_; }
    // Shows the form modally; its result.
    int Executa() const { return ExecutaModal(form_); }

private:
    F*& global_;
    F* form_;
    bool dono_;
    void (*aoLiberar_)();
};
