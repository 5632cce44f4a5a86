#pragma once
// The turnstile's access decision: a card opens the turnstile only when the
// tab it names is in table `mesa` with status "LIVRE".
#include <QString>

class TConexao;

// Whether the mesa row of that code (cut to the column's 10 characters,
// without NUL) says "LIVRE", exactly, on the given connection. A code with a
// character the database cannot hold names no tab. Raises on database
// failures.
bool MesaLivreNa(TConexao& conexao, const QString& codigo);
