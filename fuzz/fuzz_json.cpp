// Any text given to the JSON reader: it must either refuse it with its own
// error or give a document whose text reads back to the same text. The bytes
// are taken as UTF-8 and, when their count is even, also as UTF-16 (so lone
// surrogates reach the reader too).
#include "orm/json/jsonbrdados.h"
#include "orm/json/jsonbrutils.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Verifica(bool condicao) {
    if (!condicao) std::abort();
}

void Le(const QString& texto) {
    TJsonData doc;
    try {
        doc.Init(texto);
    } catch (const EJsonBrException&) {
        return;
    }
    if (doc.Kind() == TJsonTypeKind::jtkUndefined) return;
    const QString escrito = doc.ToJson();
    TJsonData relido;
    try {
        relido.Init(escrito);
    } catch (const EJsonBrException&) {
        std::abort();  // our own text must read back
    }
    Verifica(relido.Kind() == doc.Kind());
    Verifica(relido.Count() == doc.Count());
    Verifica(relido.ToJson() == escrito);
    // Numbers: the exact currency reading never disagrees with the double
    // by more than rounding.
    for (const TJsonValor& v : doc.Values()) {
        if (v.tipo() != TJsonValor::Tipo::Real) continue;
        qint64 m = 0;
        if (JsonLeMoeda(v.Token(), m)) {
            const double d = v.Real();
            Verifica(std::abs(static_cast<double>(m) / 10000.0 - d) <= 0.00005 + std::abs(d) * 1e-12);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho > 1 << 16) return 0;
    const char* c = reinterpret_cast<const char*>(dados);
    Le(QString::fromUtf8(c, static_cast<qsizetype>(tamanho)));
    if (tamanho % 2 == 0)
        Le(QString(reinterpret_cast<const QChar*>(dados), static_cast<qsizetype>(tamanho / 2)));
    return 0;
}
