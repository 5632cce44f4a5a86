#pragma once
// When the link connects again by itself, for how long, and when it stops
// doing so: the rules written at the head of catraca/clientegprs.h ("When
// the link resets" and "When it connects again by itself"), decided from
// what the link observed, with no socket and no timer of its own. The link
// tells it what happened and does what it says.
#include "catraca/errossocket.h"
#include "plataforma/temposcatraca.h"

#include <QString>

#include <chrono>
#include <optional>

namespace catraca {

// Why the link reset its own connection.
enum class TMotivoReinicio {
    EnvioParcial,       // the kernel took an answer only in part
    CatracaNaoLe,       // answers waited unsent past the deadline
    RespostaAtrasaria,  // an unacknowledged answer's next copy would arrive too late
    MedirDeNovo,        // cards in a row had no time because of the estimated round trip
};

// Whether a reset for `motivo` may speak of the controller (true), or only of
// the path's round trip, which may recover (false).
bool ReinicioPelaCatraca(TMotivoReinicio motivo);

// What the link saw of the connection it resets.
struct TConexaoVista {
    // The controller read answers on it (CatracaLeu).
    bool catracaLeu = false;
    // When the controller was last heard on it (none: the kernel did not say).
    std::optional<std::chrono::steady_clock::time_point> ouvidaEm;
};

// Whether the controller read answers on a connection. Its kernel takes only
// what it advertised: the right edge of its window (bytes acknowledged plus
// window) moves on as its program reads what the kernel holds. `bordaInicial`
// as the connection was established and `bordaMaxima` the furthest seen
// since, both -1 when the kernel does not say; without them, an answer
// acknowledged (`confirmou`) is taken as read. A controller whose kernel
// gives itself more room as data comes (Linux may, with a receive buffer of
// 4 KiB or more: its edge then moves 1-2 KB with nothing read, as much as 30
// answers read move it) looks as if it read: the link then keeps
// connecting, as for one that reads. No working link is stopped for it.
bool CatracaLeu(qint64 bordaInicial, qint64 bordaMaxima, bool confirmou);

class TReconexao {
public:
    using Relogio = std::chrono::steady_clock;

    // Connections in a row on which the controller read no answer, each
    // ended by a reset of the link's own that speaks of the controller,
    // after which the link stops connecting by itself.
    static constexpr int ConexoesSemLeituraMax = 3;

    // The operator's own attempt: what was counted is forgotten.
    void PeloOperador();
    // The reconnection ends with no new connection (the operator
    // disconnected; the link was lost or reported).
    void Termina();
    // The link resets a connection for `motivo`: true when it connects
    // again (the reconnection is under way); false for the stop, reported as
    // TextoParada(ConexoesSemLeitura()).
    bool Reinicia(TMotivoReinicio motivo, const TConexaoVista& vista, Relogio::time_point agora);
    // A connection was established: the reconnection is over.
    void Conectou() { FAte.reset(); }

    // Whether the link is connecting again by itself, and until when.
    bool Ativa() const { return FAte.has_value(); }
    std::optional<Relogio::time_point> Ate() const { return FAte; }
    int ConexoesSemLeitura() const { return FConexoesSemLeitura; }

    // How long an attempt begun at `agora` may take: TempoConexao, cut so
    // that none outlasts the reconnection.
    std::chrono::milliseconds LimiteDaTentativa(Relogio::time_point agora) const;

    // An attempt of the reconnection failed at `agora`. Either it is tried
    // again after `pausa` (at once after one that waited its time; after
    // PausaReconexao after one that failed at once, never a busy loop) with
    // `linha` in the status log, or the reconnection is over and `linha` is
    // its report, naming what all its attempts met.
    struct TDepoisDaFalha {
        bool desiste = false;
        std::chrono::milliseconds pausa{0};
        QString linha;
    };
    TDepoisDaFalha Falhou(const TFalha& falha, Relogio::time_point agora);

private:
    int FConexoesSemLeitura = 0;
    std::optional<Relogio::time_point> FAte;
    Relogio::time_point FInicio{};
    int FRecusadas = 0;
    int FSemResposta = 0;
    int FOutras = 0;
    QString FUltimaOutra;
};

}  // namespace catraca
