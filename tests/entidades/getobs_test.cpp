// Observation text of an order item for printing.
#include "entidades/ProdutoPedido.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

namespace {
// One GetObs scenario: the observation text, extras as (quantity, description) pairs, option
// descriptions and the exact expected output.
struct Caso {
    const char* nome;
    QString observacoes;
    std::vector<std::pair<double, QString>> acrescimos;
    QStringList opcoes;
    QString esperado;
};

// Calls AdicionaNovo on the lists directly, so it relies on a plainly constructed TProdutoPedido
// already owning both lists.
TProdutoPedido monta(const Caso& c) {
    TProdutoPedido item;
    item.Observacoes = c.observacoes;
    for (const auto& [qtd, desc] : c.acrescimos) {
        auto* a = item.Acrescimos->AdicionaNovo();
        a->Quantidade = qtd;
        a->Descricao = desc;
    }
    for (const QString& o : c.opcoes) item.Opcoes->AdicionaNovo()->Descricao = o;
    return item;
}

class GetObsTest : public ::testing::Test {
protected:
    // GetObs reads the global format settings. Each test saves them, starts from a default
    // TFormatSettings and restores them afterwards, so the separator change below cannot leak into
    // other tests.
    void SetUp() override { salvo_ = FormatSettings(); FormatSettings() = TFormatSettings(); }
    void TearDown() override { FormatSettings() = salvo_; }
    TFormatSettings salvo_;
};
}  // namespace

TEST_F(GetObsTest, Linhas) {
    const QString crlf = QStringLiteral("\r\n");
    const Caso casos[] = {
        {"vazio", "", {}, {}, ""},
        {"duas opcoes", "", {}, {"Bacon", "Ovo"}, QStringLiteral("OPÇÕES: Bacon, Ovo")},
        {"obs em branco", " \t ", {}, {}, ""},
        {"obs mantida sem aparar", "  sem sal ", {}, {}, "OBS:   sem sal "},
        {"acrescimo", "", {{2.0, "Queijo"}}, {}, "ACRESC: 2,00 - Queijo"},
        {"dois acrescimos", "", {{1.5, "Queijo"}, {0.333, "Bacon"}}, {}, "ACRESC: 1,50 - Queijo, 0,33 - Bacon"},
        {"tres linhas", "bem passado", {{1, "Ovo"}}, {"Sem cebola"},
         "OBS: bem passado" + crlf + "ACRESC: 1,00 - Ovo" + crlf + QStringLiteral("OPÇÕES: Sem cebola")},
        {"opcoes com descricoes vazias", "", {}, {"", ""}, QStringLiteral("OPÇÕES: , ")},
        {"so opcoes vazias depois de obs", "x", {}, {""}, "OBS: x"},
    };
    // Two empty options still produce "OPÇÕES: , ", while one empty option after an observation
    // adds nothing. A quantity of 0.333 prints as "0,33".
    for (const Caso& c : casos) EXPECT_EQ(monta(c).GetObs(), c.esperado) << c.nome;
}

TEST_F(GetObsTest, SeparadorDecimalDoUsuarioEListasAusentes) {
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    Caso c{"ponto", "", {{2.0, "Queijo"}}, {}, ""};
    EXPECT_EQ(monta(c).GetObs(), "ACRESC: 2.00 - Queijo");

    TProdutoPedido semListas;
    // With both lists null, GetObs must still return just the observation line.
    semListas.Acrescimos.reset();
    semListas.Opcoes.reset();
    semListas.Observacoes = "nada";
    EXPECT_EQ(semListas.GetObs(), "OBS: nada");
}
