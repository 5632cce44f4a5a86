// The program's one HTTP client against a real server on loopback: what a
// request gets back (status, announced length, body or its destination),
// where it stops (a cut body, a body past the limit, a destination that
// refuses, a cancel before the start) and the rules every request keeps
// (https never left, at most 10 redirects, a silent server given up).
#include "servicos/baixahttp.h"
#include "apoio/espera.h"
#include "apoio/frentetls.h"
#include "apoio/servidorhttpteste.h"
#include "plataforma/tarefafundo.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <curl/curl.h>

#include <functional>
#include <optional>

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

// A request that starts on https never leaves it: an https server's redirect
// to an http address ends the request in an error, and the http server is
// never asked. Its certificate is trusted, so a redirect to https goes
// through (only the scheme stops the other), and a request that starts on
// http may go up to https.
TEST(ClienteHttp, HttpsNuncaDesceParaHttp) {
    ServidorHttpTeste claro;
    claro.define("/alvo", {200, "em claro"});
    ServidorHttpTeste atras({{"/desce", ServidorHttpTeste::Redireciona(claro.url("/alvo"))},
                             {"/segue", ServidorHttpTeste::Redireciona("/ok")},
                             {"/ok", ServidorHttpTeste::Ok("seguro")}});
    FrenteTls tls(atras.porta());
    ServidorHttpTeste sobe({{"/sobe", ServidorHttpTeste::Redireciona(tls.url("/ok"))}});
    const QByteArray maiusculo = "HTTPS://127.0.0.1:" + QByteArray::number(tls.porta()) + "/desce";
    const struct {
        const char* nome;
        QByteArray url;
        bool chega;           // ends at https /ok
        bool tlsVerificado;   // every hop was https
    } casos[] = {
        {"https_para_https", tls.url("/segue"), true, true},
        {"https_para_http", tls.url("/desce"), false, false},
        {"https_maiusculo_para_http", maiusculo, false, false},
        {"http_para_https", sobe.url("/sobe"), true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPedidoHttp pedido;
        pedido.url = QString::fromUtf8(c.url);
        pedido.arquivoCA = tls.certificado();
        pedido.tempoTotalMs = 20000;
        const auto claroAntes = claro.pedidos().size();
        try {
            const TRespostaHttp r = RequisicaoHttp(pedido);
            EXPECT_TRUE(c.chega) << "seguiu para " << r.urlFinal.toStdString();
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.corpo.toStdString(), "seguro");
            EXPECT_EQ(r.urlFinal.toStdString(), tls.url("/ok").toStdString());
            EXPECT_EQ(r.tlsVerificado, c.tlsVerificado);
        } catch (const EBaixaHttp& e) {
            EXPECT_FALSE(c.chega) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(pedido.url)) << e.Message().toStdString();
            // The https server was reached and answered with the redirect.
            ASSERT_FALSE(atras.pedidos().isEmpty());
            EXPECT_EQ(atras.pedidos().last().caminho.toStdString(), "/desce");
        }
        EXPECT_EQ(claro.pedidos().size(), claroAntes);
    }
}

// At most 10 redirects are followed: a chain of 10 arrives; at the 11th
// redirect, of a chain or of a server that redirects forever, the request
// ends in an error without a 12th request.
TEST(ClienteHttp, NoMaximoDezRedirecionamentos) {
    QMap<QByteArray, QByteArray> respostas{{"/sempre", ServidorHttpTeste::Redireciona("/sempre")}};
    for (const int n : {10, 11}) {
        const QByteArray base = "/cadeia" + QByteArray::number(n) + "/";
        for (int i = 0; i < n; ++i)
            respostas[base + QByteArray::number(i)] = ServidorHttpTeste::Redireciona(base + QByteArray::number(i + 1));
        respostas[base + QByteArray::number(n)] = ServidorHttpTeste::Ok("fim");
    }
    ServidorHttpTeste servidor(respostas);
    const struct {
        const char* nome;
        QByteArray caminho;
        QByteArray caminhoFinal;  // empty: the request fails
    } casos[] = {
        {"dez", "/cadeia10/0", "/cadeia10/10"},
        {"onze", "/cadeia11/0", ""},
        {"sem_fim", "/sempre", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto antes = servidor.pedidos().size();
        TPedidoHttp pedido;
        pedido.url = QString::fromUtf8(servidor.url(c.caminho));
        pedido.tempoTotalMs = 5000;
        try {
            const TRespostaHttp r = RequisicaoHttp(pedido);
            EXPECT_FALSE(c.caminhoFinal.isEmpty()) << "seguiu até " << r.urlFinal.toStdString();
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.corpo.toStdString(), "fim");
            EXPECT_EQ(r.urlFinal.toStdString(), servidor.url(c.caminhoFinal).toStdString());
        } catch (const EBaixaHttp& e) {
            EXPECT_TRUE(c.caminhoFinal.isEmpty()) << e.Message().toStdString();
            EXPECT_EQ(e.Codigo(), CURLE_TOO_MANY_REDIRECTS) << e.Message().toStdString();
        }
        // The first request and the 10 redirects followed.
        EXPECT_EQ(servidor.pedidos().size() - antes, 11);
    }
}

// A server that sends the headers and then stays silent: the request, run as
// a window's background task like the windows run it, ends with the time-out
// once nothing has come for the stall limit, the task ends, and the
// connection is let go.
TEST(ClienteHttp, ServidorMudoAposCabecalhoEncerraNoLimite) {
    ServidorHttpTeste servidor;
    RespostaTeste mudo(200, QByteArray(100000, 'x'));
    mudo.mudoAposCabecalho = true;
    servidor.define("/mudo", mudo);
    TPedidoHttp pedido;
    pedido.url = QString::fromUtf8(servidor.url("/mudo"));
    pedido.tempoSemDadosS = 2;

    std::optional<TResultadoTarefa<TRespostaHttp>> resultado;
    TTarefaFundo tarefa;
    QSignalSpy terminada(&tarefa, &TTarefaFundo::Terminada);
    QElapsedTimer relogio;
    relogio.start();
    tarefa.Inicia(
        [pedido](TAndamentoTarefa& andamento) mutable {
            pedido.progresso = ProgressoDaTarefa(andamento);
            return RequisicaoHttp(pedido);
        },
        [&resultado](TResultadoTarefa<TRespostaHttp>&& r) { resultado = std::move(r); });
    // The limit and a margin; past it the task is dropped (and so cancelled).
    ASSERT_TRUE(terminada.wait(pedido.tempoSemDadosS * 1000 + 10000)) << "a tarefa não terminou";
    EXPECT_GE(relogio.elapsed(), pedido.tempoSemDadosS * 1000 - 500);
    EXPECT_FALSE(tarefa.Rodando());
    ASSERT_TRUE(resultado.has_value());
    try {
        std::move(*resultado).Valor();
        ADD_FAILURE() << "respondeu";
    } catch (const EBaixaCancelada& e) {
        ADD_FAILURE() << e.Message().toStdString();
    } catch (const EBaixaHttp& e) {
        EXPECT_EQ(e.Codigo(), CURLE_OPERATION_TIMEDOUT) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(pedido.url)) << e.Message().toStdString();
    }
    ASSERT_EQ(servidor.pedidos().size(), 1);
    EXPECT_TRUE(Espera([&] { return servidor.abandonados() == 1; })) << "a conexão não foi largada";
}
