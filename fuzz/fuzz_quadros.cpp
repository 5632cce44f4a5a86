// Any byte sequence from the controller: the frame cutter and the request
// parser must not crash, must keep their buffer bounded and must still deliver
// a good frame that follows.
//
// The input is cut into reads: the first byte of each chunk gives the length
// of the read that follows it.
#include "catraca/quadro.h"
#include "catraca/requisicao.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Verifica(bool condicao) {
    if (!condicao) std::abort();
}

void TrataItens(const std::vector<ItemRecebido>& itens, int& textosBons, const QString& bom) {
    for (const ItemRecebido& item : itens) {
        if (item.tipo == ItemRecebido::Tipo::Descarte) {
            Verifica(item.total > 0 && item.bytes.size() <= DecodificadorQuadros::MaxBytesNota);
            (void)TextoDescarte(item);
            continue;
        }
        Verifica(item.texto.size() <= catraca::MaxTextoRecebido);
        // A received text framed again decodes to itself.
        DecodificadorQuadros eco;
        const auto volta = eco.Alimenta(stringToBytes(item.texto));
        Verifica(volta.size() == 1 && volta[0].tipo == ItemRecebido::Tipo::Texto && volta[0].texto == item.texto);

        const TratamentoTexto t = TrataTextoRecebido(item.texto);
        Verifica(t.linhasLog.size() == 2 && t.linhasLog[0] == TextoParaStatus(item.texto));
        Verifica(t.linhasLog[0].size() <= MaxTextoStatus + 32);
        if (t.codigo) {
            Verifica(EhRequisicaoAcesso(item.texto));
            Verifica(!SoBrancos(*t.codigo));
            Verifica(!t.codigo->contains(QLatin1Char(']')));
            Verifica(t.negado == TemCaractereControle(*t.codigo));
        }
        if (item.texto == bom) ++textosBons;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString bom = QStringLiteral("01+REON+00+0]000123]");
    DecodificadorQuadros d;
    int textosBons = 0;
    size_t i = 0;
    while (i < tamanho) {
        const size_t leitura = std::min<size_t>(dados[i] + 1u, tamanho - i - 1);
        ++i;
        TrataItens(d.Alimenta(QByteArray(reinterpret_cast<const char*>(dados + i), static_cast<qsizetype>(leitura))),
                   textosBons, bom);
        Verifica(d.Pendentes() <= d.MaxTexto() + 4);
        i += leitura;
    }

    // Whatever came before, good frames that follow come through: at worst a
    // pending bogus frame swallows the bytes it claims, then the stream resyncs.
    const QByteArray quadroBom = stringToBytes(bom);
    const int tentativas = (d.MaxTexto() + 5) / static_cast<int>(quadroBom.size()) + 3;
    const int antes = textosBons;
    for (int k = 0; k < tentativas && textosBons == antes; ++k) {
        TrataItens(d.Alimenta(quadroBom), textosBons, bom);
        Verifica(d.Pendentes() <= d.MaxTexto() + 4);
    }
    Verifica(textosBons > antes);
    return 0;
}
