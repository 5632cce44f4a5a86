#pragma once
// Qt's QAbstractItemModelTester over a model for the life of this object,
// with its findings turned into GoogleTest failures: every consistency
// warning the tester gives (category "qt.modeltest") fails the running test
// with the warning's text.
#include <QAbstractItemModelTester>
#include <QStringList>
#include <memory>

class VerificaModelo {
public:
    explicit VerificaModelo(QAbstractItemModel* modelo);
    ~VerificaModelo();
    VerificaModelo(const VerificaModelo&) = delete;
    VerificaModelo& operator=(const VerificaModelo&) = delete;

    // Warnings collected so far (also reported as failures).
    const QStringList& avisos() const;

private:
    std::unique_ptr<QAbstractItemModelTester> testador_;
};
