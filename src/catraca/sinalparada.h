#pragma once
// Asks the link to stop, from any thread: a flag the link reads between
// frames, and a descriptor that becomes readable at the same moment, so that
// a wait on the database in progress gives up at once. It stops the link's
// work only: the thread's event loop is ended apart, by QThread::quit (both
// are needed; see TThreadCatraca::Para).
#include <atomic>

class TSinalParada {
public:
    TSinalParada();
    ~TSinalParada();
    TSinalParada(const TSinalParada&) = delete;
    TSinalParada& operator=(const TSinalParada&) = delete;

    // Asks to stop (any thread; once is enough).
    void Pede();
    bool Pedida() const { return pedida_.load(std::memory_order_acquire); }
    // Readable once asked (-1 if the system gave no descriptor).
    int Descritor() const { return descritor_; }

private:
    std::atomic<bool> pedida_{false};
    int descritor_ = -1;
};
