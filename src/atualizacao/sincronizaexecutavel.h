#pragma once
// The executable store of the update entry: the company database keeps a copy
// of the program (table executavel); the newer of the two replaces the other.

// Stores the program file when it is newer than its row (and the PavikPDV
// file beside it likewise), or writes the row's newer executable over the
// program and starts it. False when the program was replaced and must end;
// any failure ends the step with the result as it was.
bool SincronizaExecutavel();
