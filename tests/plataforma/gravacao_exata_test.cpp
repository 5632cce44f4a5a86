// The save of a changed row as the edit forms make it (upWhereChanged), on
// PostgreSQL and MariaDB: it goes through whenever no other session changed
// what the dataset read, whatever the column's type, precision or time zone,
// also a second time on the same open dataset after the server rounded the
// first; and it is refused, nothing written, whenever another session
// changed a written column in any way (letter case, accents and trailing
// blanks included). Rows are written by SQL in a session of their own.
//
// The checks take the database as a parameter (ConfereGravacoesAceitas,
// ConfereGravacoesRecusadas), so that they run on any company database.
#include "gravacao_exata.h"

#include "apoio/bancoteste.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

// The program's connection reads in a time zone of its session that is
// not the program's own (Chatham, +12:45/+13:45, on PostgreSQL; -09:30 on
// MariaDB: nobody's local zone here).
void ZonaDaSessaoDiferente(TConexao& con) {
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    if (con.EhMySQL()) {
        ASSERT_NE(offset, -(9 * 3600 + 30 * 60));
        con.Execute(QStringLiteral("set time_zone = '-09:30'"));
    } else {
        ASSERT_NE(offset, 13 * 3600 + 45 * 60);
        ASSERT_NE(offset, 12 * 3600 + 45 * 60);
        con.Execute(QStringLiteral("set time zone 'Pacific/Chatham'"));
    }
}

// On PostgreSQL, on a company database of each encoding it may have.
class GravacaoExataPg : public ::testing::TestWithParam<CodificacaoTeste> {};

TEST_P(GravacaoExataPg, AceitaOQueNinguemMudou) {
    BancoTestePg banco(QStringLiteral("gravacao_exata"), QString(), GetParam());
    TConexao con;
    Conecta(con, banco);
    ZonaDaSessaoDiferente(con);
    ConfereGravacoesAceitas(BancoDaGravacao{con, [&](const QString& s) { banco.executa(s); },
                                            [&](const QString& s) { return banco.consulta(s); }});
}

TEST(GravacaoExataMy, AceitaOQueNinguemMudou) {
    BancoTesteMy banco(QStringLiteral("gravacao_exata"));
    TConexao con;
    Conecta(con, banco);
    ZonaDaSessaoDiferente(con);
    ConfereGravacoesAceitas(BancoDaGravacao{con, [&](const QString& s) { banco.executa(s); },
                                            [&](const QString& s) { return banco.consulta(s); }});
}

TEST_P(GravacaoExataPg, RecusaQualquerMudancaDeOutraSessao) {
    BancoTestePg banco(QStringLiteral("gravacao_recusada"), QString(), GetParam());
    TConexao con;
    Conecta(con, banco);
    ConfereGravacoesRecusadas(BancoDaGravacao{con, [&](const QString& s) { banco.executa(s); },
                                              [&](const QString& s) { return banco.consulta(s); }});
}

TEST(GravacaoExataMy, RecusaQualquerMudancaDeOutraSessao) {
    BancoTesteMy banco(QStringLiteral("gravacao_recusada"));
    TConexao con;
    Conecta(con, banco);
    ConfereGravacoesRecusadas(BancoDaGravacao{con, [&](const QString& s) { banco.executa(s); },
                                              [&](const QString& s) { return banco.consulta(s); }});
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, GravacaoExataPg, ::testing::ValuesIn(TodasCodificacoes),
                         [](const auto& info) { return NomeCodificacao(info.param).toStdString(); });

}  // namespace
