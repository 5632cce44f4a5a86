// Card-to-answer benchmark. A database with 100,000 tabs; the program's main
// window with its data modules on that database and its controller link
// connected to the controller simulator on loopback, all in this process.
// The simulator presents N cards one at a time (free tabs, tabs in use,
// unknown codes) and times each from its write to the answer frame arriving.
// The same lookups then run through a lean responder (same frames) in raw
// libpq twice on the same database: once sending the ORM's statement text
// with the code written into it (the server parses and plans it on every
// card), and once with that SELECT prepared once and the code bound, as the
// program itself now runs it. The prepared one is the reference of the goals
// (program / prepared median <= 1.5, p99 <= 2, program p99 < 1 ms); the other
// shows what writing the value into the text would cost.
// The bare lookups are timed without sockets too.
//
// The controller simulator runs on a thread of its own, so that the cards
// keep coming whatever the window's thread does. The program is measured
// twice: with the window idle, and with the window busy (its thread opens
// the list of 100,000 cities and lays out a report of 10,000 rows, over and
// over) while the same cards come. Goals of the busy run: p99 at most twice
// the idle p99, no card over 50 ms, none unanswered.
//
//   catraca_bench [cartoes]      (default 5000; PAVIK_PG_* select the server)
#include "DecisaoAcesso.h"
#include "UPrincipal.h"
#include "bancomesas.h"
#include "catraca/requisicao.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "plataforma/datahora.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidade/uListaCidade.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/layout.h"
#include "simuladorcatraca.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <random>

using namespace bancomesas;

namespace {

constexpr int Mesas = 100000;
constexpr int Cidades = 100000;
constexpr int LinhasRelatorio = 10000;

struct Cartao {
    QString codigo;  // as the controller sends it
    bool livre = false;
};

// 40 % free tabs, 40 % tabs in use (OCUPADA / FECHANDO), 20 % unknown codes;
// one card in ten comes with leading zeros, as some readers send them.
std::vector<Cartao> SorteiaCartoes(int n) {
    std::mt19937 sorteio(20240601);
    std::uniform_int_distribution<int> mesa(0, Mesas / 10 - 1);
    std::vector<Cartao> r;
    r.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const unsigned tipo = sorteio() % 10;
        Cartao c;
        int numero = 0;
        if (tipo < 4) {
            numero = mesa(sorteio) * 10 + static_cast<int>(sorteio() % 5);  // i % 10 < 5
            c.livre = true;
        } else if (tipo < 8) {
            numero = mesa(sorteio) * 10 + 5 + static_cast<int>(sorteio() % 5);
        } else {
            numero = Mesas + 1 + static_cast<int>(sorteio() % 900000);
        }
        if (numero == 0) numero = 10;  // no tab 0
        c.codigo = QString::number(numero);
        if (k % 10 == 9) c.codigo.prepend(QStringLiteral("000"));
        r.push_back(c);
    }
    return r;
}

// The statement text the ORM sends for one code: its SELECT with the code as
// a quoted literal where $1 stands.
QByteArray TextoComCodigo(const QByteArray& select, const QByteArray& codigo) {
    QByteArray texto = select;
    return texto.replace("$1", "'" + codigo + "'");
}

// The minimum any implementation needs: cut the frame, read the code, run the
// lookup (the ORM's text with the code in it, or the prepared statement),
// answer with one write.
class RespondedorBruto : public QObject {
public:
    RespondedorBruto(PGconn* c, const QByteArray& select, bool preparado, QObject* parent = nullptr)
        : QObject(parent), FConn(c), FSelect(select), FPreparado(preparado) {
        connect(&FSocket, &QTcpSocket::readyRead, this, [this] { Le(); });
        // Same socket settings as the program's link: no send delay.
        connect(&FSocket, &QTcpSocket::connected, this,
                [this] { FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    }
    QTcpSocket& Socket() { return FSocket; }

private:
    void Le() {
        for (const ItemRecebido& item : FDecodificador.Alimenta(FSocket.readAll())) {
            if (item.tipo != ItemRecebido::Tipo::Texto || !EhRequisicaoAcesso(item.texto)) continue;
            const QByteArray codigo = RemoveZerosEsquerda(ObterCodigoAcesso(item.texto)).left(10).toUtf8();
            PGresult* r = nullptr;
            if (FPreparado) {
                const char* valores[1] = {codigo.constData()};
                r = PQexecPrepared(FConn, "busca_mesa", 1, valores, nullptr, nullptr, 0);
            } else {
                r = PQexec(FConn, TextoComCodigo(FSelect, codigo).constData());
            }
            bool livre = false;
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
                const int cCod = PQfnumber(r, "codmesa");
                const int cStatus = PQfnumber(r, "status");
                livre = std::atoi(PQgetvalue(r, 0, cCod)) > 0 && qstrcmp(PQgetvalue(r, 0, cStatus), "LIVRE") == 0;
            }
            PQclear(r);
            FSocket.write(stringToBytes(livre ? catraca::TextoAcessoLiberado : catraca::TextoAcessoNegado));
            FSocket.flush();
        }
    }

    PGconn* FConn;
    QByteArray FSelect;
    bool FPreparado;
    QTcpSocket FSocket;
    DecodificadorQuadros FDecodificador;
};

struct Medida {
    std::vector<double> us;  // card-to-answer, microseconds
    int erradas = 0;         // answer not the expected one
    int perdidas = 0;        // no answer within the time
    double cpuUs = 0;        // this process's CPU time per card
};

double CpuUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A pause after each answer, as between two people at the turnstile: it
// also lets the busy window's work run many times over one stream.
constexpr unsigned long PausaEntreCartoesUs = 1000;

// Presents the cards one at a time; `aquecimento` first ones are not counted.
Medida Apresenta(SimuladorCatraca& sim, const std::vector<Cartao>& cartoes, int aquecimento) {
    Medida m;
    m.us.reserve(cartoes.size());
    const double cpu0 = CpuUs();
    for (size_t k = 0; k < cartoes.size(); ++k) {
        sim.LimpaRecebidos();
        const qint64 t0 = sim.AgoraNs();
        sim.EnviaRequisicao(cartoes[k].codigo);
        if (!sim.AguardaRecebidos(1, 5000)) {
            ++m.perdidas;
            continue;
        }
        const qint64 t1 = sim.InstantesNs().front();
        const QString& esperada = cartoes[k].livre ? catraca::TextoAcessoLiberado : catraca::TextoAcessoNegado;
        if (sim.Recebidos().front() != esperada) ++m.erradas;
        if (static_cast<int>(k) >= aquecimento) m.us.push_back(static_cast<double>(t1 - t0) / 1e3);
        QThread::usleep(PausaEntreCartoesUs);
    }
    m.cpuUs = (CpuUs() - cpu0) / static_cast<double>(cartoes.size());
    return m;
}

// The statement the ORM sends for a lookup, with the code as $1.
QByteArray SelectDoOrm() {
    const QString marca = QStringLiteral("MARCA7Q");
    TclDAO<TMesa> dao(DM1->GetConn(), true);
    dao.AddWhere(QStringLiteral("nome"), marca, twIgual);
    QString sql = dao.Query().SQL();
    sql.replace(QLatin1Char('\'') + marca + QLatin1Char('\''), QStringLiteral("$1"));
    return sql.toUtf8();
}

void Imprime(const char* nome, const Medida& m) {
    std::printf("%-46s mediana %8.1f us   p99 %8.1f us   CPU deste processo %6.1f us/cartão"
                "   (%zu cartões, %d errados, %d sem resposta)\n",
                nome, Quantil(m.us, 0.5), Quantil(m.us, 0.99), m.cpuUs, m.us.size(), m.erradas, m.perdidas);
}

// The controller: the simulator on a thread of its own. Each round waits
// for the link (the program's or a lean responder's) to be connected,
// presents the cards and hands the measure back.
class Controlador : public QThread {
public:
    explicit Controlador(const std::vector<Cartao>& cartoes, int aquecimento)
        : FCartoes(cartoes), FAquecimento(aquecimento) {}

    quint16 Inicia() {
        start();
        std::unique_lock l(FMutex);
        FCond.wait(l, [this] { return FPronto; });
        return FPorta;
    }
    // Starts a round: waits for the old link to be gone (`semConexao`), or
    // for a link and then presents the cards.
    void Rodada(bool semConexao) {
        std::lock_guard l(FMutex);
        FPedido = semConexao ? 2 : 1;
        FFeita = false;
        FCond.notify_all();
    }
    bool Feita(Medida& m, bool& ok) {
        std::lock_guard l(FMutex);
        if (!FFeita) return false;
        m = FMedida;
        ok = FOk;
        return true;
    }
    void Termina() {
        {
            std::lock_guard l(FMutex);
            FPedido = 3;
            FCond.notify_all();
        }
        wait();
    }

protected:
    void run() override {
        SimuladorCatraca sim;
        const bool escutou = sim.Escuta();
        if (!escutou) std::fprintf(stderr, "simulador não escutou: %s\n", qPrintable(sim.ErroEscuta()));
        {
            std::lock_guard l(FMutex);
            FPorta = escutou ? sim.Porta() : 0;
            FPronto = true;
            FCond.notify_all();
        }
        for (;;) {
            int pedido = 0;
            {
                std::unique_lock l(FMutex);
                // The simulator's own events go on while it waits for work.
                while (FPedido == 0) {
                    l.unlock();
                    sim.Aguarda([] { return false; }, 2);
                    l.lock();
                }
                pedido = std::exchange(FPedido, 0);
            }
            if (pedido == 3) return;
            Medida m;
            bool ok = true;
            if (pedido == 2) {
                ok = sim.Aguarda([&] { return !sim.Conectado(); }, 5000);
            } else {
                ok = sim.AguardaConexao(10000);
                if (ok) m = Apresenta(sim, FCartoes, FAquecimento);
            }
            {
                std::lock_guard l(FMutex);
                FMedida = m;
                FOk = ok;
                FFeita = true;
            }
            // Wakes the window's thread, which waits for events.
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        }
    }

private:
    const std::vector<Cartao>& FCartoes;
    const int FAquecimento;
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FPronto = false;
    quint16 FPorta = 0;
    int FPedido = 0;
    bool FFeita = false;
    bool FOk = false;
    Medida FMedida;
};

// Runs one round while the window's thread does `trabalho` over and over
// (or just its event loop, without one). False when the round failed.
bool Rodada(Controlador& c, bool semConexao, Medida& m, const std::function<void()>& trabalho = {},
            int* trabalhos = nullptr) {
    c.Rodada(semConexao);
    bool ok = false;
    while (!c.Feita(m, ok)) {
        if (trabalho && !semConexao) {
            trabalho();
            if (trabalhos) ++*trabalhos;
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
    }
    return ok;
}

// The migrations' tables, the employee of the forms and 100,000 cities, for
// the city list the busy window opens.
bool PreparaCidades(PGconn* c) {
    QFile migrada(PastaFonte() + "/db/base_migrada.sql");
    if (!migrada.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& linha : migrada.readAll().split('\n')) {
        if (!linha.startsWith("\\ir ") || linha.contains("base.sql")) continue;
        QFile f(PastaFonte() + "/db/" + QString::fromUtf8(linha.mid(4).trimmed()));
        if (!f.open(QIODevice::ReadOnly) || !Executa(c, f.readAll())) return false;
    }
    const QByteArray n = QByteArray::number(Cidades);
    return Executa(c, "INSERT INTO funcionario (nome, usuario, senha) VALUES ('BENCH', 'bench', 'bench');\n"
                      "INSERT INTO cidade (nomecidade, uf, codigomunicipio)"
                      " SELECT 'Cidade ' || substr(md5(g::text), 1, 12), 'PR', 1000000 + g"
                      " FROM generate_series(1, " + n + ") g;\nANALYZE cidade;");
}

// The window's busy work: the city list opened (to its first paint) and
// closed, then a report of 10,000 rows laid out.
void TrabalhoDaJanela() {
    {
        auto* form = new TFListaCidade;
        form->show();
        QCoreApplication::processEvents();
        form->grab();
        form->close();
        delete form;
    }
    std::vector<std::vector<QVariant>> dados;
    dados.reserve(LinhasRelatorio);
    for (int i = 1; i <= LinhasRelatorio; ++i)
        dados.push_back({i, QStringLiteral("Cidade de demonstração %1").arg(i), QStringLiteral("PR"), 4100000 + i});
    TModeloLayout m;
    m.titulo = QStringLiteral("Cidades");
    for (const char* campo : {"codcidade", "nomecidade", "uf", "codigomunicipio"}) {
        TColunaLayout c;
        c.titulo = c.campo = QString::fromLatin1(campo);
        c.largura = 120;
        m.colunas.push_back(c);
    }
    TLinhasMemoria fonte({"codcidade", "nomecidade", "uf", "codigomunicipio"}, std::move(dados));
    const TDocumentoRelatorio doc = DispoeRelatorio(m, fonte);
    (void)doc;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FixaFusoHorarioDoSistema();  // as the program's main does
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    const int aquecimento = std::min(200, n / 10);
    const QString banco = QStringLiteral("bench_catraca_%1").arg(QCoreApplication::applicationPid());

    QElapsedTimer relogio;
    relogio.start();
    if (!CriaBanco(banco, Mesas)) return 1;
    std::printf("banco com %d mesas criado em %.1f s\n", Mesas, static_cast<double>(relogio.elapsed()) / 1e3);

    const std::vector<Cartao> cartoes = SorteiaCartoes(n + aquecimento);
    Controlador controlador(cartoes, aquecimento);
    const quint16 portaSimulador = controlador.Inicia();
    if (!portaSimulador) return 1;
    PGconn* bruta = Conecta(banco);
    if (!bruta) return 1;
    if (!PreparaCidades(bruta)) return 1;
    // Fresh rows are marked on their first reading; done here, the first run
    // (the program's) does not pay for it alone.
    if (!Executa(bruta, "VACUUM")) return 1;
    // The rows just written reach the disk now, not during the first run.
    if (!Executa(bruta, "CHECKPOINT")) return 1;
    // The controller's address: the simulator. configuracao2 normally comes
    // with the schema migrations; the window reads only these columns.
    if (!Executa(bruta, "CREATE TABLE IF NOT EXISTS configuracao2 (codconfiguracao serial PRIMARY KEY);\n"
                        "ALTER TABLE configuracao2 ADD COLUMN IF NOT EXISTS torvex_ip varchar(15);\n"
                        "ALTER TABLE configuracao2 ADD COLUMN IF NOT EXISTS torvex_porta integer DEFAULT 0;\n"
                        "DELETE FROM configuracao2;\n"
                        "INSERT INTO configuracao2 (torvex_ip, torvex_porta) VALUES ('127.0.0.1', " +
                            QByteArray::number(portaSimulador) + ");"))
        return 1;

    // The program's data modules and main window, connected like the login does.
    DM1 = new TDM1;
    DMConexao = new TDMConexao;
    TConexao* conexao = DMConexao->DBPostgres;
    conexao->SetServer(QString::fromUtf8(Variavel("PAVIK_PG_HOST", "127.0.0.1")));
    conexao->SetPort(Variavel("PAVIK_PG_PORTA", "5432").toInt());
    conexao->SetUsername(QString::fromUtf8(Variavel("PAVIK_PG_USUARIO", "postgres")));
    conexao->SetPassword(QString::fromUtf8(Variavel("PAVIK_PG_SENHA", "")));
    conexao->SetDatabase(banco);
    conexao->Connect();
    DMConexao->QFuncionarioLogado->ParamByName("usuario").SetAsString("bench");
    DMConexao->QFuncionarioLogado->ParamByName("senha").SetAsString("bench");
    DMConexao->QFuncionarioLogado->Open();
    cFuncoesModuloCidade::CriarDM();

    auto* janela = new TFPrincipal;
    janela->tmConectar->stop();
    janela->FormShow();
    janela->Conectar();

    const QByteArray select = SelectDoOrm();
    std::printf("SELECT do ORM: %s\n", select.constData());
    {
        PGresult* r = PQprepare(bruta, "busca_mesa", select.constData(), 1, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "prepare: %s", PQresultErrorMessage(r));
        PQclear(r);
        if (!ok) return 1;
    }

    // 1. The program: link, frame handling, status log, ORM lookup, answer;
    // the window idle, then busy.
    Medida programa, ocupada, nada;
    int trabalhos = 0;
    if (!Rodada(controlador, false, programa)) {
        std::fprintf(stderr, "o programa não conectou ao simulador\n");
        return 1;
    }
    if (!Rodada(controlador, false, ocupada, TrabalhoDaJanela, &trabalhos)) return 1;
    delete janela;  // closes the program's link before the lean one connects
    if (!Rodada(controlador, true, nada)) return 1;

    // 2. The lean responders on the same simulator and database: the same
    // statement text first, then the prepared statement.
    auto enxuto = [&](bool preparado, Medida& m) {
        RespondedorBruto respondedor(bruta, select, preparado);
        respondedor.Socket().connectToHost(QHostAddress::LocalHost, portaSimulador);
        if (!Rodada(controlador, false, m)) {
            std::fprintf(stderr, "o respondedor libpq não conectou ao simulador\n");
            return false;
        }
        respondedor.Socket().abort();
        // The simulator sees the link drop before the next one connects.
        Medida vazia;
        return Rodada(controlador, true, vazia);
    };
    Medida libpqTexto, libpq;
    if (!enxuto(false, libpqTexto) || !enxuto(true, libpq)) return 1;

    // 3. The lookups alone, no sockets, each kind in a run of its own: the
    // window's decision; libpq sending the same text with the code spliced in
    // (parsed and planned on every lookup, as the ORM's text is); libpq with
    // the statement prepared once.
    std::vector<double> soOrm, soTexto, soPrep;
    {
        QElapsedTimer t;
        for (const Cartao& c : cartoes) {
            const QByteArray texto = TextoComCodigo(select, RemoveZerosEsquerda(c.codigo).toUtf8());
            t.restart();
            PQclear(PQexec(bruta, texto.constData()));
            soTexto.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
        for (const Cartao& c : cartoes) {
            const QString codigo = RemoveZerosEsquerda(c.codigo);
            t.restart();
            MesaLivreNa(*DM1->GetConn(), codigo);
            soOrm.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
        for (const Cartao& c : cartoes) {
            const QByteArray b = RemoveZerosEsquerda(c.codigo).toUtf8();
            const char* valores[1] = {b.constData()};
            t.restart();
            PQclear(PQexecPrepared(bruta, "busca_mesa", 1, valores, nullptr, nullptr, 0));
            soPrep.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3);
        }
    }

    controlador.Termina();
    PQfinish(bruta);
    delete DMConexao;
    delete DM1;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ApagaBanco(banco);

    const double medProg = Quantil(programa.us, 0.5), p99Prog = Quantil(programa.us, 0.99);
    auto razao = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\ncartão até resposta, %d mesas, %d cartões (+%d de aquecimento):\n", Mesas, n, aquecimento);
    Imprime("programa (janela, link, ORM):", programa);
    Imprime("libpq, mesmo texto do ORM (mesmo quadro):", libpqTexto);
    Imprime("libpq preparado (mesmo SELECT, mesmo quadro):", libpq);
    const double medPrep = Quantil(libpq.us, 0.5), p99Prep = Quantil(libpq.us, 0.99);
    std::printf("razão programa / libpq preparado, mediana:   %6.2f   (meta <= 1.5)\n", razao(medProg, medPrep));
    std::printf("razão programa / libpq preparado, p99:       %6.2f   (meta <= 2)\n", razao(p99Prog, p99Prep));
    std::printf("p99 do programa:                             %6.3f ms (meta < 1 ms)\n", p99Prog / 1e3);
    std::printf("razão programa / libpq mesmo texto, mediana: %6.2f   (informativa: o texto com o código escrito\n"
                "                                                      é planejado pelo servidor a cada cartão)\n",
                razao(medProg, Quantil(libpqTexto.us, 0.5)));
    std::printf("razão programa / libpq mesmo texto, p99:     %6.2f\n", razao(p99Prog, Quantil(libpqTexto.us, 0.99)));
    const bool metas = razao(medProg, medPrep) <= 1.5 && razao(p99Prog, p99Prep) <= 2 && p99Prog < 1000;
    std::printf("metas: %s\n", metas ? "atingidas" : "NÃO atingidas");
    const double p99Ocup = Quantil(ocupada.us, 0.99), maxOcup = Quantil(ocupada.us, 1.0);
    std::printf("\njanela ocupada (%d vezes: lista de %d cidades aberta e relatório de %d linhas dispostas):\n",
                trabalhos, Cidades, LinhasRelatorio);
    std::printf("  ociosa:  mediana %8.1f us   p99 %8.1f us   máximo %8.1f us\n", medProg, p99Prog,
                Quantil(programa.us, 1.0));
    std::printf("  ocupada: mediana %8.1f us   p99 %8.1f us   máximo %8.1f us   (%d errados, %d sem resposta)\n",
                Quantil(ocupada.us, 0.5), p99Ocup, maxOcup, ocupada.erradas, ocupada.perdidas);
    std::printf("razão ocupada / ociosa, p99:                 %6.2f   (meta <= 2)\n", razao(p99Ocup, p99Prog));
    std::printf("máximo com a janela ocupada:                 %6.2f ms (meta < 50 ms)\n", maxOcup / 1e3);
    const bool metasOcupada = razao(p99Ocup, p99Prog) <= 2 && maxOcup < 50000 && ocupada.perdidas == 0 &&
                              ocupada.erradas == 0 && razao(medProg, medPrep) <= 1.5;
    std::printf("metas da janela ocupada: %s\n", metasOcupada ? "atingidas" : "NÃO atingidas");
    std::printf("\nsó a consulta, sem sockets (mediana / p99):\n");
    std::printf("  MesaLivreNa (TclDAO<TMesa>):               %8.1f / %8.1f us\n", Quantil(soOrm, 0.5),
                Quantil(soOrm, 0.99));
    std::printf("  libpq PQexec, código no texto:             %8.1f / %8.1f us\n", Quantil(soTexto, 0.5),
                Quantil(soTexto, 0.99));
    std::printf("  libpq PQexecPrepared:                      %8.1f / %8.1f us\n", Quantil(soPrep, 0.5),
                Quantil(soPrep, 0.99));
    return programa.erradas + programa.perdidas + ocupada.erradas + ocupada.perdidas + libpqTexto.erradas + libpqTexto.perdidas + libpq.erradas +
                       libpq.perdidas >
                   0
               ? 2
               : 0;
}
