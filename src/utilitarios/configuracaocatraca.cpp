/*
 * Reads the turnstile settings from section [catraca]. Each value is checked against its range,
 * and the default is used when the text is missing or refused.
 */
#include "utilitarios/configuracaocatraca.h"

#include "plataforma/padroes.h"
#include "utilitarios/funcoesuteis.h"

#include <limits>

// Only a whole number from 1 to INT_MAX is used; any other text gives 10000.
int LinhasStatusMaximo() {
    return static_cast<int>(InteiroConfiguracao(QStringLiteral("catraca"), QStringLiteral("linhasstatus"), 1,
                                                std::numeric_limits<int>::max())
                                .value_or(10000));
}

// Not a whole number, or outside PrazoDecisaoMinimo to PrazoDecisaoMaximo, gives no value.
std::optional<std::chrono::milliseconds> PrazoDecisaoDe(const QString& texto) {
    const std::optional<qint64> ms = InteiroDeTexto(texto, catraca::PrazoDecisaoMinimo.count(), catraca::PrazoDecisaoMaximo.count());
    if (!ms) return std::nullopt;
    return std::chrono::milliseconds(*ms);
}

std::chrono::milliseconds PrazoDecisaoConfigurado() {
    const QString texto = ValorConfiguracao(QStringLiteral("catraca"), QStringLiteral("prazoconsulta"));
    const std::optional<std::chrono::milliseconds> prazo = PrazoDecisaoDe(texto);
    if (prazo) return *prazo;
    // Empty or blank text falls back to the default without an entry. Only a value that was
    // refused is logged, with false so that no alert is shown.
    if (!texto.trimmed().isEmpty()) {
        // A deadline past the controller's own wait would let a late
        // release through; one too short would answer nothing.
        GravaLogErro(QStringLiteral("Principal"), QString(), QStringLiteral("PrazoDecisaoConfigurado"),
                     QStringLiteral("Valor recusado em [catraca] prazoconsulta: \"%1\" (um número inteiro de %2 a "
                                    "%3 ms); vale o padrão de %4 ms.")
                         .arg(texto.trimmed())
                         .arg(catraca::PrazoDecisaoMinimo.count())
                         .arg(catraca::PrazoDecisaoMaximo.count())
                         .arg(catraca::PrazoDecisaoPadrao.count()),
                     false);
    }
    return catraca::PrazoDecisaoPadrao;
}
