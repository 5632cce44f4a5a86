/*
 * Runs every Qt event delivery under a catch-all. TAplicacao::notify wraps QApplication::notify in
 * EntregaComErroPadrao, which shows the message of any exception that escapes through
 * MostraErroPadrao, stays silent on EAbort, and then reports the event as not handled.
 * MostraErroPadrao hands the text to the dialog interceptor when one is installed, and otherwise
 * shows a modal critical message box.
 */
#include "plataforma/erropadrao.h"

#include "plataforma/excecao.h"
#include "plataforma/interceptadordialogos.h"

#include <QMessageBox>

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

// Each event goes through the wrapper, so a handler that throws does not end the event loop.
bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
    return EntregaComErroPadrao([&] { return QApplication::notify(receptor, evento); });
}

bool EntregaComErroPadrao(const std::function<bool()>& entrega) {
    try {
        return entrega();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MostraErroPadrao(MensagemDe(e));
    } catch (...) {
        MostraErroPadrao(QStringLiteral("Unknown exception"));
    }
    return false;
}

QString TextoErroPadrao(const QString& mensagem) {
    QString texto = mensagem;
    // The last character is compared by its code: only one above '.' gets the full stop. For
    // example "Falha" becomes "Falha.", "Erro!" ('!' is below '.') stays as it is, and an empty
    // message stays empty.
    if (!texto.isEmpty() && texto.back() > QLatin1Char('.')) texto += QLatin1Char('.');
    return texto;
}

void MostraErroPadrao(const QString& mensagem) {
    const QString texto = TextoErroPadrao(mensagem);
    // With an interceptor installed, no box is shown and the call returns at once.
    if (HaInterceptadorDialogos()) {
        PedidoDialogo p;
        p.origem = QStringLiteral("ErroPadrao");
        p.texto = texto;
        p.botoes = QStringList{QStringLiteral("OK")};
        InterceptaDialogo(p);
        return;
    }
    QMessageBox caixa(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), texto, QMessageBox::Ok);
    caixa.exec();
}
