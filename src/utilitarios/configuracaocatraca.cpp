#include "utilitarios/configuracaocatraca.h"

#include "plataforma/padroes.h"
#include "utilitarios/funcoesuteis.h"

int LinhasStatusMaximo() {
    bool ok = false;
    const int linhas = ValorConfiguracao(QStringLiteral("catraca"), QStringLiteral("linhasstatus")).trimmed().toInt(&ok);
    return ok && linhas > 0 ? linhas : 10000;
}

std::optional<std::chrono::milliseconds> PrazoDecisaoDe(const QString& texto) {
    bool ok = false;
    const int ms = texto.trimmed().toInt(&ok, 10);
    if (!ok || ms < PrazoDecisaoMinimoMs || ms > PrazoDecisaoMaximoMs) return std::nullopt;
    return std::chrono::milliseconds(ms);
}

std::chrono::milliseconds PrazoDecisaoConfigurado() {
    const QString texto = ValorConfiguracao(QStringLiteral("catraca"), QStringLiteral("prazoconsulta"));
    const std::optional<std::chrono::milliseconds> prazo = PrazoDecisaoDe(texto);
    if (prazo) return *prazo;
    if (!texto.trimmed().isEmpty()) {
        // A deadline past the controller's own wait would let a late
        // release through; one too short would answer nothing.
        GravaLogErro(QStringLiteral("Principal"), QString(), QStringLiteral("PrazoDecisaoConfigurado"),
                     QStringLiteral("Valor recusado em [catraca] prazoconsulta: \"%1\" (um número inteiro de %2 a "
                                    "%3 ms); vale o padrão de %4 ms.")
                         .arg(texto.trimmed())
                         .arg(PrazoDecisaoMinimoMs)
                         .arg(PrazoDecisaoMaximoMs)
                         .arg(PrazoDecisaoPadraoMs),
                     false);
    }
    return std::chrono::milliseconds(PrazoDecisaoPadraoMs);
}
