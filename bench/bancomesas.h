#pragma once
// Shared by the lookup benchmarks: a throwaway PostgreSQL database built from
// db/base.sql and filled with a shop's worth of tabs (table mesa) with their
// orders, waiters, pending production and partial payments, plus small timing
// helpers. Reads PAVIK_PG_HOST/PORTA/USUARIO/SENHA.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace bancomesas {

inline QString PastaFonte() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/.."; }

inline QByteArray Variavel(const char* nome, const char* padrao) {
    return qEnvironmentVariableIsSet(nome) ? qgetenv(nome) : QByteArray(padrao);
}

inline QByteArray Conninfo(const QString& banco) {
    return "host=" + Variavel("PAVIK_PG_HOST", "127.0.0.1") + " port=" + Variavel("PAVIK_PG_PORTA", "5432") +
           " user=" + Variavel("PAVIK_PG_USUARIO", "postgres") + " password='" + Variavel("PAVIK_PG_SENHA", "") +
           "' dbname=" + banco.toUtf8();
}

inline bool Executa(PGconn* c, const QByteArray& sql) {
    PGresult* r = PQexec(c, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "erro no banco: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

inline PGconn* Conecta(const QString& banco) {
    PGconn* c = PQconnectdb(Conninfo(banco).constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "sem servidor PostgreSQL: %s", PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    // DROP ... IF EXISTS and the fixtures' IF NOT EXISTS talk back; keep quiet.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
}

inline void ApagaBanco(const QString& nome) {
    if (PGconn* adm = Conecta(QStringLiteral("postgres"))) {
        Executa(adm, "DROP DATABASE IF EXISTS " + nome.toUtf8() + " WITH (FORCE)");
        PQfinish(adm);
    }
}

// Card codes are the tab names: "1" .. "<mesas>". Tab i is LIVRE when
// i % 10 < 5, OCUPADA when 5..8 and FECHANDO when 9; every tab that is not
// free has an open order with a waiter, some have pending production and some
// a partial payment. Closed orders of earlier days fill pedido as well.
enum class Situacao { Livre, Outra, Ausente };
inline Situacao SituacaoDaMesa(int i) { return i % 10 < 5 ? Situacao::Livre : Situacao::Outra; }

inline bool CriaBanco(const QString& nome, int mesas) {
    PGconn* adm = Conecta(QStringLiteral("postgres"));
    if (!adm) return false;
    Executa(adm, "DROP DATABASE IF EXISTS " + nome.toUtf8() + " WITH (FORCE)");
    const bool criou = Executa(adm, "CREATE DATABASE " + nome.toUtf8());
    PQfinish(adm);
    if (!criou) return false;

    QFile base(PastaFonte() + "/db/base.sql");
    if (!base.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sem db/base.sql\n");
        return false;
    }
    PGconn* c = Conecta(nome);
    if (!c) return false;
    const QByteArray n = QByteArray::number(mesas);
    const QByteArray dados =
        "INSERT INTO vendedor (nome) SELECT 'Garçom ' || g FROM generate_series(1, 60) g;\n"
        // Closed orders of earlier days.
        "INSERT INTO pedido (codpedido, codmesa, codvendedor, dataemisao, datahoraabertura, datahorafechamento,"
        " fechado, numpessoas, valortotalproduto, valortotalgeral, situacao, nomemesacliente)"
        " SELECT g, 1 + (g * 7919) % " + n + ", 1 + g % 60, current_date - 1 - g % 90,"
        " now() - (1 + g % 90) * interval '1 day', now() - (1 + g % 90) * interval '1 day' + interval '90 minutes',"
        " true, 1 + g % 6, 15 + (g * 37) % 400, 16.5 + (g * 37) % 400, 'FECHADO', 'Cliente ' || g"
        " FROM generate_series(1, " + n + ") g;\n"
        // Open orders of the tabs in use: codpedido = <mesas> + tab.
        "INSERT INTO pedido (codpedido, codmesa, codvendedor, dataemisao, datahoraabertura, numpessoas,"
        " valortotalproduto, valortotalgeral, situacao, nomemesacliente, qtdrodizio, telefonecliente)"
        " SELECT " + n + " + i, i, 1 + i % 60, current_date, now() - (i % 240) * interval '1 minute',"
        " 1 + i % 8, 20 + (i * 53) % 600, 22 + (i * 53) % 600, 'ABERTO', 'Cliente ' || i, i % 3,"
        " CASE WHEN i % 7 = 0 THEN '11' || lpad(i::text, 9, '9') END"
        " FROM generate_series(1, " + n + ") i WHERE i % 10 >= 5;\n"
        "SELECT setval(pg_get_serial_sequence('pedido', 'codpedido'), 2 * " + n + ");\n"
        "INSERT INTO mesa (codmesa, nome, status, nomecliente, fecharmesa, codpedido, dataultimoitem,"
        " telefonecliente, nomecliente2)"
        " SELECT i, i::text,"
        " CASE WHEN i % 10 < 5 THEN 'LIVRE' WHEN i % 10 < 9 THEN 'OCUPADA' ELSE 'FECHANDO' END,"
        " CASE WHEN i % 10 >= 5 THEN 'Cliente ' || i END, i % 10 = 9,"
        " CASE WHEN i % 10 >= 5 THEN " + n + " + i END,"
        " CASE WHEN i % 10 >= 5 THEN now() - (i % 120) * interval '1 minute' END,"
        " CASE WHEN i % 7 = 0 THEN '11' || lpad(i::text, 9, '9') END,"
        " CASE WHEN i % 11 = 0 THEN 'Acompanhante ' || i END"
        " FROM generate_series(1, " + n + ") i;\n"
        "SELECT setval(pg_get_serial_sequence('mesa', 'codmesa'), " + n + ");\n"
        "INSERT INTO producao_pendente_mesa (codmesa, producaopendente)"
        " SELECT i, i % 3 <> 0 FROM generate_series(1, " + n + ") i WHERE i % 10 >= 5 AND i % 4 = 0;\n"
        "INSERT INTO mesa_total_pago (codpedido, totalpago)"
        " SELECT " + n + " + i, 10 + (i * 13) % 200 FROM generate_series(1, " + n + ") i"
        " WHERE i % 10 >= 5 AND i % 5 = 0;\n"
        "ANALYZE;\n";
    const bool ok = Executa(c, base.readAll()) && Executa(c, dados);
    PQfinish(c);
    return ok;
}

// Value at a fraction of the sorted sample (nearest rank).
inline double Quantil(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    return v[i];
}

}  // namespace bancomesas
