/*
 * Checks that an exception escaping an event handler run through EntregaComErroPadrao becomes one
 * recorded dialog with origin "ErroPadrao", and that the call then returns false. GravadorDialogos
 * captures the dialog requests made while it exists, so each test builds one first. Lancador is a
 * QObject that throws from its handler for QEvent::User.
 */
#include "plataforma/erropadrao.h"

#include "apoio/gravadordialogos.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

namespace {
// Raises from its event handler, as a button handler of the program would.
class Lancador : public QObject {
public:
    std::function<void()> lanca;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) lanca();
        return QObject::event(e);
    }
};

bool entrega(Lancador& alvo) {
    // The lambda's result is what entrega returns when nothing escapes; only the false result
    // after a throw is checked.
    return EntregaComErroPadrao([&] {
        QEvent e(QEvent::User);
        return QCoreApplication::sendEvent(&alvo, &e);
    });
}
}  // namespace

TEST(ErroPadrao, ExcecaoEscapadaEMostradaEOProgramaContinua) {
    GravadorDialogos gravador;
    Lancador alvo;
    alvo.lanca = [] { throw EDatabaseError(QStringLiteral("relation \"mesa\" does not exist")); };
    EXPECT_FALSE(entrega(alvo));
    alvo.lanca = [] { throw std::runtime_error("falhou"); };
    EXPECT_FALSE(entrega(alvo));
    alvo.lanca = [] { throw EConvertError(QStringLiteral("O valor \"x\" não é válido para o tipo número inteiro.")); };
    EXPECT_FALSE(entrega(alvo));
    // EAbort is thrown but shows no dialog, so four throws leave the three requests checked below.
    alvo.lanca = [] { throw EAbort(); };
    EXPECT_FALSE(entrega(alvo));
    // A handler that raises nothing; its result is not checked, only that it adds no dialog.
    alvo.lanca = [] {};
    entrega(alvo);

    ASSERT_EQ(gravador.pedidos().size(), 3);
    for (const auto& p : gravador.pedidos()) EXPECT_EQ(p.origem, "ErroPadrao");
    // A final period is added when the text lacks one, while a message already ending in "." keeps
    // a single period.
    EXPECT_EQ(gravador.textos(), (QStringList{"relation \"mesa\" does not exist.", "falhou.",
                                              "O valor \"x\" não é válido para o tipo número inteiro."}));
}

TEST(ErroPadrao, MostraErroPadraoDeSocket) {
    GravadorDialogos gravador;
    MostraErroPadrao(QStringLiteral("Socket Error # 10061\nConnection refused"));
    ASSERT_EQ(gravador.pedidos().size(), 1);
    EXPECT_EQ(gravador.pedidos()[0].origem, "ErroPadrao");
    EXPECT_EQ(gravador.pedidos()[0].texto, "Socket Error # 10061\nConnection refused.");
    // Empty text stays empty, and text already ending in "!" gets no period.
    EXPECT_EQ(TextoErroPadrao(""), "");
    EXPECT_EQ(TextoErroPadrao("Fim!"), "Fim!");
}
