#include "formularios/ajudasformulario.h"

#include "componentes/fontedados.h"
#include "formularios/funcoesformulariosinterno.h"
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"
#include "utilitarios/guardaerro.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

using namespace FuncoesFormularios;

void HabilitaHint(QWidget* form) {
    if (form) form->setProperty("ShowHint", true);
}

QStringList ListaString(const QString& texto, const QString& delimitadores) {
    QStringList r;
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("ListaString"), [&] {
        if (texto.isEmpty()) return;
        QString parte;
        for (QChar c : texto) {
            if (delimitadores.contains(c)) {
                r << parte;
                parte.clear();
            } else {
                parte += c;
            }
        }
        r << parte;
    });
    return r;
}

void LimpaControleAtivo(QWidget* form) {
    if (!form) return;
    QWidget* foco = form->focusWidget();
    // The focused control first, then any other whose value is still being
    // typed (one left for a button of the form with a value its field
    // cannot take): a failure puts the focus on that control and goes on to
    // the caller, which says it.
    const auto grava = [](QWidget* w, IControleDados* c) {
        try {
            c->GravaSePendente();
        } catch (...) {
            if (w->isVisible() && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
            throw;
        }
    };
    if (auto* c = dynamic_cast<IControleDados*>(foco)) grava(foco, c);
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<IControleDados*>(w); c && w != foco && c->Pendente()) grava(w, c);
    if (foco) foco->clearFocus();
}

void DescartaControleAtivo(QWidget* form) {
    if (!form) return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        auto* c = dynamic_cast<IControleDados*>(w);
        if (!c || !c->Pendente()) continue;
        try {
            c->GravaSePendente();
        } catch (const Exception&) {
            c->DescartaPendente();
        }
    }
    if (QWidget* foco = form->focusWidget()) foco->clearFocus();
}

TFonteDados* FonteDoFormulario(QWidget* form, const QString& nome) {
    return form ? form->findChild<TFonteDados*>(nome) : nullptr;
}

QPushButton* CriaBotao(QWidget* pai, QBoxLayout* layout, const char* nome, const QString& texto, const char* dica,
                       int alturaMinima) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    if (alturaMinima > 0) b->setMinimumHeight(alturaMinima);
    if (dica) b->setToolTip(QString::fromLatin1(dica));
    layout->addWidget(b);
    return b;
}

QMenu* CriaMenuGrade(QWidget* form, QAbstractItemView* grade, const QString& nome) {
    auto* menu = new QMenu(form);
    menu->setObjectName(nome);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, form,
                     [menu, grade](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
    return menu;
}

QAction* AcaoDoMenu(QMenu* menu, const QString& nome, const QString& texto, QObject* contexto,
                    std::function<void()> f) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(nome);
    QObject::connect(a, &QAction::triggered, contexto, [f] {
        EntregaComErroPadrao([&] {
            f();
            return true;
        });
    });
    return a;
}
