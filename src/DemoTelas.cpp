#include "DemoTelas.h"

#include "UPrincipal.h"
#include "componentes/dbgridc.h"
#include "componentes/modeloconsulta.h"
#include "plataforma/formulariomodal.h"

#include <QAction>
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
            if (f) f->close();
            InstalaCondutorModal({});
            QFile pronto(pasta + QStringLiteral("/pronto"));
            if (pronto.open(QIODevice::WriteOnly)) pronto.close();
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
