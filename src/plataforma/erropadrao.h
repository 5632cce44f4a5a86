#pragma once
// The application's default error display: an exception that escapes an event
// handler is shown in a message box and the program goes on running. The
// silent abort (EAbort) shows nothing.
#include <QApplication>
#include <functional>

class TAplicacao : public QApplication {
    Q_OBJECT
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Runs one event delivery under the default error display: an escaping
// exception is shown (EAbort silently) and the delivery counts as not handled.
bool EntregaComErroPadrao(const std::function<bool()>& entrega);

// Text shown for an exception message: a full stop is added when the message
// does not already end in one (or in another punctuation below it).
QString TextoErroPadrao(const QString& mensagem);
// Shows the message as the default error display does (also used for socket
// errors). Goes through the dialog seam when an interceptor is installed
// (origem "ErroPadrao").
void MostraErroPadrao(const QString& mensagem);
