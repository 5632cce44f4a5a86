// The program's one HTTP client against a real server on loopback: what a
// request gets back (status, announced length, body or its destination) and
// where it stops (a cut body, a body past the limit, a destination that
// refuses, a cancel before the start).
#include "servicos/baixahttp.h"
#include "apoio/servidorhttpteste.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Fim { Resposta, Falha, Cancelada };

}  // namespace

TEST(ClienteHttp, RespostasEParadas) {
    const QByteArray corpo(20000, 'k');
    ServidorHttpTeste servidor({{"/r", ServidorHttpTeste::Redireciona("/ok")}, {"/ok", ServidorHttpTeste::Ok(corpo)}});
    servidor.define("/cortado", {200, corpo, true});
    servidor.define("/erro", {500, "falhou"});

    QByteArray recebido;
    struct Caso {
        const char* nome;
        const char* caminho;
        std::function<void(TPedidoHttp&)> ajusta;
        Fim fim;
        int status;
        QByteArray corpo;            // the answer's body
        const char* caminhoFinal;
        qint64 anunciado;
    };
    const Caso casos[] = {
        {"segue_redirecionamento", "/r", {}, Fim::Resposta, 200, corpo, "/ok", corpo.size()},
        {"redirecionamento_como_resposta", "/r", [](TPedidoHttp& p) { p.segueRedirecionamentos = false; },
         Fim::Resposta, 302, "", "/r", 0},
        {"somente_cabecalho", "/ok", [](TPedidoHttp& p) { p.somenteCabecalho = true; }, Fim::Resposta, 200, "", "/ok",
         corpo.size()},
        {"status_de_erro_e_resposta", "/erro", {}, Fim::Resposta, 500, "falhou", "/erro", 6},
        {"corpo_para_o_destino", "/ok",
         [&recebido](TPedidoHttp& p) {
             p.destino = [&recebido](const char* d, qint64 n) {
                 recebido.append(d, n);
                 return true;
             };
         },
         Fim::Resposta, 200, "", "/ok", corpo.size()},
        {"no_limite", "/ok", [&](TPedidoHttp& p) { p.tamanhoMaximo = corpo.size(); }, Fim::Resposta, 200, corpo, "/ok",
         corpo.size()},
        {"alem_do_limite", "/ok", [&](TPedidoHttp& p) { p.tamanhoMaximo = corpo.size() - 1; }, Fim::Falha, 0, "", "", 0},
        {"corpo_menor_que_o_anunciado", "/cortado", {}, Fim::Falha, 0, "", "", 0},
        {"destino_recusa", "/ok",
         [](TPedidoHttp& p) { p.destino = [](const char*, qint64) { return false; }; }, Fim::Falha, 0, "", "", 0},
        {"cancelada_antes_de_comecar", "/ok",
         [](TPedidoHttp& p) { p.progresso = [](qint64, qint64) { return false; }; }, Fim::Cancelada, 0, "", "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recebido.clear();
        const auto antes = servidor.pedidos().size();
        TPedidoHttp pedido;
        pedido.url = QString::fromUtf8(servidor.url(c.caminho));
        pedido.tempoTotalMs = 20000;
        if (c.ajusta) c.ajusta(pedido);
        try {
            const TRespostaHttp r = RequisicaoHttp(pedido);
            ASSERT_EQ(c.fim, Fim::Resposta);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.corpo, c.corpo);
            EXPECT_EQ(r.urlFinal, QString::fromUtf8(servidor.url(c.caminhoFinal)));
            EXPECT_EQ(r.tamanhoAnunciado, c.anunciado);
            EXPECT_FALSE(r.tlsVerificado);  // plain HTTP
            if (pedido.destino) {
                EXPECT_EQ(recebido, corpo);
            }
        } catch (const EBaixaCancelada&) {
            EXPECT_EQ(c.fim, Fim::Cancelada);
        } catch (const EBaixaHttp& e) {
            EXPECT_EQ(c.fim, Fim::Falha) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(pedido.url)) << e.Message().toStdString();
        }
        // A request cancelled before its start never reaches the server.
        if (c.fim == Fim::Cancelada) {
            EXPECT_EQ(servidor.pedidos().size(), antes);
        } else {
            EXPECT_GT(servidor.pedidos().size(), antes);
        }
    }
}

// Every request carries the program's user agent beside its own headers,
// with the method it asked for.
TEST(ClienteHttp, CabecalhosEMetodo) {
    ServidorHttpTeste servidor;
    servidor.define("/a", {200, "x"});
    TPedidoHttp pedido;
    pedido.url = QString::fromUtf8(servidor.url("/a"));
    pedido.cabecalhos = {{"Cache-Control", "no-cache"}, {"Authorization", "Basic dTpw"}};
    for (const bool cabecalho : {false, true}) {
        pedido.somenteCabecalho = cabecalho;
        RequisicaoHttp(pedido);
        const PedidoRecebido p = servidor.pedidos().last();
        EXPECT_EQ(p.metodo, cabecalho ? "HEAD" : "GET");
        EXPECT_EQ(p.cabecalhos.value("user-agent"), "Mozilla/5.0 (compatible; Test)");
        EXPECT_EQ(p.cabecalhos.value("cache-control"), "no-cache");
        EXPECT_EQ(p.cabecalhos.value("authorization"), "Basic dTpw");
    }
}
