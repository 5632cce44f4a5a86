#pragma once
// Makes the Enter key move the focus to the next control of its form, or
// press the focused button.
#include <QObject>

class QWidget;

class TEnterTabC : public QObject {
    Q_OBJECT
public:
    // The owner must be a form (a window); otherwise raises Exception.
    explicit TEnterTabC(QWidget* owner);
    ~TEnterTabC() override;

    bool EnterAsTab() const { return FEnterAsTab; }
    void SetEnterAsTab(bool valor);
    bool AllowDefault() const { return FAllowDefault; }
    void SetAllowDefault(bool valor) { FAllowDefault = valor; }
    // Enter on a focused check box or radio button ticks it (true, the
    // default) or moves on as from any other control (false).
    bool MarcaComEnter() const { return FMarcaComEnter; }
    void SetMarcaComEnter(bool valor) { FMarcaComEnter = valor; }

    // The form's key handler while EnterAsTab is on. With Enter ('\r'): the
    // focused button is pressed (AllowDefault) or the focus moves to the next
    // tab stop (also from a check box or radio button without
    // MarcaComEnter); an Enter key then becomes no key ('\0').
    void DoEnterAsTab(QObject* sender, QChar& key);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* dono_;
    bool FAllowDefault = true;
    bool FMarcaComEnter = true;
    bool FEnterAsTab = false;
};
