#pragma once
// A card's deadline, carried from the arrival of its first byte to its
// answer: the lookup gives up at it, and an answer decided past it is not
// sent (the controller, no longer waiting, would take a late release as the
// answer to its next card).
#include <chrono>

class TPrazoCartao {
public:
    using Relogio = std::chrono::steady_clock;

    // No limit: the card waits as long as its decision takes.
    TPrazoCartao() = default;
    // `duracao` counted from `chegada`; zero or less for no limit.
    TPrazoCartao(Relogio::time_point chegada, std::chrono::milliseconds duracao)
        : limitado_(duracao.count() > 0), limite_(chegada + duracao) {}
    // Given up at `limite`, even one already past.
    static TPrazoCartao Ate(Relogio::time_point limite) {
        TPrazoCartao p;
        p.limitado_ = true;
        p.limite_ = limite;
        return p;
    }

    bool Limitado() const { return limitado_; }
    // The instant the card's answer is no longer wanted (when Limitado).
    Relogio::time_point Limite() const { return limite_; }
    bool Passou() const { return limitado_ && Relogio::now() >= limite_; }

private:
    bool limitado_ = false;
    Relogio::time_point limite_{};
};
