/*
 * Turns the consistency warnings of Qt's model tester into GoogleTest failures for the life of a
 * VerificaModelo. It installs a message handler that records and fails on non-debug, non-info
 * messages of category qt.modeltest, and hands every other message to the handler that was
 * installed before.
 */
#include "verificamodelo.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {
// Function-local statics, because the free handler function cannot reach the object's members.
QStringList& avisosColetados() {
    static QStringList l;
    return l;
}
QtMessageHandler& anterior() {
    static QtMessageHandler h = nullptr;
    return h;
}
void trataMensagem(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (contexto.category && qstrcmp(contexto.category, "qt.modeltest") == 0 && tipo != QtDebugMsg &&
        tipo != QtInfoMsg) {
        avisosColetados() << texto;
        ADD_FAILURE() << "QAbstractItemModelTester: " << texto.toStdString();
        return;
    }
    if (anterior()) anterior()(tipo, contexto, texto);
}
}  // namespace

VerificaModelo::VerificaModelo(QAbstractItemModel* modelo) {
    avisosColetados().clear();
    // The handler goes in before the tester exists, so warnings from the tester's first checks are
    // caught too.
    anterior() = qInstallMessageHandler(trataMensagem);
    testador_ = std::make_unique<QAbstractItemModelTester>(
        modelo, QAbstractItemModelTester::FailureReportingMode::Warning);
}

VerificaModelo::~VerificaModelo() {
    // The tester goes first, while trataMensagem is still installed, so its last messages are
    // still caught.
    testador_.reset();
    qInstallMessageHandler(anterior());
    anterior() = nullptr;
}

const QStringList& VerificaModelo::avisos() const { return avisosColetados(); }
