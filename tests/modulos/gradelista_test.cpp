// The city list's grid settings as a user meets them, on a real PostgreSQL:
// the column editor, reached with a right click on the grid, refuses a font
// size no screen shows; "Restaurar Padrão" puts back all the list keeps of
// its layout; settings stored out of bounds, or with the sort arrow in a
// title, open a readable list; the status bar names the saved order in use.
// The stored settings are checked with SQL.
#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "formularios/listapadrao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidadeteste.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace {

const QString kSetaAsc = QStringLiteral(" \u2193");
const QString kSetaDesc = QStringLiteral(" \u2191");

// Columns as a readable text: field, title, width, shown, bold title.
std::string descreve(const std::vector<TColunaGrade>& colunas) {
    QStringList r;
    for (const TColunaGrade& c : colunas)
        r << QStringLiteral("%1 \"%2\" %3%4%5").arg(c.campo, c.titulo).arg(c.largura)
                 .arg(c.visivel ? "" : " oculta", c.tituloNegrito ? " negrito" : "");
    return r.join(" | ").toStdString();
}

class GradeListaPg : public CidadeTeste {
protected:
    // A right click on the grid, then "Colunas" in its menu.
    static void abreColunas(QDialog* lista) {
        auto* l = static_cast<TFListaPadrao*>(lista);
        TDBGridC* g = grade(lista);
        const QPoint ponto(5, 5);
        QContextMenuEvent direito(QContextMenuEvent::Mouse, ponto, g->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(g->viewport(), &direito);
        ASSERT_TRUE(Espera([&] { return l->PopupLayout->isVisible(); }));
        QAction* colunas = l->EditarLayoutdaGrida1;
        ASSERT_EQ(colunas->text(), "Colunas");
        QTest::mouseClick(l->PopupLayout, Qt::LeftButton, {}, l->PopupLayout->actionGeometry(colunas).center());
    }
    static void restaura(QDialog* e) { QTest::mouseClick(Filho<QPushButton>(e, "btnLimparXXX"), Qt::LeftButton); }
    // Clicks the title of the column showing the field.
    static void clicaTitulo(TDBGridC* g, const char* campo) {
        QHeaderView* h = g->horizontalHeader();
        const int secao = g->Modelo()->ColunaDoCampo(campo);
        ASSERT_GE(secao, 0) << campo;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, 5));
    }
    static QString tituloDe(TDBGridC* g, const char* campo) {
        return g->Columns()->Item(g->Columns()->IndiceDoCampo(campo)).titulo;
    }
    // The stored columns of the city list, as written (JSON after the
    // marker line).
    QJsonArray colunasGuardadas() const {
        const QString t = texto("select convert_from(lista, 'UTF8') from configuracaoformulariolistas");
        const qsizetype quebra = t.indexOf('\n');
        EXPECT_EQ(t.left(quebra), "PAVIK-GRADE 1");
        return QJsonDocument::fromJson(t.mid(quebra + 1).toUtf8()).object().value("colunas").toArray();
    }
    void guardaColunas(const QJsonArray& colunas) {
        QJsonObject raiz;
        raiz.insert("colunas", colunas);
        // The stored bytes as they are, whatever the database's encoding
        // holds (a title of an older version may carry an arrow).
        const QByteArray lista = "PAVIK-GRADE 1\n" + QJsonDocument(raiz).toJson(QJsonDocument::Compact);
        banco->executa(QStringLiteral("update configuracaoformulariolistas set lista = decode('%1', 'hex');")
                           .arg(QString::fromLatin1(lista.toHex())));
    }
    static QJsonArray comTitulo(QJsonArray colunas, const QString& campo, const QString& titulo) {
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            QJsonObject o = colunas[i].toObject();
            if (o.value("campo").toString() == campo) o.insert("titulo", titulo);
            colunas[i] = o;
        }
        return colunas;
    }
};

// 999 (and every size out of 6 to 36) is refused with a message, the box
// gets the old size back and the dialog stays open; Esc then closes it with
// the old size. 6 and 36 are taken, and the last one is stored.
TEST_F(GradeListaPg, EditorDeColunasRecusaFonteForaDosLimites) {
    struct Caso {
        const char* digitado;
        bool aceito;
    };
    const Caso casos[] = {{"999", false}, {"5", false}, {"37", false}, {"0", false}, {"6", true}, {"36", true}};
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        for (const Caso& c : casos) {
            const int antes = g->TamanhoFonte();
            roteiro.espera("FEditarLista", [&](QDialog* e) {
                auto* fonte = Filho<QLineEdit>(e, "EdtFonte");
                EXPECT_EQ(fonte->text(), QString::number(antes)) << c.digitado;
                fonte->setFocus();
                fonte->selectAll();
                QTest::keyClicks(fonte, c.digitado);
                dialogos.limpa();
                Tecla(e, Qt::Key_Return);
                if (c.aceito) {
                    EXPECT_FALSE(e->isVisible()) << c.digitado;
                    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
                    return;
                }
                EXPECT_EQ(dialogos.textos(), QStringList{"O Tamanho da Fonte Deve Estar Entre 6 e 36!"}) << c.digitado;
                if (!e->isVisible()) {
                    ADD_FAILURE() << "fechou com " << c.digitado;
                    return;
                }
                EXPECT_EQ(fonte->text(), QString::number(antes)) << c.digitado;
                EXPECT_EQ(e->focusWidget(), fonte);
                Tecla(e, Qt::Key_Escape);
                EXPECT_FALSE(e->isVisible()) << c.digitado;
            });
            abreColunas(lista);
            EXPECT_FALSE(roteiro.pendente());
            EXPECT_EQ(g->TamanhoFonte(), c.aceito ? QString(c.digitado).toInt() : antes) << c.digitado;
        }
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select tamanhofonte from configuracaoformulariolistas"), "36");
}

// However the user leaves a size out of bounds (Enter, Esc, the window's
// close, Tab or Shift+Tab to the next field, a click on the column list),
// the same one message, the box gets the old size back with the focus and
// the dialog stays open; Esc then closes it with the old size. "Restaurar
// Padrão" drops the size typed without a message.
TEST_F(GradeListaPg, EditorDeColunasConfereAFonteDeQualquerSaida) {
    struct Saida {
        const char* nome;
        std::function<void(QDialog*)> sai;
    };
    const Saida saidas[] = {
        {"Enter", [](QDialog* e) { Tecla(e, Qt::Key_Return); }},
        {"Esc", [](QDialog* e) { Tecla(e, Qt::Key_Escape); }},
        {"fechar", [](QDialog* e) { e->close(); }},
        {"Tab", [](QDialog* e) { Tecla(e, Qt::Key_Tab); }},
        {"Shift+Tab", [](QDialog* e) { Tecla(e, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"clique na lista",
         [](QDialog* e) {
             auto* campos = Filho<QListWidget>(e, "clCampos");
             QTest::mouseClick(campos->viewport(), Qt::LeftButton, {}, campos->visualItemRect(campos->item(0)).center());
         }},
    };
    const QString mensagem = "O Tamanho da Fonte Deve Estar Entre 6 e 36!";
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    // 5 typed over the size, no message yet.
    const auto digita5 = [&dialogos](QDialog* e) {
        auto* fonte = Filho<QLineEdit>(e, "EdtFonte");
        fonte->setFocus();
        fonte->selectAll();
        QTest::keyClicks(fonte, "5");
        dialogos.limpa();
        return fonte;
    };
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        const int antes = g->TamanhoFonte();
        for (const Saida& s : saidas) {
            SCOPED_TRACE(s.nome);
            roteiro.espera("FEditarLista", [&](QDialog* e) {
                QLineEdit* fonte = digita5(e);
                s.sai(e);
                ASSERT_TRUE(Espera([&] { return !dialogos.textos().isEmpty(); }));
                EXPECT_EQ(dialogos.textos(), QStringList{mensagem});
                ASSERT_TRUE(e->isVisible());
                EXPECT_EQ(fonte->text(), QString::number(antes));
                EXPECT_EQ(e->focusWidget(), fonte);
                Tecla(e, Qt::Key_Escape);
                EXPECT_FALSE(e->isVisible());
                EXPECT_EQ(dialogos.textos(), QStringList{mensagem});
            });
            abreColunas(lista);
            EXPECT_FALSE(roteiro.pendente());
            EXPECT_EQ(g->TamanhoFonte(), antes);
        }
        roteiro.espera("FEditarLista", [&](QDialog* e) {
            digita5(e);
            restaura(e);
            EXPECT_FALSE(e->isVisible());
        });
        abreColunas(lista);
        EXPECT_EQ(g->TamanhoFonte(), TDBGridC::FontePadrao);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// "Restaurar Padrão" after the user changed everything (the largest font,
// bold, a hidden column, a moved and a widened one) gives exactly the
// layout it gives from the designed list: font size 8, plain, the columns
// with their titles, order, visibility and widths. That is what is stored,
// and what the next opening shows.
TEST_F(GradeListaPg, RestaurarPadraoDevolveTudoOQueAListaGuarda) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    std::vector<TColunaGrade> padrao;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        EXPECT_FALSE(g->FonteNegrito());
        roteiro.espera("FEditarLista", restaura);
        abreColunas(lista);
        EXPECT_EQ(g->TamanhoFonte(), 8);
        EXPECT_FALSE(g->FonteNegrito());
        padrao = g->Columns()->Itens();
        ASSERT_EQ(padrao.size(), 6u);

        roteiro.espera("FEditarLista", [](QDialog* e) {
            auto regiao = Filho<QListWidget>(e, "clCampos")->findItems("Região", Qt::MatchExactly);
            ASSERT_EQ(regiao.size(), 1);
            regiao.first()->setCheckState(Qt::Unchecked);
            QTest::mouseClick(Filho<QCheckBox>(e, "CBNegrito"), Qt::LeftButton);
            auto* fonte = Filho<QLineEdit>(e, "EdtFonte");
            fonte->setFocus();
            fonte->selectAll();
            QTest::keyClicks(fonte, "36");
            Tecla(e, Qt::Key_Return);
        });
        abreColunas(lista);
        ASSERT_EQ(g->TamanhoFonte(), 36);
        QHeaderView* h = g->horizontalHeader();
        h->moveSection(0, 2);
        h->resizeSection(h->logicalIndex(1), 300);
        EXPECT_NE(descreve(g->Columns()->Itens()), descreve(padrao));

        roteiro.espera("FEditarLista", restaura);
        abreColunas(lista);
        EXPECT_EQ(g->TamanhoFonte(), 8);
        EXPECT_FALSE(g->FonteNegrito());
        EXPECT_EQ(descreve(g->Columns()->Itens()), descreve(padrao));
        for (int c = 0; c < g->Modelo()->columnCount(); ++c)
            EXPECT_EQ(g->columnWidth(c), g->Columns()->Item(g->Modelo()->ItemDaColuna(c)).largura) << c;
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    ASSERT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
    EXPECT_EQ(sql("select tamanhofonte || '|' || negrito from configuracaoformulariolistas"), "8|false");
    const QJsonArray guardadas = colunasGuardadas();
    ASSERT_EQ(guardadas.size(), 6);
    for (qsizetype i = 0; i < guardadas.size(); ++i) {
        const QJsonObject o = guardadas[i].toObject();
        const TColunaGrade& p = padrao[static_cast<size_t>(i)];
        EXPECT_EQ(o.value("campo").toString(), p.campo);
        EXPECT_EQ(o.value("titulo").toString(), p.titulo);
        EXPECT_EQ(o.value("largura").toInt(), p.largura) << p.campo.toStdString();
        EXPECT_EQ(o.value("visivel").toBool(), p.visivel) << p.campo.toStdString();
    }

    desconecta();
    conecta("ana", "a1");
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        EXPECT_EQ(grade(lista)->TamanhoFonte(), 8);
        EXPECT_FALSE(grade(lista)->FonteNegrito());
        EXPECT_EQ(descreve(grade(lista)->Columns()->Itens()), descreve(padrao));
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
}

// The header grows with the grid's font: at 14 bold (and at the largest
// size) every title is drawn in that font and the header is as high as its
// text; back at the default font it is as it was at that font.
TEST_F(GradeListaPg, CabecalhoCresceComAFonte) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        QHeaderView* cab = g->horizontalHeader();
        clicaTitulo(g, "nomecidade");  // one bold title, with its arrow
        // The header at the default font ("Restaurar Padrão": 8, plain).
        roteiro.espera("FEditarLista", restaura);
        abreColunas(lista);
        ASSERT_EQ(g->TamanhoFonte(), TDBGridC::FontePadrao);
        QApplication::processEvents();
        const int alturaPadrao = cab->height();
        for (const char* tamanho : {"14", "36"}) {
            SCOPED_TRACE(tamanho);
            roteiro.espera("FEditarLista", [&](QDialog* e) {
                auto* negrito = Filho<QCheckBox>(e, "CBNegrito");
                if (!negrito->isChecked()) QTest::mouseClick(negrito, Qt::LeftButton);
                auto* fonte = Filho<QLineEdit>(e, "EdtFonte");
                fonte->setFocus();
                fonte->selectAll();
                QTest::keyClicks(fonte, tamanho);
                Tecla(e, Qt::Key_Return);
            });
            abreColunas(lista);
            ASSERT_EQ(g->TamanhoFonte(), QString(tamanho).toInt());
            QApplication::processEvents();
            QFont titulo = g->font();
            titulo.setBold(true);
            EXPECT_GE(cab->height(), QFontMetrics(titulo).height());
            TModeloConsulta* m = g->Modelo();
            for (int c = 0; c < m->columnCount(); ++c) {
                const QFont f = m->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>();
                EXPECT_EQ(f.pointSize(), g->TamanhoFonte()) << c;
            }
        }
        roteiro.espera("FEditarLista", restaura);
        abreColunas(lista);
        QApplication::processEvents();
        EXPECT_EQ(g->TamanhoFonte(), TDBGridC::FontePadrao);
        EXPECT_EQ(cab->height(), alturaPadrao);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// Settings stored before sizes were bounded (font 999, columns thousands of
// pixels wide) open a readable list: a size out of 6 to 36 reads as the
// designed font, a width out of 10 to 2000 pixels as the designed width of
// its column; sizes and widths within the bounds are kept.
TEST_F(GradeListaPg, ConfiguracaoGuardadaForaDosLimitesAbreLegivel) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    int fonteDesenhada = 0;
    QMap<QString, int> larguraDesenhada;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        fonteDesenhada = g->TamanhoFonte();
        for (const TColunaGrade& c : g->Columns()->Itens()) larguraDesenhada[c.campo] = c.largura;
        Tecla(lista, Qt::Key_F9);  // stores the designed layout
    });
    cFuncoesModuloCidade::ChamaLista();
    ASSERT_EQ(larguraDesenhada.size(), 6);
    const QJsonArray desenhadas = colunasGuardadas();
    ASSERT_EQ(desenhadas.size(), 6);

    struct Caso {
        int fonte;
        int largura;
        bool guardadas;  // both within the bounds
    };
    const Caso casos[] = {{999, 6763, false}, {999, 10741, false}, {5, 9, false}, {37, 2001, false},
                          {0, 0, false},      {-3, -40, false},    {6, 10, true}, {36, 2000, true}};
    for (const Caso& c : casos) {
        QJsonArray colunas;
        for (const QJsonValue& v : desenhadas) {
            QJsonObject o = v.toObject();
            o.insert("largura", c.largura);
            colunas.append(o);
        }
        guardaColunas(colunas);
        banco->executa(QStringLiteral("update configuracaoformulariolistas set tamanhofonte = %1").arg(c.fonte));
        roteiro.espera("FListaCidade", [&](QDialog* lista) {
            TDBGridC* g = grade(lista);
            EXPECT_EQ(g->TamanhoFonte(), c.guardadas ? c.fonte : fonteDesenhada) << c.fonte;
            TModeloConsulta* m = g->Modelo();
            EXPECT_EQ(m->columnCount(), 6);
            for (int col = 0; col < m->columnCount(); ++col) {
                const QString campo = m->CampoDaColuna(col)->FieldName();
                const int esperada = c.guardadas ? c.largura : larguraDesenhada.value(campo);
                EXPECT_EQ(g->Columns()->Item(m->ItemDaColuna(col)).largura, esperada)
                    << campo.toStdString() << " " << c.largura;
                // (The header draws no section narrower than its own minimum.)
                EXPECT_EQ(g->columnWidth(col), std::max(esperada, g->horizontalHeader()->minimumSectionSize()))
                    << campo.toStdString() << " " << c.largura;
            }
            Tecla(lista, Qt::Key_F9);
        });
        cFuncoesModuloCidade::ChamaLista();
    }
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// A title click sorts and marks the title with its arrow; closing stores
// the bare title (the order is stored by itself) and the next opening marks
// it again from the stored order. A title stored with an arrow by an older
// version reads without it: only the stored order puts an arrow, on the
// column it sorts.
TEST_F(GradeListaPg, SetaDaOrdenacaoNaoFicaNoTituloGuardado) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        clicaTitulo(g, "nomecidade");
        EXPECT_EQ(tituloDe(g, "nomecidade"), "Cidade" + kSetaAsc);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_EQ(sql("select ordenacao from configuracaoformulariolistas"), "nomecidade ASC");
    const QJsonArray guardadas = colunasGuardadas();
    ASSERT_EQ(guardadas.size(), 6);
    for (const QJsonValue& v : guardadas) {
        const QString titulo = v.toObject().value("titulo").toString();
        EXPECT_FALSE(titulo.contains(kSetaAsc) || titulo.contains(kSetaDesc)) << titulo.toStdString();
        if (v.toObject().value("campo").toString() == "nomecidade") {
            EXPECT_EQ(titulo, "Cidade");
            EXPECT_FALSE(v.toObject().value("negrito").toBool());
        }
    }

    struct Caso {
        QString tituloGuardado;
        const char* ordenacao;
        QString cidade;  // the title shown
        QString codigo;
    };
    const Caso casos[] = {
        {"Cidade", "nomecidade ASC", "Cidade" + kSetaAsc, "Código"},
        {"Cidade" + kSetaAsc, "", "Cidade", "Código"},
        {"Cidade" + kSetaDesc, "nomecidade ASC", "Cidade" + kSetaAsc, "Código"},
        {"Cidade" + kSetaAsc, "nomecidade DESC", "Cidade" + kSetaDesc, "Código"},
        {"Cidade" + kSetaAsc, "codcidade DESC", "Cidade", "Código" + kSetaDesc},
    };
    for (const Caso& c : casos) {
        guardaColunas(comTitulo(guardadas, "nomecidade", c.tituloGuardado));
        banco->executa(QStringLiteral("update configuracaoformulariolistas set ordenacao = '%1'").arg(c.ordenacao));
        roteiro.espera("FListaCidade", [&](QDialog* lista) {
            TDBGridC* g = grade(lista);
            EXPECT_EQ(tituloDe(g, "nomecidade"), c.cidade) << c.ordenacao;
            EXPECT_EQ(tituloDe(g, "codcidade"), c.codigo) << c.ordenacao;
            const int cidade = g->Columns()->IndiceDoCampo("nomecidade");
            EXPECT_EQ(g->Columns()->Item(cidade).tituloNegrito, c.cidade != "Cidade") << c.ordenacao;
            Tecla(lista, Qt::Key_F9);
        });
        cFuncoesModuloCidade::ChamaLista();
        EXPECT_EQ(comTitulo(colunasGuardadas(), "nomecidade", "Cidade"), comTitulo(guardadas, "nomecidade", "Cidade"))
            << c.ordenacao;
        EXPECT_FALSE(texto("select convert_from(lista, 'UTF8') from configuracaoformulariolistas").contains(kSetaAsc));
    }
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// A saved sort order names no direction for an ascending column (" nomecidade"):
// it sorts, but draws no arrow and no bold title, neither when it is chosen
// (after a title click had drawn one) nor when the list opens in it with the
// order itself deleted; a click on its column then sorts it ascending.
TEST_F(GradeListaPg, OrdenacaoSalvaSemDirecaoNaoDesenhaSeta) {
    banco->executa(
        "insert into ordenacao (modulo, nomeordenacao, posicionainiciolista) values ('Cidade', 'POR CIDADE', true);"
        "insert into ordenacaocampo (codordenacao, campo, caption, decrescente, posicao) values"
        " (1, 'nomecidade', 'Cidade', false, 1);");
    const auto semSeta = [](TDBGridC* g) {
        for (const TColunaGrade& c : g->Columns()->Itens()) {
            EXPECT_FALSE(c.titulo.contains(kSetaAsc) || c.titulo.contains(kSetaDesc)) << c.titulo.toStdString();
            EXPECT_FALSE(c.tituloNegrito) << c.titulo.toStdString();
        }
    };
    const auto cidades = [](TDBGridC* g) {
        QStringList r;
        TModeloConsulta* m = g->Modelo();
        for (int l = 0; l < m->rowCount(); ++l)
            r << m->data(m->index(l, m->ColunaDoCampo("nomecidade"))).toString();
        return r;
    };
    const QStringList porNome{"CASCAVEL", "LONDRINA", "MARINGA"};
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        auto* l = static_cast<TFListaPadrao*>(lista);
        TDBGridC* g = grade(lista);
        clicaTitulo(g, "nomecidade");
        clicaTitulo(g, "nomecidade");
        ASSERT_EQ(tituloDe(g, "nomecidade"), "Cidade" + kSetaDesc);
        escolhe(l->dblOrdenacao, "POR CIDADE");
        EXPECT_EQ(Filho<QLabel>(lista, "PainelStatus2")->text(), "Ordenação :  POR CIDADE");
        EXPECT_EQ(cidades(g), porNome);
        semSeta(g);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_EQ(sql("select ordenacao from configuracaoformulariolistas"), " nomecidade");

    banco->executa("delete from ordenacaocampo; delete from ordenacao;");
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        EXPECT_EQ(static_cast<TFListaPadrao*>(lista)->CodigoUltimaOrdenacao, 0);
        EXPECT_EQ(cidades(g), porNome);
        semSeta(g);
        clicaTitulo(g, "nomecidade");
        EXPECT_EQ(tituloDe(g, "nomecidade"), "Cidade" + kSetaAsc);
        EXPECT_EQ(cidades(g), porNome);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// The status bar names the order the rows are in: the clicked column, the
// saved order chosen in " Ordenação Personalizada " (also when the list
// opens with it remembered), and the clicked column again after that.
TEST_F(GradeListaPg, StatusNomeiaAOrdenacaoEscolhida) {
    banco->executa(
        "insert into ordenacao (modulo, nomeordenacao, posicionainiciolista) values ('Cidade', 'POR UF', true);"
        "insert into ordenacaocampo (codordenacao, campo, caption, decrescente, posicao) values"
        " (1, 'uf', 'UF', false, 1), (1, 'nomecidade', 'Cidade', false, 2);");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        auto* l = static_cast<TFListaPadrao*>(lista);
        auto* status = Filho<QLabel>(lista, "PainelStatus2");
        clicaTitulo(grade(lista), "codcidade");
        EXPECT_EQ(status->text(), "Ordenação :  Código");
        escolhe(l->dblOrdenacao, "POR UF");
        EXPECT_EQ(l->CodigoUltimaOrdenacao, 1);
        EXPECT_EQ(status->text(), "Ordenação :  POR UF");
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        auto* status = Filho<QLabel>(lista, "PainelStatus2");
        EXPECT_EQ(static_cast<TFListaPadrao*>(lista)->CodigoUltimaOrdenacao, 1);
        EXPECT_EQ(status->text(), "Ordenação :  POR UF");
        Tecla(lista, Qt::Key_F5);
        EXPECT_EQ(status->text(), "Ordenação :  POR UF");
        clicaTitulo(grade(lista), "nomecidade");
        EXPECT_EQ(status->text(), "Ordenação :  Cidade");
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

}  // namespace
