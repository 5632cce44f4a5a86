#include "formularios/ajudasformulario.h"

#include "componentes/fontedados.h"
#include "formularios/funcoesformulariosinterno.h"
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"
#include "utilitarios/guardaerro.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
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

namespace {

const char* const kCampoEmFoco = "CampoEmFoco";

// The widget itself when it is a field of the form (a place to type or
// choose a value), or null: a data-aware control or a part of one (a radio
// button of a group), or a plain editor (a report filter's value, a date
// box). Buttons and grids are no fields.
QWidget* campoDe(QWidget* form, QWidget* w) {
    if (!w || !form->isAncestorOf(w)) return nullptr;
    for (QWidget* p = w; p && p != form; p = p->parentWidget())
        if (dynamic_cast<IControleDados*>(p)) return w;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return w;
    return nullptr;
}

// A widget that can take the focus now and take what is typed.
bool aceitaFoco(QWidget* form, QWidget* w) {
    if (!w || !form->isAncestorOf(w) || !w->isVisibleTo(form) || !w->isEnabled()) return false;
    if (!(w->focusPolicy() & Qt::TabFocus)) return false;
    return !w->property("readOnly").toBool();
}

// The form's memory of its last focused field.
class CampoEmFoco : public QObject {
public:
    explicit CampoEmFoco(QWidget* form) : QObject(form) {
        setObjectName(QLatin1String(kCampoEmFoco));
        connect(qApp, &QApplication::focusChanged, this, [this, form](QWidget*, QWidget* agora) {
            if (!form->isVisible()) return;
            if (QWidget* c = campoDe(form, agora)) campo = c;
        });
    }
    QPointer<QWidget> campo;
};

}  // namespace

void AcompanhaCampoEmFoco(QWidget* form) {
    if (!form || form->findChild<CampoEmFoco*>(QLatin1String(kCampoEmFoco), Qt::FindDirectChildrenOnly)) return;
    new CampoEmFoco(form);
}

void DevolveFoco(QWidget* form) {
    if (!form || !form->isVisible()) return;
    auto* memoria = form->findChild<CampoEmFoco*>(QLatin1String(kCampoEmFoco), Qt::FindDirectChildrenOnly);
    if (memoria && aceitaFoco(form, memoria->campo)) {
        memoria->campo->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (campoDe(form, w) && aceitaFoco(form, w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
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
