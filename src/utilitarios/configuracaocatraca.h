#pragma once
// The settings of the turnstile link read from arquivo.ini (section
// [catraca]), each with its default.
#include "plataforma/temposcatraca.h"

#include <QString>

#include <chrono>
#include <optional>

// Lines the status log keeps, newest last: [catraca] linhasstatus, 10,000
// when missing, not a whole number or not above 0.
int LinhasStatusMaximo();

// How long a card may wait for its answer: [catraca] prazoconsulta, in
// milliseconds (default 2000). Only a whole number from 100 to 2900 is used
// (below the controller's 3 s wait); another value is written to the error
// log and the default holds.
// (The values and why: plataforma/temposcatraca.h.)
constexpr int PrazoDecisaoPadraoMs = static_cast<int>(catraca::PrazoDecisaoPadrao.count());
constexpr int PrazoDecisaoMinimoMs = static_cast<int>(catraca::PrazoDecisaoMinimo.count());
constexpr int PrazoDecisaoMaximoMs = static_cast<int>(catraca::PrazoDecisaoMaximo.count());
std::chrono::milliseconds PrazoDecisaoConfigurado();
// The deadline a setting's text gives, or none for a value that is not used
// (empty text included).
std::optional<std::chrono::milliseconds> PrazoDecisaoDe(const QString& texto);
