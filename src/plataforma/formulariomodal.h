#pragma once
// One road for every modal form of the program (list, edit, history, column
// editor, administrator dialog...): ExecutaModal shows the form modally and
// returns its result. Normally it is just the form's own modal loop. Tests
// install a driver that is called with each form once that form's loop is
// running, so a test script can drive the real widgets (key and mouse
// events) inside the loop; alerts and prompts keep their own seam
// (interceptadordialogos.h).
#include <functional>

class QDialog;

// Called with the form, from inside its modal loop (an empty function
// removes the driver).
using CondutorModal = std::function<void(QDialog* form)>;
void InstalaCondutorModal(CondutorModal condutor);
bool HaCondutorModal();

// Shows the form modally (QDialog::exec) and returns its result.
int ExecutaModal(QDialog* form);
