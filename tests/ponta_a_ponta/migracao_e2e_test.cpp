// A company database straight from the base schema: the first login brings
// it to the newest schema version (the controller's address columns arrive
// that way), the main window asks for the address, and once the address is
// set the next start answers the controller.
#include "programa.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

namespace {

const QString Liberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");
const QString Negado = QStringLiteral("01+REON+00+30]5]Acesso Negado]");
const QString PecaEndereco = QStringLiteral("Informe O Endereco de IP e a Porta de comunicação da Catraca");

TEST(MigracaoPontaAPonta, BaseNovaMigraNoLoginEDepoisAtendeACatraca) {
    BancoTestePg banco("e2e_migracao");
    banco.executaArquivo(PastaFonte() + "/db/demo.sql");
    ASSERT_EQ(banco.consulta("select coalesce(max(versaobanco), '') from configuracao"), "");
    ASSERT_EQ(banco.consulta("select to_regclass('configuracao2') is null"), "t");

    SimuladorCatraca simulador;
    ASSERT_TRUE(simulador.Escuta());
    {
        ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", "demo"));
        programa.Inicia();
        // Login, the whole schema history, then the link's first attempt
        // finds no address.
        ASSERT_TRUE(programa.AguardaDialogo(PecaEndereco, 40000)) << programa.Saida().toStdString();
        EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1763");
        EXPECT_EQ(banco.consulta("select count(*) from information_schema.columns where table_name = 'configuracao2' "
                                 "and column_name in ('torvex_ip', 'torvex_porta')"),
                  "2");
        EXPECT_FALSE(simulador.AguardaConexao(500));
    }

    banco.executa(QStringLiteral("UPDATE configuracao2 SET torvex_ip = '127.0.0.1', torvex_porta = %1;")
                      .arg(simulador.Porta()));
    ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", "demo"));
    programa.Inicia();
    ASSERT_TRUE(simulador.AguardaConexao(40000)) << programa.Saida().toStdString();
    simulador.EnviaBytes(stringToBytes(SimuladorCatraca::TextoRequisicao("123")));
    ASSERT_TRUE(simulador.AguardaRecebidos(1, 10000));
    simulador.EnviaBytes(stringToBytes(SimuladorCatraca::TextoRequisicao("456")));
    ASSERT_TRUE(simulador.AguardaRecebidos(2, 10000));
    EXPECT_EQ(simulador.Recebidos(), (QStringList{Liberado, Negado}));
    // The second login found nothing left to migrate.
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1763");
    for (const auto& d : programa.Dialogos()) EXPECT_NE(d.texto, PecaEndereco);
}

}  // namespace
