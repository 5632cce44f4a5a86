// The turnstile's access decision itself, on a real company database: which
// codes open the turnstile, whatever the code holds, on every encoding a
// company database may have.
#include "DecisaoAcesso.h"

#include "apoio/bancoteste.h"
#include "plataforma/conexao.h"

#include <gtest/gtest.h>

namespace {

// Only a tab whose status is exactly "LIVRE" opens; the code is a value, never
// SQL; past the name's 10 characters nothing counts; a NUL is dropped.
TEST(DecisaoDeAcesso, SoUmaMesaLivreLibera) {
    BancoTestePg banco("decisao_acesso", "base.sql");
    banco.executa(
        "INSERT INTO mesa (nome, status) VALUES ('1234', 'LIVRE'), ('555', 'OCUPADA'), ('6', 'livre'), "
        "('8', NULL), ('ABCDEFGHIJ', 'LIVRE'), ('a\\', 'LIVRE'), ('livre', 'livre'), ('1234567890', 'LIVRE');");
    TConexao con;
    Conecta(con, banco);
    const struct {
        QString codigo;
        bool livre;
    } casos[] = {
        {"1234", true},
        {"555", false},             // another status
        {"6", false},               // the status compared as written
        {"8", false},               // no status
        {"404", false},             // no such tab
        {"livre", false},
        {"ABCDEFGHIJKL", true},     // cut to 10 characters
        {"1234567890AB", true},
        {"a\\", true},              // a backslash is an ordinary character
        {"1234\\", false},
        {"O'Brien", false},
        {"1234' or '1'='1", false},
        {"'; drop table mesa; --", false},
        {"5'; delete from mesa; --", false},
        {QString("12") + QChar(0) + "34", true},  // NUL dropped
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        EXPECT_EQ(MesaLivreNa(con, c.codigo), c.livre);
    }
    EXPECT_EQ(banco.consulta("select count(*) from mesa"), "8");
}

// The database gone: the failure reaches the caller (the link logs it and
// the card gets no answer).
TEST(DecisaoDeAcesso, FalhaDoBancoChegaAQuemPergunta) {
    BancoTestePg banco("decisao_acesso_falha", "base.sql");
    banco.executa("INSERT INTO mesa (nome, status) VALUES ('5', 'LIVRE');");
    TConexao con;
    Conecta(con, banco);
    EXPECT_TRUE(MesaLivreNa(con, "5"));
    con.Disconnect();
    BancoTestePg::executaNoServidor(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(banco.nome()));
    EXPECT_ANY_THROW(MesaLivreNa(con, "5"));
    BancoTestePg::executaNoServidor(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(banco.nome()));
}

// On a company database of each encoding: a tab named with letters the
// database holds is found; a code with a character it cannot hold names no
// tab (deny, no error, nothing sent that the server would refuse, the
// session still usable); past the tab name's 10 characters nothing counts,
// such a character included.
class DecisaoDeAcessoCodificacao : public ::testing::TestWithParam<CodificacaoTeste> {};

TEST_P(DecisaoDeAcessoCodificacao, CodigoForaDaCodificacao) {
    BancoTestePg banco("acesso_cod", "base.sql", GetParam());
    banco.executa("INSERT INTO mesa (nome, status) VALUES ('5', 'LIVRE'), ('Ç9', 'LIVRE'), "
                  "('1234567890', 'LIVRE'), ('ÿ', 'OCUPADA');");
    TConexao con;
    Conecta(con, banco);
    const bool utf8 = GetParam() == CodificacaoTeste::Utf8;
    if (utf8) banco.executa("INSERT INTO mesa (nome, status) VALUES ('ā1', 'LIVRE'), (E'\\u0085', 'LIVRE');");
    const struct {
        QString codigo;
        bool livre;
    } casos[] = {
        {"5", true},
        {"Ç9", true},
        {"ÿ", false},
        {"ā1", utf8},
        {QStringLiteral("\u0085"), utf8},
        {QStringLiteral("\u1680"), false},
        {"1234567890ā", true},
        {"5", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        bool livre = !c.livre;
        EXPECT_NO_THROW(livre = MesaLivreNa(con, c.codigo));
        EXPECT_EQ(livre, c.livre);
    }
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, DecisaoDeAcessoCodificacao, ::testing::ValuesIn(TodasCodificacoes),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

}  // namespace
