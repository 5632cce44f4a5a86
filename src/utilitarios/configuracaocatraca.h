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
// milliseconds. Only a whole number from catraca::PrazoDecisaoMinimo to
// catraca::PrazoDecisaoMaximo is used (plataforma/temposcatraca.h says why);
// another value is written to the error log and catraca::PrazoDecisaoPadrao
// holds.
std::chrono::milliseconds PrazoDecisaoConfigurado();
// The deadline a setting's text gives, or none for a value that is not used
// (empty text included).
std::optional<std::chrono::milliseconds> PrazoDecisaoDe(const QString& texto);
