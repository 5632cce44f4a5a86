#pragma once
// The platform's key preview: a form sees every key pressed in it before the
// focused control does. `trata` receives the key event and returns true when
// it used the key up (the control then never sees it).
//
// The filter sits on the application and keeps to the keys of this form and
// the widgets inside it (in its window). A key is seen once, where it is first delivered (the focused
// control, or the form when nothing in it has the focus), not again while it
// travels up to the control's parents.
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

class TPreviaTeclado : public QObject {
    Q_OBJECT
public:
    TPreviaTeclado(QWidget* form, std::function<bool(QKeyEvent*)> trata);
    ~TPreviaTeclado() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QWidget> form_;
    std::function<bool(QKeyEvent*)> trata_;
};
