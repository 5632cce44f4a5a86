// "Contém" typed with a backslash, "%" or "_", on PostgreSQL and MariaDB:
// a report filter (its print query and the rows it reads) and the search
// form's Filtro tab (the text filter dialog typed into) find the same rows.
// A backslash is searched as typed; "%" and "_" keep their pattern meaning.
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "apoio/suitedoisdialetos.h"
#include "componentes/filtropadrao.h"
#include "plataforma/consulta.h"
#include "relatorios/definicao.h"
#include "relatorios/impressao.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

class ContemDoisDialetos : public SuiteDoisDialetos<ContemDoisDialetos> {
protected:
    static void SetUpTestSuite() {
        // Backslashes as each server reads its own literals.
        CriaBancos("contem",
                   "create table pasta (codpasta integer primary key, caminho varchar(40));"
                   "insert into pasta values (1, 'C:\\DIR'), (2, 'C:DIR'), (3, 'A_B'), (4, 'AXB'), (5, '50%'),"
                   " (6, '50'), (7, 'D:\\');",
                   "create table pasta (codpasta integer primary key, caminho varchar(40));"
                   "insert into pasta values (1, 'C:\\\\DIR'), (2, 'C:DIR'), (3, 'A_B'), (4, 'AXB'), (5, '50%'),"
                   " (6, '50'), (7, 'D:\\\\');");
    }
    static QList<int> codigos(TConsulta& q) {
        QList<int> r;
        for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName("codpasta").AsInteger();
        std::sort(r.begin(), r.end());  // a subquery's order is the server's own
        return r;
    }
};

const char* const kPastas = "select codpasta, caminho from pasta order by codpasta";

TEST_F(ContemDoisDialetos, BarraPorcentoESublinhado) {
    const struct {
        const char* operador;
        QString digitado;
        QList<int> linhas;
    } casos[] = {
        {"Contém", "c:\\dir", {1}},
        {"Contém", "\\", {1, 7}},
        {"Contém", "c:dir", {2}},
        {"Contém", "a_b", {3, 4}},
        {"Contém", "50%", {5, 6}},
        {"Contém", "\\%", {1, 7}},
        {"Não Contém", "\\", {2, 3, 4, 5, 6}},
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    for (TConexao* con : {conexaoPg_, conexaoMy_}) {
        const char* dialeto = con == conexaoPg_ ? "PostgreSQL" : "MariaDB";
        TConsulta modulo(con);
        modulo.SetSQL(kPastas);
        modulo.Open();
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(dialeto) + " " + c.operador + " " + c.digitado.toStdString());
            // The report: its filter asked, its print query read.
            TFiltroDefinicao f;
            f.tipocampo = "TStringField";
            f.campo = "caminho";
            f.filtro = c.operador;
            f.caption = "Caminho";
            TDefinicaoRelatorio d;
            d.filtros = {f};
            auto q = PreparaConsultaRelatorio(d, modulo, [&](const std::vector<TFiltroDefinicao>&) {
                return std::optional<QStringList>(QStringList{c.digitado});
            });
            ASSERT_TRUE(q);
            EXPECT_FALSE(q->SQL().contains(c.digitado)) << "typed text written into the statement";
            EXPECT_EQ(codigos(*q), c.linhas) << q->SQL().toStdString();
            if (QString(c.operador) != "Contém") continue;
            // The Filtro tab: the text filter dialog typed into.
            auto lista = std::make_unique<TConsulta>(con);
            lista->SetSQL(kPastas);
            lista->Open();
            QPlainTextEdit memo;
            TFiltrosAplicados filtros;
            roteiro.espera("FFiltroString", [&](QDialog* dlg) {
                auto* op = Filho<QComboBox>(dlg, "cbOperador");
                op->setCurrentText(c.operador);
                ASSERT_EQ(op->currentText(), c.operador);
                auto* valor = Filho<QLineEdit>(dlg, "edtcampo");
                valor->setFocus();
                QTest::keyClicks(valor, c.digitado);
                ASSERT_EQ(valor->text(), c.digitado);
                Tecla(dlg, Qt::Key_F9);
            });
            AdicionaFiltro("caminho", "Caminho", "TStringField", filtros, &memo, kPastas, lista.get());
            EXPECT_FALSE(roteiro.pendente());
            EXPECT_EQ(memo.toPlainText(), "Caminho Contém " + c.digitado);
            EXPECT_EQ(codigos(*lista), c.linhas);
        }
    }
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

}  // namespace
