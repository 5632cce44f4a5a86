// Data-aware controls and the grid over a real dataset, driven as a user
// would (QTest keys and clicks, offscreen).
#include "apoio/bancoteste.h"
#include "apoio/espera.h"
#include "apoio/suitepg.h"
#include "apoio/verificamodelo.h"
#include "componentes/colunasgrade.h"
#include "componentes/dbcheckbox.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/dbmemoc.h"
#include "componentes/modeloconsulta.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

class ControlesPg : public SuitePg<ControlesPg> {
protected:
    static void SetUpTestSuite() {
        CriaBanco("controles", QStringLiteral("base.sql"),
            "create table item (coditem serial primary key, nome varchar(30) not null default '',"
            " preco numeric(12,2), ativo boolean default false, grupo integer);"
            "insert into item (nome, preco, ativo, grupo) values ('Zé', 1, true, 1), ('Água', 2, false, 2),"
            " ('caneta', 3, null, 1);");
    }
    void SetUp() override {
        SuitePg::SetUp();
        q_ = std::make_unique<TConsulta>(con_.get());
        q_->SetSQL("select coditem, nome, preco, ativo, grupo from item order by coditem");
        q_->SetCachedUpdates(true);
        q_->Open();
        fonte_ = std::make_unique<TFonteDados>(nullptr, q_.get());
        janela_ = std::make_unique<QWidget>();
        new QVBoxLayout(janela_.get());
    }
    template <class T>
    T* adiciona(T* w) {
        janela_->layout()->addWidget(w);
        return w;
    }
    void mostra() {
        janela_->show();
        QApplication::setActiveWindow(janela_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela_.get()));
    }

    std::unique_ptr<TConsulta> q_;
    std::unique_ptr<TFonteDados> fonte_;
    std::unique_ptr<QWidget> janela_;
};

TEST_F(ControlesPg, DigitarNoControleEditaORegistroPelaFonteDeDados) {
    auto* nome = adiciona(new TDBEditC);
    nome->SetDataSource(fonte_.get());
    nome->SetDataField("nome");
    auto* outro = adiciona(new TDBEditC);
    mostra();
    EXPECT_EQ(nome->text(), "Zé");
    EXPECT_EQ(nome->maxLength(), 30);
    std::vector<TDataSetState> estados;
    QObject::connect(fonte_.get(), &TFonteDados::StateChange, [&](TDataSetState e) { estados.push_back(e); });
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, "Zeca");
    EXPECT_EQ(q_->State(), TDataSetState::dsEdit);  // auto-edit on the first key
    EXPECT_EQ(estados.front(), TDataSetState::dsEdit);
    EXPECT_EQ(nome->text(), "Zeca");                 // nothing typed was lost to the edit
    EXPECT_EQ(q_->FieldByName("nome").AsString(), "Zé");  // written when leaving or posting
    q_->Post();
    EXPECT_EQ(q_->FieldByName("nome").AsString(), "Zeca");
    q_->Next();
    EXPECT_EQ(nome->text(), "Água");
    // Without auto-edit a browsing record refuses the typing.
    fonte_->SetAutoEdit(false);
    nome->setFocus();
    QTest::keyClicks(nome, "x");
    EXPECT_EQ(nome->text(), "Água");
    EXPECT_EQ(q_->State(), TDataSetState::dsBrowse);
    // A field the dataset lacks leaves the control empty and the form usable.
    auto* ruim = adiciona(new TDBEditC);
    ruim->SetDataSource(fonte_.get());
    ruim->SetDataField("naoexiste");
    EXPECT_TRUE(ruim->CampoInvalido());
    EXPECT_TRUE(ruim->text().isEmpty());
    EXPECT_TRUE(ruim->isReadOnly());
    outro->setFocus();
    q_->CancelUpdates();
}

TEST_F(ControlesPg, FiltroDeTeclasDoControleNumerico) {
    auto* e = adiciona(new TDBEditC);
    e->Set_03SomenteNumeros(true);
    mostra();
    struct Caso {
        const char* digitado;
        const char* fica;
    } casos[] = {
        {"12,5", "12,5"}, {"1.250,75", "1.250,75"}, {"a1b2", "12"}, {"-3", "3"}, {"4 5", "45"},
        {",,.", ",,."},   {"x9", "9"},              {"", ""},
    };
    for (const Caso& c : casos) {
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, QString::fromUtf8(c.digitado));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.fica)) << c.digitado;
    }
    // A letter outside ASCII is refused too.
    QKeyEvent acento(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(e, &acento);
    EXPECT_EQ(e->text(), "");
    QTest::keyClicks(e, "7");
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "");
    e->Set_03SomenteNumeros(false);
    QTest::keyClicks(e, "-x");
    EXPECT_EQ(e->text(), "-x");
}

TEST_F(ControlesPg, RotuloNegritoComOFocoEObrigatorioSublinhado) {
    auto* rotuloObrig = adiciona(new QLabel("Nome"));
    auto* obrig = adiciona(new TDBEditC);
    auto* rotuloLivre = adiciona(new QLabel("Preço"));
    auto* livre = adiciona(new TDBEditC);
    auto* semRotulo = adiciona(new TDBEditC);
    obrig->Set_02Titulo(rotuloObrig);
    obrig->Set_01Obrigatorio(true);
    livre->Set_02Titulo(rotuloLivre);
    int entradas = 0, saidas = 0;
    semRotulo->_OnEnter = [&](QObject* s) { entradas += s == semRotulo; };
    semRotulo->_OnExit = [&](QObject* s) { saidas += s == semRotulo; };
    mostra();
    semRotulo->setFocus();  // the window gave the first control the focus
    ASSERT_TRUE(Espera([&] { return semRotulo->hasFocus(); }));
    entradas = saidas = 0;
    auto estilo = [](QLabel* l) {
        return QString("%1%2").arg(l->font().bold() ? "B" : "").arg(l->font().underline() ? "U" : "");
    };
    EXPECT_EQ(estilo(rotuloObrig), "BU");
    EXPECT_EQ(estilo(rotuloLivre), "");
    obrig->setFocus();
    EXPECT_EQ(estilo(rotuloObrig), "B");  // exactly bold while focused
    livre->setFocus();
    EXPECT_EQ(estilo(rotuloObrig), "BU");
    EXPECT_EQ(estilo(rotuloLivre), "B");
    semRotulo->setFocus();
    EXPECT_EQ(estilo(rotuloLivre), "");
    obrig->setFocus();
    // The control without a label still raises its events (each enter with
    // its exit).
    EXPECT_EQ(entradas, 1);
    EXPECT_EQ(saidas, 2);  // it had the focus when counting began
    semRotulo->Set_01Obrigatorio(true);  // no label: nothing restyled
    obrig->Set_01Obrigatorio(false);
    EXPECT_EQ(estilo(rotuloObrig), "");
}

// Another window taking the keyboard, a context menu or a combo's drop-down
// only lend it: the control is not left (no _OnExit, the label stays bold)
// nor entered again when it comes back; leaving for another control is an
// exit. The same for the four controls.
TEST_F(ControlesPg, TrocaDeJanelaEPopupNaoSaoSaidaDoControle) {
    auto* combo = new TDBComboBoxC;
    combo->addItems({"Um", "Dois"});
    auto* lookup = new TDBLookupComboBoxC;
    lookup->SetListSource(fonte_.get());
    lookup->SetKeyField("coditem");
    lookup->SetListField("nome");
    const struct {
        const char* nome;
        QWidget* controle;
        TControleC* c;
        bool listaPropria;  // its own drop-down is the popup
    } casos[] = {
        {"edit", new TDBEditC, nullptr, false},
        {"memo", new TDBMemoC, nullptr, false},
        {"combo", combo, combo, true},
        {"lookup", lookup, lookup, true},
    };
    for (const auto& caso : casos) {
        adiciona(new QLabel(caso.nome))->setObjectName(caso.nome);
        adiciona(caso.controle);
    }
    auto* fim = adiciona(new QLineEdit);
    mostra();
    QWidget outra;
    outra.resize(200, 100);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QWidget* w = caso.controle;
        TControleC* c = caso.c ? caso.c : dynamic_cast<TControleC*>(w);
        ASSERT_NE(c, nullptr);
        auto* rotulo = janela_->findChild<QLabel*>(caso.nome);
        c->Set_02Titulo(rotulo);
        int entradas = 0, saidas = 0;
        fim->setFocus(Qt::TabFocusReason);
        c->_OnEnter = [&](QObject*) { ++entradas; };
        c->_OnExit = [&](QObject*) { ++saidas; };
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
        EXPECT_EQ(entradas, 1);
        EXPECT_TRUE(rotulo->font().bold());

        // A popup opens and closes.
        if (caso.listaPropria) {
            auto* cb = static_cast<QComboBox*>(w);
            cb->showPopup();
            EXPECT_TRUE(Espera([&] { return cb->view()->isVisible(); }, 15000)) << "cb->view()->isVisible()";
            cb->hidePopup();
            EXPECT_TRUE(Espera([&] { return !cb->view()->isVisible(); }, 15000)) << "!cb->view()->isVisible()";
        } else {
            QMenu menu;
            menu.addAction("Copiar");
            menu.popup(w->mapToGlobal(QPoint(2, 2)));
            EXPECT_TRUE(Espera([&] { return menu.isVisible(); }, 15000)) << "menu.isVisible()";
            menu.close();
            EXPECT_TRUE(Espera([&] { return !menu.isVisible(); }, 15000)) << "!menu.isVisible()";
        }
        EXPECT_TRUE(Espera([&] { return w->hasFocus(); }, 15000)) << "w->hasFocus()";
        EXPECT_EQ(saidas, 0);
        EXPECT_EQ(entradas, 1);
        EXPECT_TRUE(rotulo->font().bold());

        // Another window takes the keyboard and gives it back.
        outra.show();
        QApplication::setActiveWindow(&outra);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
        EXPECT_EQ(saidas, 0);
        EXPECT_TRUE(rotulo->font().bold());
        outra.hide();
        mostra();
        EXPECT_TRUE(Espera([&] { return w->hasFocus(); }, 15000)) << "w->hasFocus()";
        EXPECT_EQ(entradas, 1);
        EXPECT_EQ(saidas, 0);

        // Leaving for another control is the exit.
        fim->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(saidas, 1);
        EXPECT_FALSE(rotulo->font().bold());
    }
}

TEST_F(ControlesPg, LookupAvisaCadaMudancaDeChave) {
    TConsulta grupos(con_.get());
    grupos.SetSQL("select * from (values (1, 'Primeiro'), (2, 'Segundo')) as g(codgrupo, nomegrupo)");
    TFonteDados fonteGrupos(nullptr, &grupos);
    auto* lookup = adiciona(new TDBLookupComboBoxC);
    int mudancas = 0;
    lookup->_OnChange = [&](QObject* s) { mudancas += s == lookup; };
    lookup->SetListSource(&fonteGrupos);
    lookup->SetKeyField("codgrupo");
    lookup->SetListField("nomegrupo");
    mudancas = 0;
    grupos.Open();  // the list is read: a change
    EXPECT_EQ(mudancas, 1);
    EXPECT_EQ(lookup->count(), 2);
    // Unbound: Limpar only empties the choice.
    lookup->SetKeyValue(Variant(qint32(2)));
    EXPECT_EQ(lookup->TextoExibido(), "Segundo");
    EXPECT_EQ(mudancas, 2);
    lookup->Limpar();
    EXPECT_EQ(lookup->TextoExibido(), "");
    EXPECT_EQ(mudancas, 3);
    lookup->Limpar();  // key already 0
    EXPECT_EQ(mudancas, 3);
    // Bound: each record with another key is a change, the same key is not.
    lookup->SetDataSource(fonte_.get());
    lookup->SetDataField("grupo");
    EXPECT_EQ(lookup->TextoExibido(), "Primeiro");
    mudancas = 0;
    q_->Next();  // grupo 2
    q_->Next();  // grupo 1
    q_->First();  // grupo 1 again
    EXPECT_EQ(mudancas, 2);
    EXPECT_EQ(lookup->TextoExibido(), "Primeiro");
    // Limpar on a record being edited leaves the field null.
    q_->Edit();
    lookup->Limpar();
    EXPECT_TRUE(q_->FieldByName("grupo").IsNull());
    q_->Cancel();
    // Choosing from the list writes the key into the bound field.
    mostra();
    lookup->setFocus();
    lookup->setCurrentIndex(1);
    emit lookup->activated(1);
    EXPECT_EQ(q_->State(), TDataSetState::dsEdit);
    EXPECT_EQ(q_->FieldByName("grupo").AsInteger(), 2);
    q_->Cancel();
}

TEST_F(ControlesPg, CaixaDeMarcarGravaOCampoLogico) {
    auto* ativo = adiciona(new TDBCheckBox);
    ativo->SetDataSource(fonte_.get());
    ativo->SetDataField("ativo");
    mostra();
    EXPECT_TRUE(ativo->isChecked());
    QTest::mouseClick(ativo, Qt::LeftButton);
    EXPECT_EQ(q_->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(q_->FieldByName("ativo").AsBoolean());
    q_->Cancel();
    EXPECT_TRUE(ativo->isChecked());
}

// The sort-arrow cycle of a title click, one arrow at a time, and the
// saved-order chooser emptied by a title sort.
TEST_F(ControlesPg, OrdenacaoPeloTituloComSetas) {
    q_->DeclaraCampo("nome").SetDisplayLabel("Nome");
    q_->DeclaraCampo("preco").SetDisplayLabel("Preço \u2193");  // a caption of its own with an arrow
    q_->Close();
    q_->Open();
    auto* grade = adiciona(new TDBGridC);
    grade->_01OrdenaPorTitulo = true;
    grade->SetDataSource(fonte_.get());
    VerificaModelo verificador(grade->Modelo());
    auto* escolha = adiciona(new TDBLookupComboBoxC);
    grade->_09DBLookupOrdenacao = escolha;
    escolha->SetKeyValue(Variant(qint32(5)));
    QStringList eventos;
    grade->_03AntesdeOrdenarLista = [&](int c) { eventos << QString("antes %1").arg(c); };
    grade->_04DepoisdeOrdenarLista = [&](int c) { eventos << QString("depois %1").arg(c); };
    mostra();
    const int colNome = grade->Columns()->IndiceDoCampo("nome");
    const int colPreco = grade->Columns()->IndiceDoCampo("preco");
    auto titulo = [&](int c) { return grade->Columns()->Item(c).titulo; };
    auto nomes = [&] {
        QStringList r;
        for (int i = 0; i < grade->Modelo()->rowCount(); ++i)
            r << grade->Modelo()->data(grade->Modelo()->index(i, grade->Modelo()->ColunaDoItem(colNome))).toString();
        return r;
    };
    auto clicaTitulo = [&](int item) {
        QHeaderView* h = grade->horizontalHeader();
        const int secao = grade->Modelo()->ColunaDoItem(item);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, 5));
    };
    clicaTitulo(colNome);
    EXPECT_EQ(q_->IndexFieldNames(), "nome ASC");
    EXPECT_EQ(titulo(colNome), "Nome \u2193");
    EXPECT_TRUE(grade->Columns()->Item(colNome).tituloNegrito);
    EXPECT_EQ(nomes(), (QStringList{"Água", "caneta", "Zé"}));  // Portuguese order
    EXPECT_EQ(escolha->KeyValue().ParaInt32(), 0);
    EXPECT_EQ(eventos, (QStringList{QString("antes %1").arg(colNome), QString("depois %1").arg(colNome)}));
    clicaTitulo(colNome);
    EXPECT_EQ(q_->IndexFieldNames(), "nome DESC");
    EXPECT_EQ(titulo(colNome), "Nome \u2191");
    EXPECT_EQ(nomes(), (QStringList{"Zé", "caneta", "Água"}));
    clicaTitulo(colNome);
    EXPECT_EQ(q_->IndexFieldNames(), "nome ASC");
    clicaTitulo(colPreco);  // another column: the first loses arrow and bold
    EXPECT_EQ(titulo(colNome), "Nome");
    EXPECT_FALSE(grade->Columns()->Item(colNome).tituloNegrito);
    EXPECT_EQ(titulo(colPreco), "Preço \u2193");  // its own arrow went, the sort's came
    EXPECT_EQ(q_->IndexFieldNames(), "preco ASC");
    // After a saved order (no " ASC"), a click sorts that column ascending.
    q_->SetIndexFieldNames(" preco DESC , nome");
    clicaTitulo(colPreco);
    EXPECT_EQ(q_->IndexFieldNames(), "preco ASC");
    // Without title sorting a click does nothing.
    grade->_01OrdenaPorTitulo = false;
    clicaTitulo(colNome);
    EXPECT_EQ(q_->IndexFieldNames(), "preco ASC");
}

TEST_F(ControlesPg, ColunaMarcadorAlternaComCliqueEsquerdo) {
    auto* grade = adiciona(new TDBGridC);
    grade->SetDataSource(fonte_.get());
    QPixmap verdade(16, 16), falso(16, 16);
    verdade.fill(Qt::green);
    falso.fill(Qt::red);
    auto* imgV = adiciona(new QLabel);
    auto* imgF = adiciona(new QLabel);
    imgV->setPixmap(verdade);
    imgF->setPixmap(falso);
    imgV->hide();
    imgF->hide();
    grade->_10UsaCampoMarcador = true;
    grade->_11CampoMarcador = "ativo";
    grade->_11ApplyAposMarcador = true;
    grade->_12ImgTrue = imgV;
    grade->_13ImgFalse = imgF;
    int depois = 0, soltos = 0;
    grade->_OnDepoisExecutarMarcador = [&] { ++depois; };
    grade->_OnMouseUP = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++soltos; };
    mostra();
    const int colAtivo = grade->Modelo()->ColunaDoCampo("ativo");
    const int colNome = grade->Modelo()->ColunaDoCampo("nome");
    auto clica = [&](int linha, int coluna, Qt::MouseButton b) {
        const QRect r = grade->visualRect(grade->Modelo()->index(linha, coluna));
        QTest::mouseClick(grade->viewport(), b, {}, r.center());
    };
    clica(2, colAtivo, Qt::LeftButton);  // null reads as false: becomes true, applied
    EXPECT_EQ(banco_->consulta("select ativo from item where nome = 'caneta'"), "t");
    clica(0, colAtivo, Qt::LeftButton);
    EXPECT_EQ(banco_->consulta("select ativo from item where nome = 'Zé'"), "f");
    clica(0, colAtivo, Qt::RightButton);  // right button: nothing flips
    EXPECT_EQ(banco_->consulta("select ativo from item where nome = 'Zé'"), "f");
    clica(1, colNome, Qt::LeftButton);  // another column: nothing flips, still applied and raised
    EXPECT_EQ(depois, 3);
    EXPECT_EQ(soltos, 4);
    EXPECT_TRUE(grade->EhColunaMarcador("ativo"));
    EXPECT_FALSE(grade->EhColunaMarcador("Ativo"));  // names compare exactly
    banco_->executa("update item set ativo = true where nome = 'Zé'; update item set ativo = null where nome = 'caneta';");
}

TEST(Grade, ListrasComecamCinza) {
    EXPECT_TRUE(TDBGridC::LinhaCinza(0));
    EXPECT_FALSE(TDBGridC::LinhaCinza(1));
    EXPECT_TRUE(TDBGridC::LinhaCinza(2));
}

// The saved text comes back the same, but for the sorted column's marks
// (its arrow and bold title), which the saved order of the rows brings back.
TEST(ColunasGrade, TextoSalvoVoltaIgualEOutrosFormatosNaoMudamNada) {
    TColunasGrade colunas;
    colunas.Define({{"codcidade", "Código \u2193", 80, true, true}, {"nomecidade", "Cidade", 200, false, false}});
    const std::vector<TColunaGrade> esperadas{{"codcidade", "Código", 80, true, false},
                                              {"nomecidade", "Cidade", 200, false, false}};
    const QString texto = colunas.Salva();
    EXPECT_TRUE(texto.startsWith("PAVIK-GRADE 1\n"));
    EXPECT_FALSE(texto.contains("\u2193"));
    TColunasGrade lidas;
    ASSERT_TRUE(lidas.Carrega(texto));
    EXPECT_EQ(lidas.Itens(), esperadas);
    EXPECT_FALSE(lidas.Padrao());
    const char* ruins[] = {"", "TPF0\x0bTColumnsWrapper", "PAVIK-GRADE 2\n{}", "PAVIK-GRADE 1\n{nao json",
                           "PAVIK-GRADE 1\n{\"colunas\":[{\"titulo\":\"sem campo\"}]}"};
    for (const char* r : ruins) {
        QString erro;
        EXPECT_FALSE(lidas.Carrega(QString::fromLatin1(r), &erro)) << r;
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_EQ(lidas.Itens(), esperadas);
    }
}

}  // namespace
