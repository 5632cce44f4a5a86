/*
 * Drives the main window through a fixed tour of forms and saves a picture of each into the given
 * folder once a request file appears there. InstalaDemoTelas polls for that file, consumes it,
 * hands InstalaCondutorModal a callback that passes every dialog it receives to conduz, and
 * triggers the city action. conduz waits for painting, then acts on the dialog by its object name:
 * it takes pictures, clicks buttons that lead to further dialogs, and closes or rejects each one.
 * When the issuing-company form is reached, the callback is cleared and an empty "pronto" file is
 * written to mark the end of the tour.
 */
#include "DemoTelas.h"

#include "UPrincipal.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "formularios/pesquisapadrao.h"
#include "componentes/modeloconsulta.h"
#include "dados/dbDMConexao.h"
#include "relatorios/dbDMRelatorio.h"
#include "plataforma/formulariomodal.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QDialog>
#include <QDir>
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
    // Acts only when the grid exists and has at least one row. Row 0 is made current so that the
    // edit button opens that record. Callers re-check their QPointer afterwards, since the click
    // may open further forms and return only after they close.
    if (auto* grade = f->findChild<TDBGridC*>(QStringLiteral("DGLista")); grade && grade->Modelo()->rowCount() > 0) {
        grade->setCurrentIndex(grade->Modelo()->index(0, 0));
        if (auto* alterar = f->findChild<QPushButton*>(QStringLiteral("BtnAlterar"))) alterar->click();
    }
}

// A form without the named button is skipped silently.
void clica(QDialog* f, const char* botao) {
    if (auto* b = f->findChild<QPushButton*>(QString::fromLatin1(botao))) b->click();
}

// The city list, the city edit form, the city search form with a filter
// dialog, the city list's reports (the first one opened in the designer) and
// then the issuing-company form.
void conduz(TFPrincipal* janela, QDialog* form, const QString& pasta) {
    // QPointers become null if the form or the main window is destroyed during the delay, so the
    // lambda can test them before each use.
    QPointer<QDialog> f(form);
    QPointer<TFPrincipal> principal(janela);
    // The form is the timer's context, so the call is dropped if the form is gone before the delay
    // ends.
    QTimer::singleShot(kEsperaPintura, form, [f, principal, pasta] {
        if (!f) return;
        const QString nome = f->objectName();
        // Order for the list: picture, open the first city (its edit form is pictured by the
        // branch below), the search form, the reports, then close and move on to the issuing
        // company.
        if (nome == QLatin1String("FListaCidade")) {
            f->grab().save(pasta + QStringLiteral("/cidade_lista.png"));
            alteraPrimeiro(f);
            if (f) clica(f, "BtnPesquisa");
            if (f) clica(f, "BtnRelatorio");
            if (f) f->close();
            // Deferred to the event loop so the issuing-company action starts after this handler
            // and the list's closing have returned.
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
            // Rejecting leaves the report record in edit, so the table's change is cancelled when
            // the module exists.
            f->reject();
            if (DMRelatorio) DMRelatorio->TabRelatorio->Cancel();
        } else if (nome == QLatin1String("FEmitente")) {
            f->grab().save(pasta + QStringLiteral("/emitente.png"));
            f->reject();
            if (DMConexao) DMConexao->TabEmitente->Cancel();
            // An empty callback ends the tour; the "pronto" file is created empty, and only its
            // existence matters.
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
            // Choosing the "uf" column and adding a filter opens the text-filter dialog, which the
            // next branch fills; f is re-checked because that click returns only after the dialog
            // ends.
            p->dblColunas->SetKeyValue(Variant(QStringLiteral("uf")));
            p->btnAdicionarFiltro->click();
            if (f) {
                f->grab().save(pasta + QStringLiteral("/cidade_pesquisa_filtro.png"));
                f->close();
            }
        } else if (f->objectName() == QLatin1String("FFiltroString")) {
            auto* op = f->findChild<QComboBox*>(QStringLiteral("cbOperador"));
            auto* valor = f->findChild<QLineEdit*>(QStringLiteral("edtcampo"));
            if (op && valor) {
                // If "Igual" is not in the list, findText gives -1 and the combo box is left with
                // no selection.
                op->setCurrentIndex(op->findText(QStringLiteral("Igual")));
                valor->setText(QStringLiteral("PR"));
            }
            f->grab().save(pasta + QStringLiteral("/filtro_texto.png"));
            if (auto* confirmar = f->findChild<QPushButton*>(QStringLiteral("BtnConfirmar"))) confirmar->click();
        } else {
            // Any other dialog is rejected so the tour never waits on it.
            f->reject();
        }
    });
}

}  // namespace

void InstalaDemoTelas(TFPrincipal* janela, const QString& pasta) {
    // Parented to the window, so the timer is deleted along with it.
    auto* vigia = new QTimer(janela);
    vigia->setInterval(300);
    QObject::connect(vigia, &QTimer::timeout, janela, [janela, vigia, pasta] {
        const QString pedido = pasta + QStringLiteral("/abrir_cidade");
        // The request file is removed and polling stopped before the tour starts, so one request
        // gives exactly one run.
        if (!QFile::exists(pedido)) return;
        QFile::remove(pedido);
        vigia->stop();
        InstalaCondutorModal([janela, pasta](QDialog* f) { conduz(janela, f, pasta); });
        janela->Cidade1->trigger();
    });
    vigia->start();
}
