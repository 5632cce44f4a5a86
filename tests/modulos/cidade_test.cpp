// The city module on a real PostgreSQL, its forms driven offscreen through
// the modal-form seam with QTest keys and clicks, the database checked with
// SQL afterwards.
#include "modulos/cidadeteste.h"
#include "apoio/bancoteste.h"
#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbcheckbox.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/dbmemoc.h"
#include "componentes/modeloconsulta.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "formularios/gravacaocadastro.h"
#include "formularios/historicopadrao.h"
#include "formularios/listapadrao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidade/dbDMCidade.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <memory>

namespace {

using CidadePg = CidadeTeste;

// Browsing shows Sair, the first key Cancelar; an empty required field and
// F9 alert and focus that field; Alt+F4 keeps the form; moving to the next
// record saves silently with the old and new values in the history.
TEST_F(CidadePg, FormularioDeEdicao) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        EXPECT_EQ(grade(lista)->Modelo()->rowCount(), 3);
        grade(lista)->Ordenar("codcidade");  // as a click on the title "Código"
        posiciona(1);
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);  // Sair
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        EXPECT_EQ(f->windowTitle(), "Cadastro Cidade");
        EXPECT_EQ(nome->text(), "MARINGA");
        EXPECT_TRUE(BotaoVisivel(botao(f, "BtnCancelar")));  // opened on a record being edited
        EXPECT_FALSE(BotaoVisivel(botao(f, "BtnSair")));
        EXPECT_FALSE(botao(f, "BtnPrimeiro")->isEnabled());  // first row of the list
        EXPECT_TRUE(botao(f, "BtnProximo")->isEnabled());
        limpa(nome);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Verifique Os Campos Em Negrito!"});
        EXPECT_EQ(f->focusWidget(), nome);
        EXPECT_TRUE(f->isVisible());
        digita(nome, "MARINGA NOVA");
        Tecla(f, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(f->isVisible());
        Tecla(f, Qt::Key_Escape);
        EXPECT_TRUE(f->isVisible());
        dialogos.limpa();
        QTest::mouseClick(botao(f, "BtnProximo"), Qt::LeftButton);
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();  // silently
        EXPECT_EQ(nome->text(), "LONDRINA");
        EXPECT_TRUE(BotaoVisivel(botao(f, "BtnSair")));
        EXPECT_FALSE(BotaoVisivel(botao(f, "BtnCancelar")));
        EXPECT_FALSE(botao(f, "BtnConfirmar")->isEnabled());
        Tecla(f, Qt::Key_F10);  // Cancelar is hidden: nothing happens
        EXPECT_TRUE(f->isVisible());
        nome->setFocus();
        QTest::keyClick(nome, Qt::Key_End);
        QTest::keyClicks(nome, "X");
        EXPECT_TRUE(BotaoVisivel(botao(f, "BtnCancelar")));
        EXPECT_TRUE(botao(f, "BtnConfirmar")->isEnabled());
        Tecla(f, Qt::Key_F10);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().contains("Operação Cancelada Com Sucesso!"));
    EXPECT_EQ(sql("select nomecidade from cidade where codcidade = 1"), "MARINGA NOVA");
    EXPECT_EQ(sql("select nomecidade from cidade where codcidade = 2"), "LONDRINA");
    EXPECT_EQ(sql("select count(*) from historicoregistro"), "1");
    EXPECT_EQ(sql("select tipoalteracao || ' ' || codregistro || ' ' || modulo || ' ' || tabelabanco from historicoregistro"),
              "Alteração 1 Cidade cidade");
    const QString texto = CidadePg::texto("select informacoes from historicoregistro");
    EXPECT_TRUE(texto.contains("Campo......: Cidade\r\n-Anterior..: MARINGA\r\n-Novo......: MARINGA NOVA\r\n")) << texto.toStdString();
    EXPECT_TRUE(texto.startsWith("Nome Funcionario.......: ANA GERENTE\r\n")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("Código IBGE"));  // unchanged fields are not listed
}

// A save the database refuses leaves no history row and the record still
// being edited with what was typed.
TEST_F(CidadePg, GravacaoRecusadaNaoDeixaHistorico) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(2);
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        limpa(nome);
        digita(nome, "PROIBIDA");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos().first().contains("cidade_nome_proibido")) << dialogos.textos().first().toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(BotaoVisivel(botao(f, "BtnCancelar")));
        EXPECT_EQ(nome->text(), "PROIBIDA");
        EXPECT_EQ(DMCidade->TabCidade->State(), TDataSetState::dsEdit);
        // Fixing the value saves.
        limpa(nome);
        digita(nome, "LONDRINA SUL");
        Tecla(f, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_EQ(sql("select nomecidade from cidade where codcidade = 2"), "LONDRINA SUL");
    EXPECT_EQ(sql("select count(*) from historicoregistro"), "1");
    EXPECT_TRUE(texto("select informacoes from historicoregistro").contains("-Novo......: LONDRINA SUL"));
    EXPECT_TRUE(dialogos.textos().contains("Operação realizada com sucesso!"));
}

// Values another program wrote in another letter case than the lists' items
// ("pr", "sul") open as those items, and "Confirmar" without a change saves
// the city as it is stored: nothing refused, the row unchanged.
TEST_F(CidadePg, ValorDeOutroProgramaEmOutraCaixaAbreComoOItem) {
    banco->executa("update cidade set uf = 'pr', regiao = 'sul' where codcidade = 2;"
                   "update cidade set uf = 'Pr', regiao = 'CENTRO-OESTE' where codcidade = 3;");
    const struct {
        int codigo;
        const char* uf;
        const char* regiao;
    } casos[] = {{2, "PR", "Sul"}, {3, "PR", "Centro-Oeste"}};
    const QString linhas = "select string_agg(concat_ws('|', codcidade, nomecidade, uf, regiao), ',' order by "
                           "codcidade) from cidade";
    const QString guardadas = sql(linhas);
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        for (const auto& c : casos) {
            posiciona(c.codigo);
            Tecla(lista, Qt::Key_F2);
        }
        Tecla(lista, Qt::Key_F9);
    });
    for (const auto& c : casos) {
        roteiro.espera("FCadastroCidade", [&](QDialog* f) {
            SCOPED_TRACE(c.codigo);
            EXPECT_EQ(Filho<TDBComboBoxC>(f, "dbcUF")->currentText(), c.uf);
            EXPECT_EQ(Filho<TDBComboBoxC>(f, "DBComboBoxC1")->currentText(), c.regiao);
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
            EXPECT_EQ(sql(linhas), guardadas);
            if (f->isVisible()) QTest::mouseClick(botao(f, "BtnSair"), Qt::LeftButton);
        });
    }
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql(linhas), guardadas);
}

// Two stations edit the same city. While the form of this one is open on
// MARINGA, another session renames it: Confirmar here writes nothing (the
// other change survives, no history row), says so and shows the row as now
// stored; edited again from there, it is saved, its history showing the
// other station's name as "Anterior". A change of another column only is
// no clash: both survive. A city another session deleted meanwhile is
// said to be gone.
// A save started by a navigation button that another station's change
// refuses: only the alert that says so, no success, and the form stays on
// that record as stored now instead of moving on; with nothing left to
// save, the same button moves.
TEST_F(CidadePg, NavegacaoComGravacaoRecusadaFicaNoRegistro) {
    GravadorDialogos dialogos;
    const struct {
        const char* botao;
        int destino;
    } casos[] = {{"BtnPrimeiro", 1}, {"BtnAnterior", 1}, {"BtnProximo", 3}, {"BtnUltimo", 3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao);
        banco->executa("update cidade set nomecidade = 'LONDRINA' where codcidade = 2");
        RoteiroModal roteiro;
        roteiro.espera("FListaCidade", [&](QDialog* lista) {
            // By code (the list keeps the order it was last given).
            if (&c == casos) grade(lista)->Ordenar("codcidade");
            posiciona(2);
            Tecla(lista, Qt::Key_F2);
            Tecla(lista, Qt::Key_F9);
        });
        roteiro.espera("FCadastroCidade", [&](QDialog* f) {
            auto* nome = Filho<TDBEditC>(f, "DBEditC2");
            ASSERT_EQ(nome->text(), "LONDRINA");
            ASSERT_EQ(DMCidade->QListaCidade->RecNo(), 2);
            banco->executa("update cidade set nomecidade = 'LONDRINA DO B' where codcidade = 2");
            limpa(nome);
            digita(nome, "LONDRINA DO A");
            dialogos.limpa();
            QTest::mouseClick(botao(f, c.botao), Qt::LeftButton);
            EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
            EXPECT_EQ(nome->text(), "LONDRINA DO B");
            EXPECT_EQ(DMCidade->TabCidade->FieldByName("codcidade").AsInteger(), 2);
            EXPECT_EQ(DMCidade->QListaCidade->FieldByName("codcidade").AsInteger(), 2);
            EXPECT_EQ(sql("select nomecidade from cidade where codcidade = 2"), "LONDRINA DO B");
            EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
            dialogos.limpa();
            QTest::mouseClick(botao(f, c.botao), Qt::LeftButton);
            EXPECT_EQ(DMCidade->TabCidade->FieldByName("codcidade").AsInteger(), c.destino);
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join('|').toStdString();
            QTest::mouseClick(botao(f, "BtnSair"), Qt::LeftButton);
        });
        cFuncoesModuloCidade::ChamaLista();
        EXPECT_FALSE(roteiro.pendente());
    }
}

TEST_F(CidadePg, EdicaoSimultaneaNaoDesfazAOutra) {
    GravadorDialogos dialogos;
    // The form is open on `lido`; another session runs `outra`; this station
    // types `digitado` as the name and confirms (F9).
    const auto confirmaAposOutra = [&](QDialog* f, const char* lido, const char* outra, const char* digitado) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        ASSERT_EQ(nome->text(), lido);
        banco->executa(outra);
        limpa(nome);
        digita(nome, digitado);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
    };
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(1);
        Tecla(lista, Qt::Key_F2);
        posiciona(2);
        Tecla(lista, Qt::Key_F2);
        posiciona(3);
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        ASSERT_NO_FATAL_FAILURE(confirmaAposOutra(
            f, "MARINGA", "update cidade set nomecidade = 'MARINGA DO B' where codcidade = 1", "MARINGA DO A"));
        EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(nome->text(), "MARINGA DO B");
        EXPECT_EQ(DMCidade->TabCidade->State(), TDataSetState::dsBrowse);
        EXPECT_TRUE(BotaoVisivel(botao(f, "BtnSair")));
        EXPECT_EQ(sql("select nomecidade from cidade where codcidade = 1"), "MARINGA DO B");
        EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
        // Edited again from what is stored now: the focus is back in the
        // name, where the user was typing.
        EXPECT_TRUE(Espera([&] { return f->focusWidget() == nome; })) << "the name has no focus";
        nome->setFocus();
        QTest::keyClick(nome, Qt::Key_End);
        QTest::keyClicks(nome, " E A");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        ASSERT_NO_FATAL_FAILURE(confirmaAposOutra(f, "LONDRINA", "update cidade set regiao = 'Norte' where codcidade = 2",
                                                  "LONDRINA DO A"));
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        ASSERT_NO_FATAL_FAILURE(
            confirmaAposOutra(f, "CASCAVEL", "delete from cidade where codcidade = 3", "CASCAVEL DO A"));
        EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroExcluidoPorOutro()});
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(DMCidade->TabCidade->IsEmpty());
        EXPECT_EQ(nome->text(), "");
        QTest::mouseClick(botao(f, "BtnSair"), Qt::LeftButton);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select string_agg(nomecidade || '/' || coalesce(regiao, ''), ',' order by codcidade) from cidade"),
              "MARINGA DO B E A/Sul,LONDRINA DO A/Norte");
    EXPECT_EQ(sql("select string_agg(codregistro::text, ',' order by codhistoricoregistro) from historicoregistro"),
              "1,2");
    const QString texto = CidadePg::texto("select informacoes from historicoregistro where codregistro = 1");
    EXPECT_TRUE(texto.contains("-Anterior..: MARINGA DO B\r\n-Novo......: MARINGA DO B E A\r\n")) << texto.toStdString();
}

// A code too long for its field (14 digits in "Código IBGE"), in a new city
// and in a stored one: "Confirmar" (F9 or a click) tells in Portuguese, in
// one message, which value does not fit in which field, the form stays open
// with what was typed and the focus on it, and nothing is saved; "Cancelar"
// (F10 or a click) then cancels, without the message.
TEST_F(CidadePg, CodigoIbgeQueNaoCabeAvisaEmPortugues) {
    const QStringList aviso{"O valor 12345678901234 não cabe no campo Código IBGE (número inteiro)."};
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    bool cancelaComClique = false;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        Tecla(lista, Qt::Key_F1);  // a new city
        posiciona(1);
        Tecla(lista, Qt::Key_F2);  // MARINGA
        Tecla(lista, Qt::Key_F9);  // Sair
    });
    const auto confirmaCodigoLongo = [&](QDialog* f) {
        auto* ibge = Filho<TDBEditC>(f, "DBEditC4");
        // The box takes digits only: its text is selected with Shift+Home.
        ibge->setFocus();
        QTest::keyClick(ibge, Qt::Key_End);
        QTest::keyClick(ibge, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(ibge, "12345678901234");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), aviso);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(ibge->text(), "12345678901234");
        // A second try says the same.
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), aviso);
        // So does a click on "Confirmar", once (leaving the box for it is
        // part of the same click).
        dialogos.limpa();
        QTest::mouseClick(botao(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), aviso);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->focusWidget(), ibge);
        EXPECT_EQ(ibge->text(), "12345678901234");
        dialogos.limpa();
        if (cancelaComClique) QTest::mouseClick(botao(f, "BtnCancelar"), Qt::LeftButton);
        else Tecla(f, Qt::Key_F10);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
        EXPECT_FALSE(f->isVisible());
        cancelaComClique = !cancelaComClique;
    };
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        digita(Filho<TDBEditC>(f, "DBEditC2"), "NOVA CIDADE");
        escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), "PR");
        confirmaCodigoLongo(f);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC2")->text(), "MARINGA");
        confirmaCodigoLongo(f);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    for (const QString& t : dialogos.textos()) EXPECT_FALSE(t.contains("Overflow")) << t.toStdString();
    EXPECT_EQ(sql("select count(*) from cidade"), "3");
    EXPECT_EQ(sql("select codigomunicipio from cidade where codcidade = 1"), "4115200");
    EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
}

// Hide a column, change the font, sort by a title, close; the same employee
// finds it again at the next login, another employee finds the designed
// list; a layout or order naming a missing field still opens the list.
TEST_F(CidadePg, ConfiguracoesDaListaPorFuncionario) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        auto* l = static_cast<TFListaPadrao*>(lista);
        EXPECT_EQ(l->EditarLayoutdaGrida1->text(), "Colunas");
        l->EditarLayoutdaGrida1->trigger();
        TDBGridC* g = grade(lista);
        const int colNome = g->Columns()->IndiceDoCampo("nomecidade");
        QHeaderView* h = g->horizontalHeader();
        const int secao = g->Modelo()->ColunaDoItem(colNome);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, 5));
        EXPECT_EQ(Filho<QLabel>(lista, "PainelStatus2")->text(), "Ordenação :  Cidade");
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FEditarLista", [&](QDialog* e) {
        auto* campos = Filho<QListWidget>(e, "clCampos");
        ASSERT_EQ(campos->count(), 6);
        auto regiao = campos->findItems("Região", Qt::MatchExactly);
        ASSERT_EQ(regiao.size(), 1);
        regiao.first()->setCheckState(Qt::Unchecked);
        auto* fonte = Filho<QLineEdit>(e, "EdtFonte");
        fonte->setFocus();
        fonte->selectAll();
        QTest::keyClicks(fonte, "13");
        Filho<QCheckBox>(e, "CBNegrito")->setFocus();
        QTest::keyClick(Filho<QCheckBox>(e, "CBNegrito"), Qt::Key_Space);
        Tecla(e, Qt::Key_Escape);  // Esc applies the choices
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select count(*) from configuracaoformulario where formulario = 'FListaCidade'"), "1");
    EXPECT_EQ(sql("select ordenacao || '|' || tamanhofonte || '|' || negrito from configuracaoformulariolistas"),
              "nomecidade ASC|13|true");

    // Next login of the same employee.
    desconecta();
    conecta("ana", "a1");
    auto verificaLista = [&](const QString& ordem, int fonte, bool negrito, bool regiaoVisivel, bool cidadeComSeta) {
        roteiro.espera("FListaCidade", [=, this](QDialog* lista) {
            TDBGridC* g = grade(lista);
            EXPECT_EQ(g->DataSet()->IndexFieldNames(), ordem);
            EXPECT_EQ(g->TamanhoFonte(), fonte);
            EXPECT_EQ(g->FonteNegrito(), negrito);
            EXPECT_EQ(g->Modelo()->ColunaDoCampo("regiao") >= 0, regiaoVisivel);
            const int c = g->Columns()->IndiceDoCampo("nomecidade");
            EXPECT_EQ(g->Columns()->Item(c).titulo, cidadeComSeta ? "Cidade \u2193" : "Cidade");
            EXPECT_EQ(g->Modelo()->rowCount(), 3);
            Tecla(lista, Qt::Key_F9);
        });
        cFuncoesModuloCidade::ChamaLista();
    };
    QFont padrao;
    verificaLista("nomecidade ASC", 13, true, false, true);
    EXPECT_EQ(DMCidade->QListaCidade->FieldByName("nomecidade").AsString(), "CASCAVEL");  // opened in that order

    // Another employee: the designed list, and rows of their own.
    desconecta();
    conecta("beto", "b2");
    verificaLista("", TDBGridC().TamanhoFonte(), false, true, false);
    EXPECT_EQ(sql("select count(*) from configuracaoformulario where formulario = 'FListaCidade'"), "2");

    // Stored settings naming fields that no longer exist.
    banco->executa(
        "update configuracaoformulariolistas set ordenacao = 'naoexiste ASC',"
        " lista = convert_to('PAVIK-GRADE 1' || chr(10) || '{\"colunas\":[{\"campo\":\"naoexiste\",\"titulo\":\"X\","
        "\"largura\":50,\"visivel\":true},{\"campo\":\"nomecidade\",\"titulo\":\"Cidade\",\"largura\":90,"
        "\"visivel\":true}]}', 'UTF8');");
    dialogos.limpa();
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        EXPECT_EQ(g->Modelo()->rowCount(), 3);
        EXPECT_EQ(g->Modelo()->columnCount(), 1);  // only the column whose field exists
        EXPECT_EQ(g->DataSet()->IndexFieldNames(), "");
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();

    // A layout in another format keeps the designed columns.
    banco->executa("update configuracaoformulariolistas set ordenacao = '', lista = decode('545046300b54436f6c756d6e73', 'hex');");
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        EXPECT_EQ(grade(lista)->Modelo()->columnCount(), 6);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// A remembered saved sort order is applied only when it is one of this
// module's orders.
TEST_F(CidadePg, OrdenacaoLembradaSoDoModulo) {
    banco->executa(
        "insert into ordenacao (modulo, nomeordenacao, posicionainiciolista) values"
        " ('Cidade', 'Por código decrescente', true), ('Emitente', 'Outra', true);"
        "insert into ordenacaocampo (codordenacao, campo, caption, decrescente, posicao) values"
        " (1, 'codcidade', 'Código', true, 1), (2, 'nomecidade', 'Cidade', false, 1);");
    const QString codfunc = sql("select codfuncionario from funcionario where usuario = 'ana'");
    auto lembra = [&](int codigo) {
        desconecta();  // a new login: the list opens as it was saved
        conecta("ana", "a1");
        banco->executa(QStringLiteral("delete from configuracaoformulariolistas; delete from configuracaoformulario;"
                                      "insert into configuracaoformulario (codfuncionario, formulario, codigoultimaordenacao)"
                                      " values (%1, 'FListaCidade', %2);")
                           .arg(codfunc)
                           .arg(codigo));
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    int aplicada = -1;
    QString indice, escolhida;
    auto abre = [&] {
        roteiro.espera("FListaCidade", [&](QDialog* lista) {
            auto* l = static_cast<TFListaPadrao*>(lista);
            aplicada = l->CodigoUltimaOrdenacao;
            indice = l->DataSetLista()->IndexFieldNames();
            escolhida = l->dblOrdenacao->TextoExibido();
            Tecla(lista, Qt::Key_F9);
        });
        cFuncoesModuloCidade::ChamaLista();
    };
    lembra(1);
    abre();
    EXPECT_EQ(aplicada, 1);
    EXPECT_EQ(indice, " codcidade DESC");
    EXPECT_EQ(escolhida, "Por código decrescente");
    lembra(2);  // another module's order
    abre();
    EXPECT_EQ(aplicada, 0);
    EXPECT_EQ(indice, "");
    EXPECT_EQ(escolhida, "");
    lembra(99);  // an order that no longer exists
    abre();
    EXPECT_EQ(aplicada, 0);
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// The list: Esc closes neither it nor, left over from the search form, the
// list behind; "Registros : N" follows a new and a deleted city; a saved
// order applied when the list closed and deleted afterwards leaves the list
// opening without an error.
TEST_F(CidadePg, ListaSemEscContagemAtualizadaEOrdemApagada) {
    banco->executa(
        "insert into ordenacao (modulo, nomeordenacao, posicionainiciolista) values ('Cidade', 'Por código', true);"
        "insert into ordenacaocampo (codordenacao, campo, caption, decrescente, posicao) values"
        " (1, 'codcidade', 'Código', true, 1);");
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo& p) { return p.texto == "Deseja Excluir O Registro Selecionado?"; });
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        auto* l = static_cast<TFListaPadrao*>(lista);
        ASSERT_TRUE(QTest::qWaitForWindowActive(lista));
        auto* registros = Filho<QLabel>(lista, "PainelStatus1");
        EXPECT_EQ(registros->text(), "Registros : 3");
        escolhe(l->dblOrdenacao, "Por código");
        EXPECT_EQ(l->CodigoUltimaOrdenacao, 1);
        Tecla(lista, Qt::Key_Escape);
        EXPECT_TRUE(lista->isVisible());
        Tecla(lista, Qt::Key_F4);  // the search form closes on Esc...
        Tecla(lista, Qt::Key_Escape);  // ...and a second Esc reaches the list
        EXPECT_TRUE(lista->isVisible());
        Tecla(lista, Qt::Key_F1);
        EXPECT_EQ(registros->text(), "Registros : 4");
        posiciona(3);
        Tecla(lista, Qt::Key_F3);
        EXPECT_EQ(sql("select count(*) from cidade"), "3");
        EXPECT_EQ(registros->text(), "Registros : 3");
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        Tecla(f, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        digita(Filho<TDBEditC>(f, "DBEditC2"), "CURITIBA");
        escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), "PR");
        digita(Filho<TDBEditC>(f, "DBEditC4"), "4106902");
        Tecla(f, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select codigoultimaordenacao || '|' || ordenacao from configuracaoformulario"
                  " join configuracaoformulariolistas using (codconfiguracaoformulario) where formulario = 'FListaCidade'"),
              "1| codcidade DESC");

    banco->executa("delete from ordenacaocampo; delete from ordenacao;");
    dialogos.limpa();
    for (int vez = 0; vez < 2; ++vez) {
        roteiro.espera("FListaCidade", [&](QDialog* lista) {
            auto* l = static_cast<TFListaPadrao*>(lista);
            EXPECT_EQ(l->CodigoUltimaOrdenacao, 0);
            EXPECT_EQ(l->DataSetLista()->FieldByName("codcidade").AsInteger(), 4);  // still in the stored order
            EXPECT_EQ(Filho<QLabel>(lista, "PainelStatus2")->text(), "Ordenação :  Código");
            Tecla(lista, Qt::Key_F9);
        });
        cFuncoesModuloCidade::ChamaLista();
    }
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// The database server restarts under a running list (here the program's
// session is ended by another one, as a restart ends every session): F5
// reads the list again at once, on a new session; closing the list saves
// its settings; the next list opens; never a message about it.
TEST_F(CidadePg, ListaSegueQuandoOServidorEncerraASessao) {
    const auto encerraSessao = [&] {
        banco->encerraSessao(DMConexao->DBPostgres->ExecuteScalar("select pg_backend_pid()").ParaInt32());
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(lista));
        auto* registros = Filho<QLabel>(lista, "PainelStatus1");
        EXPECT_EQ(registros->text(), "Registros : 3");
        banco->executa("insert into cidade (nomecidade, uf) values ('TOLEDO', 'PR')");
        encerraSessao();
        Tecla(lista, Qt::Key_F5);
        EXPECT_EQ(registros->text(), "Registros : 4");
        encerraSessao();
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select count(*) from configuracaoformulario where formulario = 'FListaCidade'"), "1");
    encerraSessao();
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        EXPECT_EQ(Filho<QLabel>(lista, "PainelStatus1")->text(), "Registros : 4");
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// The history browser: clicking the item already checked in a filter does
// nothing (no second administrator question, no second alert); the date-time
// and employee columns show their whole values at the designed width.
TEST_F(CidadePg, HistoricoFiltrosSemRepeticaoEColunasLegiveis) {
    const QDate hoje = QDate::currentDate();
    const QString dia = QDate(hoje.year(), hoje.month(), 1).toString("yyyy-MM-dd");
    banco->executa(QStringLiteral(
        "update funcionario set nome = 'MARIA APARECIDA DOS SANTOS WWW' where usuario = 'ana';"
        "insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, sequenciaregistro,"
        " informacoes, tipoalteracao) select codfuncionario, '%1 20:08:08', 'Cidade', 'cidade', 1, 0, 'a', 'Inserção'"
        " from funcionario where usuario = 'ana';"
        "update configuracao2 set retaguardausacartaosenhaadm = false;")
                       .arg(dia));
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(1);
        Tecla(lista, Qt::Key_F6);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FHistoricoCidade", [&](QDialog* h) {
        auto* hist = static_cast<TFHistoricoPadrao*>(h);
        TModeloConsulta* m = grade(h)->Modelo();
        ASSERT_EQ(m->rowCount(), 1);
        colunasCabemOValor(grade(h), {"datahora", "fhnome"});

        dialogos.limpa();
        QTest::mouseClick(hist->rgFiltroRegistro->Botao(0), Qt::LeftButton);  // already checked
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        QTest::mouseClick(hist->rgFiltroRegistro->Botao(1), Qt::LeftButton);
        QTest::mouseClick(hist->rgFiltroRegistro->Botao(1), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Será Exibido o Histórico de todos os Itens deste Módulo!"});
        QTest::mouseClick(hist->rgUsuario->Botao(0), Qt::LeftButton);  // already checked
        QTest::mouseClick(hist->rgUsuario->Botao(1), Qt::LeftButton);  // the administrator grants it
        EXPECT_EQ(hist->rgUsuario->ItemIndex(), 1);
        QTest::mouseClick(hist->rgUsuario->Botao(1), Qt::LeftButton);  // nothing asked again
        EXPECT_EQ(hist->rgUsuario->ItemIndex(), 1);
        EXPECT_EQ(m->rowCount(), 1);
        Tecla(h, Qt::Key_Escape);
    });
    roteiro.espera("FADM", [&](QDialog* f) {
        auto* lista = Filho<QComboBox>(f, "DBLookupComboBox1");
        lista->setCurrentIndex(lista->findText("MARIA APARECIDA DOS SANTOS WWW"));
        digita(Filho<QLineEdit>(f, "Edit2"), "a1");
        QTest::mouseClick(botao(f, "BitBtn1"), Qt::LeftButton);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select count(*) from operacaoadm"), "1");
}

// The history period takes whole days (from the first day at 00:00 to the
// end of the last), times read on a 24-hour clock, and "Todos" users needs
// an administrator.
TEST_F(CidadePg, PeriodoEUsuariosDoHistorico) {
    const QDate hoje = QDate::currentDate();
    const QString primeiro = QDate(hoje.year(), hoje.month(), 1).toString("yyyy-MM-dd");
    const QString ultimo = QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString("yyyy-MM-dd");
    const QString seguinte = QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).addDays(1).toString("yyyy-MM-dd");
    const QString ana = sql("select codfuncionario from funcionario where usuario = 'ana'");
    const QString beto = sql("select codfuncionario from funcionario where usuario = 'beto'");
    banco->executa(QStringLiteral(
        "insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, sequenciaregistro,"
        " informacoes, tipoalteracao) values"
        " (%1, '%2 00:00:00', 'Cidade', 'cidade', 1, 0, 'a', 'Inserção'),"
        " (%1, '%2 13:05:00', 'Cidade', 'cidade', 1, 0, 'b', 'Alteração'),"
        " (%1, '%3 23:59:59.5', 'Cidade', 'cidade', 1, 0, 'c', 'Alteração'),"
        " (%1, '%4 00:00:00', 'Cidade', 'cidade', 1, 0, 'd', 'Alteração'),"
        " (%5, '%2 10:00:00', 'Cidade', 'cidade', 1, 0, 'e', 'Alteração'),"
        " (%1, '%2 10:00:00', 'Outro', 'outro', 1, 0, 'f', 'Alteração');")
                       .arg(ana, primeiro, ultimo, seguinte, beto));
    banco->executa("update configuracao2 set retaguardausacartaosenhaadm = false;");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(1);
        Tecla(lista, Qt::Key_F6);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FHistoricoCidade", [&](QDialog* h) {
        auto* hist = static_cast<TFHistoricoPadrao*>(h);
        EXPECT_EQ(hist->dtInicial->date(), QDate(hoje.year(), hoje.month(), 1));
        EXPECT_EQ(hist->rgUsuario->ItemIndex(), 0);
        EXPECT_EQ(hist->rgFiltroRegistro->ItemIndex(), 0);
        TModeloConsulta* m = grade(h)->Modelo();
        QStringList horas;
        for (int i = 0; i < m->rowCount(); ++i) horas << m->data(m->index(i, m->ColunaDoCampo("datahora"))).toString();
        horas.sort();
        const QString p = QDate::fromString(primeiro, "yyyy-MM-dd").toString("dd/MM/yyyy");
        const QString u = QDate::fromString(ultimo, "yyyy-MM-dd").toString("dd/MM/yyyy");
        QStringList esperadas{p + " 00:00:00", p + " 13:05:00", u + " 23:59:59"};
        esperadas.sort();
        EXPECT_EQ(horas, esperadas);
        // "Todos" refused (the dialog closed): back to "Logado".
        QTest::mouseClick(hist->rgUsuario->Botao(1), Qt::LeftButton);
        EXPECT_EQ(hist->rgUsuario->ItemIndex(), 0);
        EXPECT_EQ(m->rowCount(), 3);
        EXPECT_TRUE(dialogos.textos().contains("Senha Incorreta!"));
        // Granted by the administrator: everybody's rows.
        QTest::mouseClick(hist->rgUsuario->Botao(1), Qt::LeftButton);
        EXPECT_EQ(hist->rgUsuario->ItemIndex(), 1);
        EXPECT_EQ(m->rowCount(), 4);
        Tecla(h, Qt::Key_Escape);
    });
    roteiro.espera("FADM", [&](QDialog* f) { f->reject(); });
    roteiro.espera("FADM", [&](QDialog* f) {
        auto* lista = Filho<QComboBox>(f, "DBLookupComboBox1");
        lista->setCurrentIndex(lista->findText("ANA GERENTE"));
        digita(Filho<QLineEdit>(f, "Edit2"), "a1");
        QTest::mouseClick(botao(f, "BitBtn1"), Qt::LeftButton);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select count(*) from operacaoadm"), "1");
}

// "Data / Hora" of the history is a text (dd/mm/yyyy hh:mm:ss) whose order
// is not the order of time across months: the list opens in time order, and
// a click on the title sorts by the stored time, ascending then descending,
// with its arrow.
TEST_F(CidadePg, HistoricoOrdenaDataHoraPeloTempo) {
    const QString ana = sql("select codfuncionario from funcionario where usuario = 'ana'");
    banco->executa(QStringLiteral(
        "insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, sequenciaregistro,"
        " informacoes, tipoalteracao) values"
        " (%1, '2027-01-05 09:00:00', 'Cidade', 'cidade', 1, 0, 'c', 'Alteração'),"
        " (%1, '2026-12-13 20:00:00', 'Cidade', 'cidade', 1, 0, 'b', 'Alteração'),"
        " (%1, '2026-12-02 10:00:00', 'Cidade', 'cidade', 1, 0, 'a', 'Inserção'),"
        " (%1, '2026-12-13 08:00:00', 'Cidade', 'cidade', 1, 0, 'b', 'Alteração');")
                       .arg(ana));
    const QStringList noTempo{"02/12/2026 10:00:00", "13/12/2026 08:00:00", "13/12/2026 20:00:00",
                              "05/01/2027 09:00:00"};
    QStringList inverso = noTempo;
    std::reverse(inverso.begin(), inverso.end());
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(1);
        Tecla(lista, Qt::Key_F6);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FHistoricoCidade", [&](QDialog* h) {
        auto* hist = static_cast<TFHistoricoPadrao*>(h);
        TDBGridC* g = grade(h);
        TModeloConsulta* m = g->Modelo();
        const int coluna = m->ColunaDoCampo("datahora");
        ASSERT_GE(coluna, 0);
        const auto horas = [&] {
            QStringList r;
            for (int i = 0; i < m->rowCount(); ++i) r << m->data(m->index(i, coluna)).toString();
            return r;
        };
        hist->dtInicial->setDate(QDate(2026, 11, 1));
        hist->dtFinal->setDate(QDate(2027, 1, 31));
        QTest::mouseClick(hist->btnFiltroData, Qt::LeftButton);
        EXPECT_EQ(horas(), noTempo);
        QHeaderView* cab = g->horizontalHeader();
        const auto clicaTitulo = [&] {
            QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(cab->sectionViewportPosition(coluna) + 5, 5));
        };
        clicaTitulo();
        EXPECT_EQ(horas(), noTempo);
        EXPECT_EQ(m->headerData(coluna, Qt::Horizontal).toString(), "Data / Hora \u2193");
        clicaTitulo();
        EXPECT_EQ(horas(), inverso);
        EXPECT_EQ(m->headerData(coluna, Qt::Horizontal).toString(), "Data / Hora \u2191");
        // The live search still reads the text shown.
        hist->edtFiltro->setFocus();
        QTest::keyClicks(hist->edtFiltro, "13/12");
        EXPECT_EQ(horas(), (QStringList{"13/12/2026 20:00:00", "13/12/2026 08:00:00"}));
        Tecla(h, Qt::Key_Escape);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// Blanks at either end of a city's name are no part of it: "maringa " is the
// MARINGA of the same state and is refused; blanks alone are no name; a new
// name is stored without them.
TEST_F(CidadePg, NomeComBrancosNasPontas) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        Tecla(lista, Qt::Key_F1);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), "PR");
        digita(Filho<TDBEditC>(f, "DBEditC4"), "4126256");
        const struct {
            QString digitado;
            QString alerta;
            QString fica;  // the name shown after the refusal
        } recusados[] = {
            {"maringa ", "Cidade maringa já Informado no Código 1", "maringa"},
            {"  Maringa", "Cidade Maringa já Informado no Código 1", "Maringa"},
            {" MARINGA  ", "Cidade MARINGA já Informado no Código 1", "MARINGA"},
            {"   ", "Verifique Os Campos Em Negrito!", "   "},
        };
        for (const auto& r : recusados) {
            SCOPED_TRACE(r.digitado.toStdString());
            limpa(nome);
            digita(nome, r.digitado);
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), QStringList{r.alerta});
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->focusWidget(), nome);
            EXPECT_EQ(nome->text(), r.fica);
        }
        limpa(nome);
        digita(nome, " Sarandi  ");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select count(*) from cidade where upper(trim(nomecidade)) = 'MARINGA'"), "1");
    EXPECT_EQ(sql("select '[' || nomecidade || ']' || uf from cidade where codigomunicipio = 4126256"), "[Sarandi]PR");
    EXPECT_TRUE(texto("select informacoes from historicoregistro").contains(".......: Sarandi\r\n"));
}

// The city form on a company database of each encoding: a name with
// accents is saved and edited as typed; a name another city has, told apart
// only by letter case and by blanks the database holds (a no-break space
// stored at its end), is refused; a typed character the database cannot hold
// is named with its field, and nothing is saved (no city, no history row).
class CidadeCodificacao : public CidadeTeste, public ::testing::WithParamInterface<CodificacaoTeste> {
protected:
    CidadeCodificacao() { codificacao_ = GetParam(); }
    // Types any text, letters outside ASCII included, key by key.
    static void digitaTexto(QWidget* w, const QString& texto) {
        w->setFocus();
        DigitaTexto(w, texto);
    }
};

TEST_P(CidadeCodificacao, GravacaoNaCodificacaoDoBanco) {
    banco->executa(QStringLiteral("insert into cidade (nomecidade, uf, codigomunicipio, regiao) values "
                                  "('CURITIBA\u00A0', 'PR', 4106902, 'Sul'), ('SÃO PAULO', 'SP', 3550308, 'Sudeste');"));
    ASSERT_EQ(sql("show server_encoding"), NomeCodificacao(GetParam()));
    const QString curitiba = sql("select codcidade from cidade where codigomunicipio = 4106902");
    const QString saoPaulo = sql("select codcidade from cidade where codigomunicipio = 3550308");
    const QString cod = banco->codificacao();
    const bool utf8 = cod == QLatin1String("UTF8");
    const bool win = cod == QLatin1String("WIN1252");
    auto recusa = [&](const QString& letras) {
        return QStringList{QStringLiteral("O campo 'Cidade' contém caracteres que o banco de dados (%1) não aceita: %2")
                               .arg(cod, letras)};
    };
    const QStringList sucesso{"Operação realizada com sucesso!"};
    const struct {
        QString nome;
        const char* ibge;
        QStringList alerta;
        const char* uf = "PR";
    } novos[] = {
        {"São José dos Pinhais", "4125506", sucesso},
        {"curitiba", "4106903", {"Cidade curitiba já Informado no Código " + curitiba}},
        {"Curitiba\u00A0", "4106904", {"Cidade Curitiba já Informado no Código " + curitiba}},
        // Another case with accents, where the server's own upper() knows
        // ASCII only (LATIN1 and WIN1252 with the C character type).
        {"são paulo", "3550309", {"Cidade são paulo já Informado no Código " + saoPaulo}, "SP"},
        {"SÃO PAULO", "3550310", sucesso, "RJ"},
        {"Ilha ā", "4100001", utf8 ? sucesso : recusa("ā")},
        {"Fim…", "4100002", utf8 || win ? sucesso : recusa("…")},
        {"Ogham\u1680Norte", "4100003", utf8 ? sucesso : recusa("U+1680")},
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        for (size_t i = 0; i < std::size(novos); ++i) Tecla(lista, Qt::Key_F1);
        ASSERT_TRUE(DMCidade->QListaCidade->Locate("codigomunicipio", Variant(qint32(4125506))));
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);
    });
    for (const auto& n : novos) {
        roteiro.espera("FCadastroCidade", [&](QDialog* f) {
            SCOPED_TRACE(n.nome.toStdString());
            auto* nome = Filho<TDBEditC>(f, "DBEditC2");
            digitaTexto(nome, n.nome);
            EXPECT_EQ(nome->text(), n.nome);
            escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), n.uf);
            digita(Filho<TDBEditC>(f, "DBEditC4"), n.ibge);
            const QString historicos = sql("select count(*) from historicoregistro");
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), n.alerta);
            if (n.alerta == sucesso) return;
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(sql("select count(*) from historicoregistro"), historicos);
            Tecla(f, Qt::Key_F10);
        });
    }
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        EXPECT_EQ(nome->text(), "São José dos Pinhais");
        limpa(nome);
        digitaTexto(nome, "São José Ç");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), sucesso);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomecidade from cidade where codigomunicipio = 4125506"), "São José Ç");
    for (const auto& n : novos) {
        if (n.ibge == QLatin1String("4125506")) continue;  // edited afterwards
        const bool gravado = n.alerta == sucesso;
        EXPECT_EQ(sql(QStringLiteral("select coalesce(max(nomecidade), '-') from cidade where codigomunicipio = %1")
                          .arg(n.ibge)),
                  gravado ? n.nome : QStringLiteral("-"))
            << n.nome.toStdString();
    }
    EXPECT_EQ(sql("select count(*) from cidade where upper(btrim(nomecidade, ' ' || chr(160))) = 'CURITIBA'"), "1");
    const QString historico = texto("select string_agg(informacoes, '#' order by codhistoricoregistro) "
                                    "from historicoregistro");
    EXPECT_TRUE(historico.contains("-Anterior..: São José dos Pinhais\r\n-Novo......: São José Ç\r\n"))
        << historico.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, CidadeCodificacao, ::testing::ValuesIn(TodasCodificacoes),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

// The duplicate check of the city form against rows another program wrote:
// the state ignores letter case as the name does ("pr" is PR); a name is a
// duplicate of one told apart only by letter case, and never of one with
// another letter ("avô" is not "AVÕ"). On SQL_ASCII, a database of bytes,
// only ASCII letters fold ("avõ" is new there).
class CidadeDuplicado : public CidadeCodificacao {};

TEST_P(CidadeDuplicado, LinhasDeOutroProgramaEmOutraCaixa) {
    banco->executa(QStringLiteral("insert into cidade (nomecidade, uf, codigomunicipio, regiao) values "
                                  "('TAMBOARA', 'pr', 4126900, 'Sul'), ('AVÕ', 'sp', 3504909, 'Sudeste');"));
    ASSERT_EQ(sql("show server_encoding"), NomeCodificacao(GetParam()));
    const QString tamboara = sql("select codcidade from cidade where codigomunicipio = 4126900");
    const QString avo = sql("select codcidade from cidade where codigomunicipio = 3504909");
    const bool bytes = GetParam() == CodificacaoTeste::SqlAscii;
    const QStringList sucesso{"Operação realizada com sucesso!"};
    const struct {
        QString nome;
        const char* uf;
        const char* ibge;
        QStringList alerta;
    } novos[] = {
        {"tamboara", "PR", "4100011", {"Cidade tamboara já Informado no Código " + tamboara}},
        {"Tamboara", "SP", "4100012", sucesso},
        {"avô", "SP", "4100013", sucesso},
        {"avõ", "SP", "4100014", bytes ? sucesso : QStringList{"Cidade avõ já Informado no Código " + avo}},
        {"AVÕ", "SP", "4100015", {"Cidade AVÕ já Informado no Código " + avo}},
        {"avõ", "PR", "4100016", sucesso},
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        for (size_t i = 0; i < std::size(novos); ++i) Tecla(lista, Qt::Key_F1);
        Tecla(lista, Qt::Key_F9);
    });
    for (const auto& n : novos) {
        roteiro.espera("FCadastroCidade", [&](QDialog* f) {
            SCOPED_TRACE(n.nome.toStdString() + " " + n.uf);
            auto* nome = Filho<TDBEditC>(f, "DBEditC2");
            digitaTexto(nome, n.nome);
            escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), n.uf);
            digita(Filho<TDBEditC>(f, "DBEditC4"), n.ibge);
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), n.alerta);
            if (n.alerta == sucesso) return;
            EXPECT_TRUE(f->isVisible());
            Tecla(f, Qt::Key_F10);
        });
    }
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    for (const auto& n : novos)
        EXPECT_EQ(sql(QStringLiteral("select count(*) from cidade where codigomunicipio = %1").arg(n.ibge)),
                  n.alerta == sucesso ? "1" : "0")
            << n.nome.toStdString() << " " << n.uf;
}

// Every encoding, SQL_ASCII included, by its name.
constexpr CodificacaoTeste ComSqlAscii[] = {CodificacaoTeste::Utf8, CodificacaoTeste::Latin1,
                                            CodificacaoTeste::Win1252, CodificacaoTeste::SqlAscii};
std::string nomeDoTeste(const ::testing::TestParamInfo<CodificacaoTeste>& i) {
    return NomeCodificacao(i.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, CidadeDuplicado, ::testing::ValuesIn(ComSqlAscii), nomeDoTeste);

// A new city whose name fits its 41 characters but not the database's own
// measure: on SQL_ASCII, a database of bytes, "SÃO JOÃO DA BOA VISTA DO
// ÇÃOÇÃOÇÃOÇÃO" (37 characters) takes 47. It is refused in Portuguese,
// naming the field, before anything is written (no city, no history row);
// the name stays as typed with the focus on it, typing goes on there, and
// the first name that fits (41 bytes) is stored as shown. Where the
// database counts characters, it is stored at once.
class CidadeComprimento : public CidadeCodificacao {};

TEST_P(CidadeComprimento, NomeMaiorQueOBancoGuardaRecusadoEmPortugues) {
    const QString longo = QStringLiteral("SÃO JOÃO DA BOA VISTA DO ÇÃOÇÃOÇÃOÇÃO");
    ASSERT_EQ(longo.size(), 37);
    const bool bytes = banco->codificacao() == QLatin1String("SQL_ASCII");
    const QString cidades = sql("select count(*) from cidade");
    const QStringList sucesso{"Operação realizada com sucesso!"};
    auto recusa = [](int ocupa) {
        return QStringList{QStringLiteral("O campo 'Cidade' aceita no máximo 41 bytes no banco de dados (SQL_ASCII), "
                                          "em que cada letra acentuada ocupa mais de um; o texto informado ocupa %1.")
                               .arg(ocupa)};
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        Tecla(lista, Qt::Key_F1);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        digitaTexto(nome, longo);
        escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), "SP");
        digita(Filho<TDBEditC>(f, "DBEditC4"), "3549102");
        nome->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(nome, Qt::Key_End);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        if (!bytes) {
            EXPECT_EQ(dialogos.textos(), sucesso);
            return;
        }
        // 47 bytes, then 42 with the last "ÇÃO" gone (still one too many),
        // then 41.
        const struct {
            int apaga;
            QStringList alerta;
        } passos[] = {{0, recusa(47)}, {3, recusa(42)}, {1, sucesso}};
        for (const auto& p : passos) {
            if (p.apaga > 0) {
                ASSERT_TRUE(Espera([&] { return f->focusWidget() == nome; })) << "the name has no focus";
                for (int i = 0; i < p.apaga; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                dialogos.limpa();
                Tecla(f, Qt::Key_F9);
            }
            EXPECT_EQ(dialogos.textos(), p.alerta);
            if (p.alerta == sucesso) break;
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(sql("select count(*) from cidade"), cidades);
            EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
            EXPECT_EQ(DMCidade->TabCidade->State(), TDataSetState::dsInsert);
        }
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomecidade from cidade where codigomunicipio = 3549102"),
              bytes ? longo.left(33) : longo);
    EXPECT_EQ(sql("select count(*) from historicoregistro"), "1");
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, CidadeComprimento, ::testing::ValuesIn(ComSqlAscii), nomeDoTeste);

// The history period typed key by key, with the cursor at the start of each
// box: the dates keep what was typed; an impossible date, or a start after
// the end, is refused with a message and the list stays as it was; Tab from
// "Até" reaches "Filtrar", and Enter there filters.
TEST_F(CidadePg, PeriodoDoHistoricoDigitado) {
    const QString ana = sql("select codfuncionario from funcionario where usuario = 'ana'");
    banco->executa(QStringLiteral(
        "insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, sequenciaregistro,"
        " informacoes, tipoalteracao) values"
        " (%1, now(), 'Cidade', 'cidade', 1, 0, 'a', 'Alteração'),"
        " (%1, '2025-02-10 09:00:00', 'Cidade', 'cidade', 1, 0, 'b', 'Alteração'),"
        " (%1, '2025-03-05 18:00:00', 'Cidade', 'cidade', 1, 0, 'c', 'Alteração');")
                       .arg(ana));
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(1);
        Tecla(lista, Qt::Key_F6);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FHistoricoCidade", [&](QDialog* h) {
        auto* hist = static_cast<TFHistoricoPadrao*>(h);
        ASSERT_TRUE(AguardaAtiva(h));
        TModeloConsulta* m = grade(h)->Modelo();
        ASSERT_EQ(m->rowCount(), 1);  // this month
        // Types both dates from the start of each box and goes on to Filtrar.
        auto periodo = [&](const char* de, const char* ate) {
            hist->dtInicial->setFocus(Qt::TabFocusReason);
            Tecla(h, Qt::Key_Home);
            QTest::keyClicks(QApplication::focusWidget(), de);
            Tecla(h, Qt::Key_Tab);
            Tecla(h, Qt::Key_Home);
            QTest::keyClicks(QApplication::focusWidget(), ate);
            Tecla(h, Qt::Key_Tab);
            EXPECT_EQ(h->focusWidget(), hist->btnFiltroData);
        };
        const struct {
            const char* de;
            const char* ate;
            QString textoDe, textoAte;
            QString alerta;  // empty: filtered
            int linhas;
        } casos[] = {
            {"31022025", "10032025", "31/02/2025", "10/03/2025", "Data inicial inválida: 31/02/2025", 1},
            {"01022025", "30022025", "01/02/2025", "30/02/2025", "Data final inválida: 30/02/2025", 1},
            {"11032025", "10032025", "11/03/2025", "10/03/2025",
             "Período inválido: a data inicial 11/03/2025 é posterior à data final 10/03/2025.", 1},
            {"10022025", "10022025", "10/02/2025", "10/02/2025", "", 1},
            {"01022025", "10032025", "01/02/2025", "10/03/2025", "", 2},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.de) + " " + c.ate);
            periodo(c.de, c.ate);
            EXPECT_EQ(hist->dtInicial->text(), c.textoDe);
            EXPECT_EQ(hist->dtFinal->text(), c.textoAte);
            dialogos.limpa();
            Tecla(h, Qt::Key_Return);
            if (c.alerta.isEmpty()) {
                EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
            } else {
                EXPECT_EQ(dialogos.textos(), QStringList{c.alerta});
            }
            EXPECT_EQ(m->rowCount(), c.linhas);
        }
        QStringList textos;
        for (int i = 0; i < m->rowCount(); ++i) textos << m->data(m->index(i, m->ColunaDoCampo("datahora"))).toString();
        textos.sort();
        EXPECT_EQ(textos, (QStringList{"05/03/2025 18:00:00", "10/02/2025 09:00:00"}));
        Tecla(h, Qt::Key_Escape);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
}

}  // namespace
