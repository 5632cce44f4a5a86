#pragma once
// Checks of the exact save of a changed row (the dataset's upWhereChanged
// update), on whatever database they are given: its program connection, and
// SQL run and read in a session of its own.
#include <QString>

#include <functional>

class TConexao;

struct BancoDaGravacao {
    TConexao& con;
    std::function<void(const QString&)> executa;   // SQL in another session
    std::function<QString(const QString&)> consulta;  // one value, as text, read there
};

// Rows of many column types written by SQL (fractions of seconds, times,
// time zones, wide and rounded numerics, floats, NULLs, blanks at the end):
// each changed once and then again on the same open dataset, opened with
// and without a parameter, saved by ApplyUpdates and by Post; never
// refused, and what the dataset holds afterwards is what a fresh read gives.
void ConfereGravacoesAceitas(const BancoDaGravacao& b);

// Another session changes a column the dataset is about to write (another
// value, NULL to a value and back, letter case only, accent only, trailing
// blanks only, the last digit of a wide numeric) or deletes the row: the save is refused, with the change
// kept pending, and nothing of it is written, not even another row's change
// applied with it.
void ConfereGravacoesRecusadas(const BancoDaGravacao& b);
