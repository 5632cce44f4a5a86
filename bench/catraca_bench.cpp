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
//   catraca_bench [cartoes]      (default 5000; PAVIK_PG_* select the server)
#include "UPrincipal.h"
#include "bancomesas.h"
#include "catraca/requisicao.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "plataforma/datahora.h"
#include "simuladorcatraca.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

using namespace bancomesas;

namespace {

constexpr int Mesas = 100000;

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

    SimuladorCatraca sim;
    if (!sim.Escuta()) {
        std::fprintf(stderr, "simulador não escutou: %s\n", qPrintable(sim.ErroEscuta()));
        return 1;
    }
    PGconn* bruta = Conecta(banco);
    if (!bruta) return 1;
    // Fresh rows are marked on their first reading; done here, the first run
    // (the program's) does not pay for it alone.
    if (!Executa(bruta, "VACUUM")) return 1;
    // The controller's address: the simulator. configuracao2 normally comes
    // with the schema migrations; the window reads only these columns.
    if (!Executa(bruta, "CREATE TABLE IF NOT EXISTS configuracao2 (codconfiguracao serial PRIMARY KEY);\n"
                        "ALTER TABLE configuracao2 ADD COLUMN IF NOT EXISTS torvex_ip varchar(15);\n"
                        "ALTER TABLE configuracao2 ADD COLUMN IF NOT EXISTS torvex_porta integer DEFAULT 0;\n"
                        "DELETE FROM configuracao2;\n"
                        "INSERT INTO configuracao2 (torvex_ip, torvex_porta) VALUES ('127.0.0.1', " +
                            QByteArray::number(sim.Porta()) + ");"))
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

    auto* janela = new TFPrincipal;
    janela->tmConectar->stop();
    janela->FormShow();
    janela->Conectar();
    if (!sim.AguardaConexao(10000) || !sim.Aguarda([&] { return janela->LinkConectado(); }, 10000)) {
        std::fprintf(stderr, "o programa não conectou ao simulador\n");
        return 1;
    }

    const std::vector<Cartao> cartoes = SorteiaCartoes(n + aquecimento);
    const QByteArray select = SelectDoOrm();
    std::printf("SELECT do ORM: %s\n", select.constData());
    {
        PGresult* r = PQprepare(bruta, "busca_mesa", select.constData(), 1, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "prepare: %s", PQresultErrorMessage(r));
        PQclear(r);
        if (!ok) return 1;
    }

    // 1. The program: link, frame handling, status log, ORM lookup, answer.
    const Medida programa = Apresenta(sim, cartoes, aquecimento);
    delete janela;  // closes the program's link before the lean one connects

    // 2. The lean responders on the same simulator and database: the same
    // statement text first, then the prepared statement.
    auto enxuto = [&](bool preparado, Medida& m) {
        RespondedorBruto respondedor(bruta, select, preparado);
        respondedor.Socket().connectToHost(QHostAddress::LocalHost, sim.Porta());
        if (!sim.AguardaConexao(10000) ||
            !sim.Aguarda([&] { return respondedor.Socket().state() == QAbstractSocket::ConnectedState; }, 10000)) {
            std::fprintf(stderr, "o respondedor libpq não conectou ao simulador\n");
            return false;
        }
        m = Apresenta(sim, cartoes, aquecimento);
        respondedor.Socket().abort();
        // The simulator sees the link drop before the next one connects.
        sim.Aguarda([&] { return !sim.Conectado(); }, 5000);
        return true;
    };
    Medida libpqTexto, libpq;
    if (!enxuto(false, libpqTexto) || !enxuto(true, libpq)) return 1;

    // 3. The lookups alone, no sockets, each kind in a run of its own: the
    // window's decision; libpq sending the same text with the code spliced in
    // (parsed and planned on every lookup, as the ORM's text is); libpq with
    // the statement prepared once.
    std::vector<double> soOrm, soTexto, soPrep;
    {
        TFPrincipal decisao;
        decisao.tmConectar->stop();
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
            decisao.MesaLivre(codigo);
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
    std::printf("\nsó a consulta, sem sockets (mediana / p99):\n");
    std::printf("  TFPrincipal::MesaLivre (TclDAO<TMesa>):    %8.1f / %8.1f us\n", Quantil(soOrm, 0.5),
                Quantil(soOrm, 0.99));
    std::printf("  libpq PQexec, código no texto:             %8.1f / %8.1f us\n", Quantil(soTexto, 0.5),
                Quantil(soTexto, 0.99));
    std::printf("  libpq PQexecPrepared:                      %8.1f / %8.1f us\n", Quantil(soPrep, 0.5),
                Quantil(soPrep, 0.99));
    return programa.erradas + programa.perdidas + libpqTexto.erradas + libpqTexto.perdidas + libpq.erradas +
                       libpq.perdidas >
                   0
               ? 2
               : 0;
}
