// Test main: a QApplication (offscreen platform) around GoogleTest, so widget,
// socket and database tests run with a real event loop available.
#include "servidorproprio.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool listando = false;
    for (int i = 1; i < argc; ++i) listando = listando || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    // The process's own database server, when its tests ask for one (not
    // for listing them).
    std::unique_ptr<ServidorPgProprio> servidor;
    if (!listando) {
        servidor = std::make_unique<ServidorPgProprio>();
        if (!servidor->Erro().isEmpty()) {
            std::fprintf(stderr, "%s\n", servidor->Erro().toLocal8Bit().constData());
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
