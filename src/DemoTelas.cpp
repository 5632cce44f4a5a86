#include "DemoTelas.h"

#include "UPrincipal.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "formularios/pesquisapadrao.h"
#include "componentes/modeloconsulta.h"
#include "plataforma/formulariomodal.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Each form is pictured once it has been laid out and painted.
constexpr int kEsperaPintura = 700;

void conduz(QDialog* form, const QString& pasta) {
    QPointer<QDialog> f(form);
    QTimer::singleShot(kEsperaPintura, form, [f, pasta] {
        if (!f) return;
        if (f->objectName() == QLatin1String("FListaCidade")) {
            f->grab().save(pasta + QStringLiteral("/cidade_lista.png"));
            if (auto* grade = f->findChild<TDBGridC*>(QStringLiteral("DGLista")); grade && grade->Modelo()->rowCount() > 0) {
                grade->setCurrentIndex(grade->Modelo()->index(0, 0));
                if (auto* alterar = f->findChild<QPushButton*>(QStringLiteral("BtnAlterar"))) alterar->click();
            }
            if (f)
                if (auto* pesquisar = f->findChild<QPushButton*>(QStringLiteral("BtnPesquisa"))) pesquisar->click();
            if (f) f->close();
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
            p->btnAdicionarFiltro->click();
            if (f) {
                f->grab().save(pasta + QStringLiteral("/cidade_pesquisa_filtro.png"));
                f->close();
            }
        } else if (f->objectName() == QLatin1String("FFiltroString")) {
            auto* op = f->findChild<QComboBox*>(QStringLiteral("cbOperador"));
            auto* valor = f->findChild<QLineEdit*>(QStringLiteral("edtcampo"));
            if (op && valor) {
                op->setCurrentIndex(op->findText(QStringLiteral("Igual")));
                valor->setText(QStringLiteral("PR"));
            }
            f->grab().save(pasta + QStringLiteral("/filtro_texto.png"));
            if (auto* confirmar = f->findChild<QPushButton*>(QStringLiteral("BtnConfirmar"))) confirmar->click();
        } else if (f->objectName() == QLatin1String("FCadastroCidade")) {
            f->grab().save(pasta + QStringLiteral("/cidade_cadastro.png"));
            f->close();
        } else {
            f->reject();
        }
    });
}

}  // namespace

void InstalaDemoTelas(TFPrincipal* janela, const QString& pasta) {
    auto* vigia = new QTimer(janela);
    vigia->setInterval(300);
    QObject::connect(vigia, &QTimer::timeout, janela, [janela, vigia, pasta] {
        const QString pedido = pasta + QStringLiteral("/abrir_cidade");
        if (!QFile::exists(pedido)) return;
        QFile::remove(pedido);
        vigia->stop();
        InstalaCondutorModal([pasta](QDialog* f) { conduz(f, pasta); });
        janela->Cidade1->trigger();
    });
    vigia->start();
}
