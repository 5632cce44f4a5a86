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

// Shows the form modally (QDialog::exec) and returns its result.
int ExecutaModal(QDialog* form);

// A form held in its global while shown (created when the global is empty),
// freed and the global emptied afterwards, also after an error.
template <class F>
struct FormularioModal {
    F*& global;
    std::unique_ptr<F> dono;
    explicit FormularioModal(F*& g) : global(g) {
        if (!global) {
            dono = std::make_unique<F>();
            global = dono.get();
        }
    }
    ~FormularioModal() {
        dono.reset();
        global = nullptr;
    }
};
