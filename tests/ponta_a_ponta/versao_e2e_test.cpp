// The version the main window shows and the version block the build embeds
// in the program are one value: an update service that answers the program's
// own version finds it current.
#include "UPrincipal.h"
#include "atualizacao/servicoatualizacao.h"
#include "atualizacao/versaoinfo.h"

#include <gtest/gtest.h>

TEST(VersaoPontaAPonta, BlocoDoProgramaEJanelaTemAMesmaVersao) {
    TArquivoInfo info(QStringLiteral(PAVIK_PROGRAMA));
    EXPECT_EQ(info.GetInternalName(), "PavikCatraca");
    EXPECT_EQ(info.GetFileVersion(), "10.0.0.0");
    EXPECT_EQ(VersaoPrograma(), 10);
    EXPECT_EQ(info.GetVersao(), VersaoPrograma());

    struct Caso {
        int versaoServico;
        bool atualiza;
    } casos[] = {{9, false}, {10, false}, {11, true}};
    for (const Caso& c : casos) {
        info.FPrograma = std::make_shared<TPrograma>();
        info.FPrograma->Versao = c.versaoServico;
        EXPECT_EQ(info.PossuiAtualizacao(), c.atualiza) << c.versaoServico;
    }
}
