#pragma once
// "In the open transaction, or in one of its own": the one way the program
// groups statements that must be written together.
#include <functional>

class TConexao;

// Runs `f` inside the connection's open transaction when there is one (the
// caller that opened it commits), otherwise inside a transaction of its own,
// committed when `f` ends. When `f` raises, a transaction of its own is
// rolled back, then `aoFalhar` (when given) puts the caller's own state back,
// and the error goes on to the caller. A failing rollback or `aoFalhar` never
// hides the first error.
void EmTransacao(TConexao& conexao, const std::function<void()>& f,
                 const std::function<void()>& aoFalhar = {});
