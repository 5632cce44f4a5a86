/*
 * Loads Qt's pt_BR catalogs from Qt's translations folder into a translator and installs it in the
 * application, returning nullptr when loading or installing fails.
 */
#include "plataforma/traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* CarregaTraducoesQt() {
    // The application object becomes the owner of the translator.
    auto* tradutor = new QTranslator(QCoreApplication::instance());
    // "qt_pt_BR" gathers the catalogs of Qt's modules (qtbase_pt_BR among them).
    if (!tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(tradutor)) {
        delete tradutor;
        return nullptr;
    }
    return tradutor;
}
