/*
 * Two test hooks poll a folder from the main window's timers. InstalaDemoTelas waits for a request
 * file, then hands conduz to InstalaCondutorModal and opens the city list, so each modal form that
 * opens after that is pictured and driven on to the next one, ending with the issuing-company form
 * and the file "pronto". InstalaOcupacaoTeste reads a work name and a count from "pedido", runs
 * ocupa that many times and writes the elapsed milliseconds to "feito". Each hook stops its own
 * timer while it works, so a request is never read twice.
 */
#include "DemoTelas.h"

#include "UPrincipal.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "formularios/pesquisapadrao.h"
#include "componentes/modeloconsulta.h"
#include "dados/dbDMConexao.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/layout.h"
#include "relatorios/pintor.h"
#include "modulos/sugestao.h"
#include "plataforma/formulariomodal.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Each form is pictured once it has been laid out and painted.
constexpr int kEsperaPintura = 700;

// Opens the first row of a list form for editing.
void alteraPrimeiro(QDialog* f) {
    // Acts only when the grid has rows. Row 0 is made current so that BtnAlterar edits that row.
    // The edit form's own modal loop runs inside click(), which is why callers check the form's
    // QPointer again afterwards.
    if (auto* grade = f->findChild<TDBGridC*>(QStringLiteral("DGLista")); grade && grade->Modelo()->rowCount() > 0) {
        grade->setCurrentIndex(grade->Modelo()->index(0, 0));
        if (auto* alterar = f->findChild<QPushButton*>(QStringLiteral("BtnAlterar"))) alterar->click();
    }
}

// A button that is not there is skipped without notice.
void clica(QDialog* f, const char* botao) {
    if (auto* b = f->findChild<QPushButton*>(QString::fromLatin1(botao))) b->click();
}

// The city list, the city edit form, the city search form with a filter
// dialog, the city list's reports (the first one opened in the designer) and
// then the issuing-company form.
void conduz(TFPrincipal* janela, QDialog* form, const QString& pasta) {
    // Guarded pointers, because a form can be destroyed while a nested form's modal loop runs
    // inside one of the clicks below. Every later use checks f first.
    QPointer<QDialog> f(form);
    QPointer<TFPrincipal> principal(janela);
    // The form is the timer's context, so a form destroyed before kEsperaPintura elapses never
    // gets this call.
    QTimer::singleShot(kEsperaPintura, form, [f, principal, pasta] {
        if (!f) return;
        const QString nome = f->objectName();
        // The list runs the whole chain. Each click opens a form that conduz handles within that
        // click. The list then closes, and the issuing-company form is queued for after.
        if (nome == QLatin1String("FListaCidade")) {
            f->grab().save(pasta + QStringLiteral("/cidade_lista.png"));
            alteraPrimeiro(f);
            if (f) clica(f, "BtnPesquisa");
            if (f) clica(f, "BtnRelatorio");
            if (f) f->close();
            // Queued with delay 0 on the main window, so it runs only once the closed list's loop
            // has unwound back to an event loop.
            QTimer::singleShot(0, principal, [principal] {
                if (principal) principal->Emitente1->trigger();
            });
        } else if (nome == QLatin1String("FCadastroCidade")) {
            f->grab().save(pasta + QStringLiteral("/cidade_cadastro.png"));
            f->close();
        } else if (nome == QLatin1String("FListaRelatorio")) {
            alteraPrimeiro(f);
            if (f) f->close();
        } else if (nome == QLatin1String("FCadastroRelatorio")) {
            f->grab().save(pasta + QStringLiteral("/relatorio_cadastro.png"));
            f->reject();
            // The pending edit on the report table is cancelled as well, after the form is
            // rejected.
            if (DMRelatorio) DMRelatorio->TabRelatorio->Cancel();
        } else if (nome == QLatin1String("FEmitente")) {
            f->grab().save(pasta + QStringLiteral("/emitente.png"));
            f->reject();
            if (DMConexao) DMConexao->TabEmitente->Cancel();
            // The conductor is removed before "pronto" is written. When the script sees that file,
            // no form is being driven any more.
            InstalaCondutorModal({});
            QFile pronto(pasta + QStringLiteral("/pronto"));
            if (pronto.open(QIODevice::WriteOnly)) pronto.close();
        } else if (auto* p = qobject_cast<TFPesquisaPadrao*>(f.data())) {
            // The live search on the name, then a typed filter.
            p->DGLista->Ordenar(QStringLiteral("nomecidade"));
            p->edtPesquisaSimples->setText(QStringLiteral("an"));
            p->grab().save(pasta + QStringLiteral("/cidade_pesquisa.png"));
            p->edtPesquisaSimples->clear();
            p->PcTipoPesquisa->setCurrentWidget(p->TabFiltro);
            p->dblColunas->SetKeyValue(Variant(QStringLiteral("uf")));
            // Adding a filter opens FFiltroString, which the branch below fills in and confirms
            // inside this click. The second picture therefore shows the filter already applied, if
            // the form still exists.
            p->btnAdicionarFiltro->click();
            if (f) {
                f->grab().save(pasta + QStringLiteral("/cidade_pesquisa_filtro.png"));
                f->close();
            }
        } else if (f->objectName() == QLatin1String("FFiltroString")) {
            auto* op = f->findChild<QComboBox*>(QStringLiteral("cbOperador"));
            auto* valor = f->findChild<QLineEdit*>(QStringLiteral("edtcampo"));
            if (op && valor) {
                // If "Igual" is not in the list, findText gives -1 and the combo is left with no
                // selection.
                op->setCurrentIndex(op->findText(QStringLiteral("Igual")));
                valor->setText(QStringLiteral("PR"));
            }
            f->grab().save(pasta + QStringLiteral("/filtro_texto.png"));
            if (auto* confirmar = f->findChild<QPushButton*>(QStringLiteral("BtnConfirmar"))) confirmar->click();
        } else {
            // Any unexpected modal form is rejected, so the chain never waits on it.
            f->reject();
        }
    });
}

}  // namespace

// Polls every 300 ms. The request file is removed and the timer stopped, and never started again,
// so the demo runs at most once for each program run.
void InstalaDemoTelas(TFPrincipal* janela, const QString& pasta) {
    auto* vigia = new QTimer(janela);
    vigia->setInterval(300);
    QObject::connect(vigia, &QTimer::timeout, janela, [janela, vigia, pasta] {
        const QString pedido = pasta + QStringLiteral("/abrir_cidade");
        if (!QFile::exists(pedido)) return;
        QFile::remove(pedido);
        vigia->stop();
        InstalaCondutorModal([janela, pasta](QDialog* f) { conduz(janela, f, pasta); });
        janela->Cidade1->trigger();
    });
    vigia->start();
}

namespace {

// A report of 10,000 cities, laid out and printed to a PDF file.
void imprimeRelatorio(const QString& caminho) {
    // The 10,000 rows are held in memory. Row i carries i, "Cidade i", "PR" and 4100000 + i.
    std::vector<std::vector<QVariant>> dados;
    dados.reserve(10000);
    for (int i = 1; i <= 10000; ++i)
        dados.push_back({i, QStringLiteral("Cidade %1").arg(i), QStringLiteral("PR"), 4100000 + i});
    TModeloLayout m;
    m.titulo = QStringLiteral("Cidades");
    m.empresa = QStringLiteral("EMPRESA");
    m.data = QStringLiteral("01/01/2024");
    m.hora = QStringLiteral("12:00:00");
    const auto coluna = [](const QString& titulo, const QString& campo, double largura) {
        TColunaLayout c;
        c.titulo = titulo;
        c.campo = campo;
        c.largura = largura;
        return c;
    };
    m.colunas = {coluna(QStringLiteral("Código"), QStringLiteral("codcidade"), 60),
                 coluna(QStringLiteral("Cidade"), QStringLiteral("nomecidade"), 260),
                 coluna(QStringLiteral("UF"), QStringLiteral("uf"), 40),
                 coluna(QStringLiteral("Código IBGE"), QStringLiteral("codigomunicipio"), 110)};
    TLinhasMemoria fonte({QStringLiteral("codcidade"), QStringLiteral("nomecidade"), QStringLiteral("uf"),
                          QStringLiteral("codigomunicipio")},
                         std::move(dados));
    // The layout is computed first, then written to the given path.
    GravaPdf(DispoeRelatorio(m, fonte), caminho);
}

// One unit of the requested work for each call. An unknown name does no work, but the conductor is
// still cleared at the end.
void ocupa(TFPrincipal* janela, const QString& trabalho, const QString& pasta) {
    if (trabalho == QLatin1String("cidade")) {
        // Each modal form is rejected on the next turn of its own loop. The city list therefore
        // opens, is shown and closes within trigger().
        InstalaCondutorModal([](QDialog* f) { QTimer::singleShot(0, f, [f] { f->reject(); }); });
        janela->Cidade1->trigger();
    } else if (trabalho == QLatin1String("relatorio")) {
        imprimeRelatorio(pasta + QStringLiteral("/relatorio.pdf"));
    } else if (trabalho == QLatin1String("sugestao")) {
        // Filled in and sent from inside the form's own loop, then closed.
        QTimer::singleShot(0, janela, [] {
            TFSugestao* s = FSugestao;
            if (!s) return;
            s->Edit1->setText(QStringLiteral("Operador"));
            s->MSugestao->setPlainText(QStringLiteral("Mensagem de teste"));
            if (s->ComboBox1->currentText().isEmpty() && s->ComboBox1->count() > 0) s->ComboBox1->setCurrentIndex(0);
            s->BitBtn1->click();
            // Closed once the send has ended (it may run off this thread;
            // the button is offered again then).
            auto* vigia = new QTimer(s);
            // Polled every 50 ms. The form is rejected once the send button is enabled again. The
            // timer is a child of the form and goes away with it.
            QObject::connect(vigia, &QTimer::timeout, s, [s] {
                if (s->BitBtn1->isEnabled()) s->reject();
            });
            vigia->start(50);
        });
        ChamaSugestao();
    }
    // Cleared so that dialogs opened later are no longer closed automatically.
    InstalaCondutorModal({});
}

}  // namespace

// Polls every 100 ms while idle.
void InstalaOcupacaoTeste(TFPrincipal* janela, const QString& pasta) {
    auto* vigia = new QTimer(janela);
    vigia->setInterval(100);
    QObject::connect(vigia, &QTimer::timeout, janela, [janela, vigia, pasta] {
        QFile pedido(pasta + QStringLiteral("/pedido"));
        if (!pedido.exists() || !pedido.open(QIODevice::ReadOnly)) return;
        // For example, "relatorio 3" gives ["relatorio", "3"] and three runs. A missing or
        // non-numeric count gives toInt() 0, raised to 1.
        const QStringList partes = QString::fromUtf8(pedido.readAll()).simplified().split(QLatin1Char(' '));
        pedido.close();
        // The request is removed and the timer stopped before the work, because nested modal loops
        // could otherwise fire the timer again on the same request.
        pedido.remove();
        vigia->stop();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < std::max(1, partes.value(1).toInt()); ++i) ocupa(janela, partes.value(0), pasta);
        QFile feito(pasta + QStringLiteral("/feito"));
        if (feito.open(QIODevice::WriteOnly)) feito.write(QByteArray::number(t.elapsed()));
        feito.close();
        // Restarted so that later requests are served.
        vigia->start();
    });
    vigia->start();
}
