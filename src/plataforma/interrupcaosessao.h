#pragma once
#include <QSqlDatabase>

#include <mutex>

struct pg_cancel;

// Lets any thread cancel the statement that a PostgreSQL connection of
// another thread is running (the server's own cancel request): the thread
// that owns the connection hands it in once open and takes it back before
// it closes; Interrompe may come at any moment from any thread.
class TInterrupcaoSessao {
public:
    TInterrupcaoSessao() = default;
    ~TInterrupcaoSessao();
    TInterrupcaoSessao(const TInterrupcaoSessao&) = delete;
    TInterrupcaoSessao& operator=(const TInterrupcaoSessao&) = delete;

    // On the connection's thread. Nothing for a connection that is not an
    // open PostgreSQL one.
    void Liga(const QSqlDatabase& db);
    void Desliga();
    // Asks the server to cancel what the connection runs now (nothing when
    // it runs nothing, or no connection is handed in).
    void Interrompe();

private:
    std::mutex mutex_;
    pg_cancel* cancelamento_ = nullptr;
};
