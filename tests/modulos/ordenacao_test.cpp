// Saved sort orders on a real PostgreSQL, made from the city list's popup and
// driven through the modal-form seam: two columns (one descending), a move,
// the order applied and found again at the next login; a duplicate name and
// an empty column refused; an order with columns cannot be deleted and
// leaves no history row.
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbcheckbox.h"
#include "componentes/dbeditc.h"
#include "componentes/modeloconsulta.h"
#include "formularios/gravacaocadastro.h"
#include "formularios/ordenacao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidadeteste.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>

namespace {

class OrdenacaoPg : public CidadeTeste {
protected:
    void SetUp() override {
        CidadeTeste::SetUp();
        banco->executa(
            "insert into cidade (nomecidade, uf, codigomunicipio) values ('ARARAS', 'SP', 3503307),"
            " ('CASCAVEL', 'CE', 2303501);");
    }
    // Codes of the list as its grid shows them.
    static QList<int> codigos(QDialog* lista) {
        TModeloConsulta* m = grade(lista)->Modelo();
        QList<int> r;
        for (int i = 0; i < m->rowCount(); ++i) r << m->data(m->index(i, m->ColunaDoCampo("codcidade"))).toInt();
        return r;
    }
    // The column of the field fits in the grid's visible width, so its
    // title ("Nome Ordenação") reads whole, with room for the next column.
    static void tituloInteiroNaTela(TDBGridC* g, const char* campo) {
        const int coluna = g->Modelo()->ColunaDoCampo(campo);
        ASSERT_GE(coluna, 0) << campo;
        EXPECT_LT(g->columnViewportPosition(coluna) + g->columnWidth(coluna), g->viewport()->width()) << campo;
        const QString titulo = g->Modelo()->headerData(coluna, Qt::Horizontal).toString();
        QFont f = g->horizontalHeader()->font();
        f.setBold(true);
        EXPECT_GE(g->columnWidth(coluna), QFontMetrics(f).horizontalAdvance(titulo)) << campo;
    }
    static void novaColuna(GravadorDialogos& dialogos, RoteiroModal& roteiro, const QString& coluna, bool decrescente) {
        roteiro.espera("FCadastroCampos_Ordenacao", [&dialogos, coluna, decrescente](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Campos Ordenação");
            if (coluna.isEmpty()) {  // nothing chosen: refused
                dialogos.limpa();
                Tecla(d, Qt::Key_F9);
                EXPECT_EQ(dialogos.textos(), QStringList{"Verifique Os Campos Em Negrito!"});
                EXPECT_TRUE(d->isVisible());
                Tecla(d, Qt::Key_F10);
                return;
            }
            escolhe(Filho<TDBLookupComboBoxC>(d, "dblCampo"), coluna);
            if (decrescente) {
                auto* ch = Filho<TDBCheckBox>(d, "DBCheckBox1");
                ch->setFocus();
                QTest::keyClick(ch, Qt::Key_Space);
            }
            Tecla(d, Qt::Key_F9);
            EXPECT_FALSE(d->isVisible());
        });
    }
};

TEST_F(OrdenacaoPg, OrdemCriadaMovidaAplicadaELembrada) {
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo& p) { return p.texto == "Deseja Excluir O Registro Selecionado?"; });
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        lista->findChild<QAction*>("Ordenao1")->trigger();
        // The new order in the chooser: uf descending, then the name.
        escolhe(Filho<TDBLookupComboBoxC>(lista, "dblOrdenacao"), "Por UF");
        EXPECT_EQ(codigos(lista), (QList<int>{4, 3, 2, 1, 5}));
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FListaOrdenacao", [&](QDialog* l) {
        EXPECT_EQ(l->windowTitle(), "Lista Ordenação Filtro");
        tituloInteiroNaTela(grade(l), "nomeordenacao");
        Tecla(l, Qt::Key_F1);
        Tecla(l, Qt::Key_F1);  // the same name again
        EXPECT_EQ(grade(l)->Modelo()->rowCount(), 1);
        Tecla(l, Qt::Key_F6);  // its history
        dialogos.limpa();
        Tecla(l, Qt::Key_F3);  // it has columns: refused
        EXPECT_EQ(dialogos.textos(), (QStringList{"Deseja Excluir O Registro Selecionado?",
                                                  "Não Foi Possível Excluir o Registro Selecionado!"}));
        EXPECT_EQ(sql("select count(*) from ordenacao"), "1");
        EXPECT_EQ(sql("select count(*) from historicoregistro where tipoalteracao = 'Exclusão'"), "0");
        Tecla(l, Qt::Key_F9);
    });
    roteiro.espera("FCadastroOrdenacao", [&](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Cadastro Ordenação Filtro");
        auto* painel = Filho<QWidget>(f, "Panel1");
        EXPECT_FALSE(painel->isEnabled());  // columns come after the first save
        EXPECT_FALSE(BotaoVisivel(botao(f, "BtnPrimeiro")));
        digita(Filho<TDBEditC>(f, "DBEditC2"), "Por UF");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(painel->isEnabled());
        EXPECT_EQ(sql("select modulo || '|' || nomeordenacao from ordenacao"), "Cidade|Por UF");
        QPushButton* novo = Filho<QPushButton>(painel, "BtnNovo");
        QTest::mouseClick(novo, Qt::LeftButton);  // Cidade
        QTest::mouseClick(novo, Qt::LeftButton);  // UF, descending
        QTest::mouseClick(novo, Qt::LeftButton);  // nothing chosen
        QTest::mouseClick(novo, Qt::LeftButton);  // Cidade again: refused
        EXPECT_EQ(sql("select string_agg(campo || ' ' || caption || ' ' || decrescente || ' ' || posicao, ',' order by posicao) "
                      "from ordenacaocampo"),
                  "nomecidade Cidade false 1,uf UF true 2");
        // UF moves up: both positions change together.
        DMCampos_Ordenacao->QListaCampos_Ordenacao->Last();
        QTest::mouseClick(Filho<QPushButton>(painel, "BtnSubir"), Qt::LeftButton);
        EXPECT_EQ(sql("select string_agg(campo || ' ' || posicao, ',' order by posicao) from ordenacaocampo"),
                  "uf 1,nomecidade 2");
        QTest::mouseClick(Filho<QPushButton>(painel, "BtnSubir"), Qt::LeftButton);  // already first
        EXPECT_EQ(sql("select string_agg(campo || ' ' || posicao, ',' order by posicao) from ordenacaocampo"),
                  "uf 1,nomecidade 2");
        // And down again, the same swap the other way; then back up.
        QTest::mouseClick(Filho<QPushButton>(painel, "BtnDescer"), Qt::LeftButton);
        EXPECT_EQ(sql("select string_agg(campo || ' ' || posicao, ',' order by posicao) from ordenacaocampo"),
                  "nomecidade 1,uf 2");
        QTest::mouseClick(Filho<QPushButton>(painel, "BtnDescer"), Qt::LeftButton);  // already last
        EXPECT_EQ(sql("select string_agg(campo || ' ' || posicao, ',' order by posicao) from ordenacaocampo"),
                  "nomecidade 1,uf 2");
        QTest::mouseClick(Filho<QPushButton>(painel, "BtnSubir"), Qt::LeftButton);
        EXPECT_EQ(sql("select string_agg(campo || ' ' || posicao, ',' order by posicao) from ordenacaocampo"),
                  "uf 1,nomecidade 2");
        QTest::mouseClick(botao(f, "BtnSair"), Qt::LeftButton);
    });
    novaColuna(dialogos, roteiro, "Cidade", false);
    novaColuna(dialogos, roteiro, "UF", true);
    novaColuna(dialogos, roteiro, QString(), false);
    roteiro.espera("FCadastroCampos_Ordenacao", [&](QDialog* d) {
        escolhe(Filho<TDBLookupComboBoxC>(d, "dblCampo"), "Cidade");
        dialogos.limpa();
        Tecla(d, Qt::Key_F9);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos().first().contains("já Informado")) << dialogos.textos().first().toStdString();
        Tecla(d, Qt::Key_F10);
    });
    roteiro.espera("FCadastroOrdenacao", [&](QDialog* f) {
        digita(Filho<TDBEditC>(f, "DBEditC2"), "por uf");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Nome Ordenação por uf já Informado no Código 1"});
        Tecla(f, Qt::Key_F10);
    });
    roteiro.espera("FHistoricoOrdenacao", [&](QDialog* h) {
        EXPECT_EQ(h->windowTitle(), "Histórico Ordenação Filtro");
        TModeloConsulta* m = grade(h)->Modelo();
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_EQ(m->data(m->index(0, m->ColunaDoCampo("tipoalteracao"))).toString(), "Inserção");
        EXPECT_EQ(m->data(m->index(0, m->ColunaDoCampo("nomeordenacao"))).toString(), "Por UF");
        colunasCabemOValor(grade(h), {"datahora", "fhnome"});
        tituloInteiroNaTela(grade(h), "nomeordenacao");
        Tecla(h, Qt::Key_Escape);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select count(*) from ordenacao"), "1");

    // At the next login the list comes back in that order.
    desconecta();
    conecta("ana", "a1");
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        EXPECT_EQ(Filho<TDBLookupComboBoxC>(lista, "dblOrdenacao")->currentText(), "Por UF");
        EXPECT_EQ(codigos(lista), (QList<int>{4, 3, 2, 1, 5}));
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
}

// Another station renames the order while this one edits it: Confirmar
// writes nothing, says only that (no success after it), and the form stays
// open on the order as it is stored now.
TEST_F(OrdenacaoPg, GravacaoRecusadaNaoEhSucesso) {
    banco->executa("insert into ordenacao (modulo, nomeordenacao) values ('Cidade', 'Por Nome')");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        lista->findChild<QAction*>("Ordenao1")->trigger();
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FListaOrdenacao", [&](QDialog* l) {
        EXPECT_EQ(grade(l)->Modelo()->rowCount(), 1);
        Tecla(l, Qt::Key_F2);
        Tecla(l, Qt::Key_F9);
    });
    roteiro.espera("FCadastroOrdenacao", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        ASSERT_EQ(nome->text(), "Por Nome");
        banco->executa("update ordenacao set nomeordenacao = 'Por Nome B'");
        limpa(nome);
        digita(nome, "Por Nome A");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(nome->text(), "Por Nome B");
        EXPECT_EQ(sql("select nomeordenacao from ordenacao"), "Por Nome B");
        EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
        QTest::mouseClick(botao(f, "BtnSair"), Qt::LeftButton);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
}

}  // namespace
