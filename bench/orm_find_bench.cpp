// Mapper throughput: TclDAO<TMesa>::Find loading every one of 10,000 tabs
// (with the four joined tables) into entities, next to raw libpq running the
// same SELECT and reading the same rows into plain structs.
//
//   orm_find_bench [repeticoes]   (default 5; PAVIK_PG_* select the server)
#include "bancomesas.h"
#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "plataforma/conexao.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <string>

using namespace bancomesas;

namespace {

// Number of tabs passed to CriaBanco, and so the row count both readers should see.
constexpr int Mesas = 10000;

// One row of the raw reading; temDataUltimoItem keeps a NULL dataultimoitem apart from an empty
// one.
struct MesaPlana {
    int codmesa = 0;
    std::string nome, status, nomecliente;
    bool fecharmesa = false;
    int codpedido = 0, numpessoas = 0;
    std::string garcom;
    bool producaopendente = false;
    int codvendedor = 0;
    double valortotalgeral = 0, totalpago = 0;
    bool temDataUltimoItem = false;
    std::string dataultimoitem;
    std::string telefonecliente, nomecliente2;
    int qtdrodizio = 0;
};

// Runs the statement and reads every row; returns the row count or -1.
int LeBruto(PGconn* c, const QByteArray& sql, std::vector<MesaPlana>& saida) {
    PGresult* r = PQexec(c, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s", PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    // Columns are found by name, so the SELECT's column order does not matter; the position in
    // this array is the index used by the field assignments below.
    const char* nomes[] = {"codmesa",        "nome",      "status",          "nomecliente",  "fecharmesa",
                           "codpedido",      "numpessoas", "garcom",         "producaopendente",
                           "codvendedor",    "valortotalgeral", "totalpago", "dataultimoitem",
                           "telefonecliente", "nomecliente2", "qtdrodizio"};
    int col[16];
    // Any missing column ends the read with -1 before any row is converted.
    for (int i = 0; i < 16; ++i)
        if ((col[i] = PQfnumber(r, nomes[i])) < 0) {
            std::fprintf(stderr, "coluna %s ausente no resultado\n", nomes[i]);
            PQclear(r);
            return -1;
        }
    const int n = PQntuples(r);
    saida.clear();
    // Sizing first lets each row be filled in place.
    saida.resize(static_cast<size_t>(n));
    // The length comes from libpq rather than the terminator; a NULL comes back as an empty
    // string.
    auto texto = [&](int l, int i) { return std::string(PQgetvalue(r, l, col[i]), PQgetlength(r, l, col[i])); };
    // atoi and strtod give 0 for NULL or empty values, and logico reads the text form, where true
    // is 't'.
    auto inteiro = [&](int l, int i) { return std::atoi(PQgetvalue(r, l, col[i])); };
    auto real = [&](int l, int i) { return std::strtod(PQgetvalue(r, l, col[i]), nullptr); };
    auto logico = [&](int l, int i) { return PQgetvalue(r, l, col[i])[0] == 't'; };
    for (int l = 0; l < n; ++l) {
        MesaPlana& m = saida[static_cast<size_t>(l)];
        m.codmesa = inteiro(l, 0);
        m.nome = texto(l, 1);
        m.status = texto(l, 2);
        m.nomecliente = texto(l, 3);
        m.fecharmesa = logico(l, 4);
        m.codpedido = inteiro(l, 5);
        m.numpessoas = inteiro(l, 6);
        m.garcom = texto(l, 7);
        m.producaopendente = logico(l, 8);
        m.codvendedor = inteiro(l, 9);
        m.valortotalgeral = real(l, 10);
        m.totalpago = real(l, 11);
        // Only this column is checked for NULL; the others take the empty or zero value.
        m.temDataUltimoItem = !PQgetisnull(r, l, col[12]);
        if (m.temDataUltimoItem) m.dataultimoitem = texto(l, 12);
        m.telefonecliente = texto(l, 13);
        m.nomecliente2 = texto(l, 14);
        m.qtdrodizio = inteiro(l, 15);
    }
    PQclear(r);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A count below 1 or a non-numeric argument is raised to 1: "0" and "abc" both give 1.
    const int repeticoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString banco = QStringLiteral("bench_orm_find_%1").arg(QCoreApplication::applicationPid());
    if (!CriaBanco(banco, Mesas)) return 1;

    TConexao conexao;
    conexao.SetServer(QString::fromUtf8(Variavel("PAVIK_PG_HOST", "127.0.0.1")));
    conexao.SetPort(Variavel("PAVIK_PG_PORTA", "5432").toInt());
    conexao.SetUsername(QString::fromUtf8(Variavel("PAVIK_PG_USUARIO", "postgres")));
    conexao.SetPassword(QString::fromUtf8(Variavel("PAVIK_PG_SENHA", "")));
    conexao.SetDatabase(banco);
    conexao.Connect();
    // A null handle ends the run with status 1.
    PGconn* bruta = Conecta(banco);
    if (!bruta) return 1;

    QString select;
    // The mapper generates the SELECT for TMesa, so libpq runs exactly the same statement text.
    TclSQL<TMesa>(true).Select(select);
    const QByteArray sql = select.toUtf8();

    std::vector<double> orm, libpq;  // rows per second
    int linhasOrm = 0, linhasLibpq = 0;
    bool conferem = true;
    QElapsedTimer t;
    // One untimed round of each, then alternate so both see the same server state.
    for (int i = -1; i < repeticoes; ++i) {
        t.start();
        // The DAO is built inside the timed region, so its construction counts against the ORM.
        auto dao = TclDAO<TMesa>::New(&conexao, true);
        dao->Find(0);
        linhasOrm = static_cast<int>(dao->Itens().Count());
        const double sOrm = static_cast<double>(t.nsecsElapsed()) / 1e9;

        std::vector<MesaPlana> planas;
        t.restart();
        linhasLibpq = LeBruto(bruta, sql, planas);
        const double sLibpq = static_cast<double>(t.nsecsElapsed()) / 1e9;
        // A failed raw read ends the run with status 1.
        if (linhasLibpq < 0) return 1;

        // The untimed round only feeds the check and is never recorded.
        if (i < 0) {
            // The two readings agree on what they loaded.
            double somaOrm = 0, somaPlana = 0;
            for (const auto& m : dao->Itens()) somaOrm += m->Codmesa + m->ValorTotalGeral + m->TotalPago + m->Numpessoas;
            for (const auto& m : planas) somaPlana += m.codmesa + m.valortotalgeral + m.totalpago + m.numpessoas;
            // Tolerance is relative: with a sum of 1,000,000 any difference under about 1000 still
            // agrees.
            conferem = linhasOrm == linhasLibpq && std::abs(somaOrm - somaPlana) < 1e-3 * (1 + std::abs(somaPlana));
            continue;
        }
        // Rows per second: 10,000 rows in 0.05 s gives 200,000.
        orm.push_back(linhasOrm / sOrm);
        libpq.push_back(linhasLibpq / sLibpq);
    }

    PQfinish(bruta);
    conexao.Disconnect();
    ApagaBanco(banco);

    const double medOrm = Quantil(orm, 0.5), medLibpq = Quantil(libpq, 0.5);
    std::printf("Find de %d mesas (4 junções), %d repetições:\n", linhasOrm, repeticoes);
    std::printf("TclDAO<TMesa>::Find -> entidades:      %12.0f linhas/s (mediana), %12.0f (melhor)\n", medOrm,
                *std::max_element(orm.begin(), orm.end()));
    std::printf("libpq PQexec -> structs simples:       %12.0f linhas/s (mediana), %12.0f (melhor)\n", medLibpq,
                *std::max_element(libpq.begin(), libpq.end()));
    // The ratio of rates equals ORM time over libpq time; 300,000 against 200,000 rows/s gives
    // 1.50, the goal's limit.
    std::printf("razão libpq / ORM (tempo ORM / libpq):  %11.2f   (meta <= 1.5)\n", medOrm > 0 ? medLibpq / medOrm : 0.0);
    // A mismatch exits with 2, kept apart from the setup failures that return 1.
    if (!conferem) {
        std::printf("ATENÇÃO: ORM leu %d linhas, libpq %d, ou os valores não conferem\n", linhasOrm, linhasLibpq);
        return 2;
    }
    return 0;
}
