#pragma once
// The program's exception family. Every failure is an exception carrying the
// message shown to the user or written to the error log.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString mensagem) : mensagem_(std::move(mensagem)), utf8_(mensagem_.toUtf8()) {}
    const QString& Message() const noexcept { return mensagem_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString mensagem_;
    QByteArray utf8_;
};

#define PAVIK_EXCECAO(Nome, Base) \
    class Nome : public Base {    \
    public:                       \
        using Base::Base;         \
    };

PAVIK_EXCECAO(EConvertError, Exception)          // text that is not a number or date
PAVIK_EXCECAO(EVariantError, Exception)          // Variant conversions
PAVIK_EXCECAO(EVariantTypeCastError, EVariantError)
PAVIK_EXCECAO(EDatabaseError, Exception)         // errors of the database server or the dataset
// A row to update that another session changed or deleted since it was read
// (the dataset's upWhereChanged update found it changed or gone): nothing was written.
PAVIK_EXCECAO(ERegistroAlterado, EDatabaseError)
PAVIK_EXCECAO(EInOutError, Exception)            // file input/output
PAVIK_EXCECAO(ESocketError, Exception)           // TCP link

// The silent abort: unwinds like any exception but the default error display
// shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

#undef PAVIK_EXCECAO

// Message of any exception caught as std::exception.
inline QString MensagemDe(const std::exception& e) {
    if (auto* p = dynamic_cast<const Exception*>(&e)) return p->Message();
    return QString::fromUtf8(e.what());
}
