#include "plataforma/formulariomodal.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <stdexcept>

namespace {

QStringList passos;

class Dialogo : public QDialog {
public:
    Dialogo() { passos << QStringLiteral("criado"); }
    ~Dialogo() override { passos << QStringLiteral("liberado"); }
};

Dialogo* FDialogo = nullptr;

void aoLiberar() { passos << (FDialogo ? QStringLiteral("trim com global") : QStringLiteral("trim")); }

class FormularioModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        passos.clear();
        FDialogo = nullptr;
    }
    void TearDown() override { InstalaCondutorModal({}); }
};

TEST_F(FormularioModalTest, CriaUsaELiberaNaOrdemMesmoComErro) {
    struct Caso {
        const char* nome;
        bool lanca;
    };
    for (const Caso& c : {Caso{"normal", false}, Caso{"erro", true}}) {
        SCOPED_TRACE(c.nome);
        passos.clear();
        try {
            FormularioModal<Dialogo> form(FDialogo, aoLiberar);
            ASSERT_NE(FDialogo, nullptr);
            EXPECT_EQ(form.Form(), FDialogo);
            if (c.lanca) throw std::runtime_error("falha");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(FDialogo, nullptr);
        // The memory trim runs once the form is gone and the global empty.
        EXPECT_EQ(passos, (QStringList{"criado", "liberado", "trim"}));
    }
}

TEST_F(FormularioModalTest, AninhadoNaoLiberaOFormDeFora) {
    QPointer<Dialogo> externoForm;
    {
        FormularioModal<Dialogo> externo(FDialogo);
        externoForm = externo.Form();
        {
            // A routine run while the outer form is shown finds it in the
            // global: it uses it and leaves it to the outer holder.
            FormularioModal<Dialogo> interno(FDialogo);
            EXPECT_EQ(interno.Form(), externoForm.data());
        }
        EXPECT_FALSE(externoForm.isNull());
        {
            // With the global emptied, a nested alert-like form of its own is
            // freed alone.
            FormularioModal<Dialogo> proprio(FDialogo, std::make_unique<Dialogo>());
            EXPECT_NE(proprio.Form(), externoForm.data());
        }
        EXPECT_FALSE(externoForm.isNull());
        EXPECT_EQ(externo.Form(), externoForm.data());
    }
    EXPECT_TRUE(externoForm.isNull());
    EXPECT_EQ(FDialogo, nullptr);
}

TEST_F(FormularioModalTest, FormDeFabricaEExecutaPeloCondutor) {
    QStringList vistos;
    InstalaCondutorModal([&](QDialog* f) {
        vistos << QString::number(f == FDialogo);
        f->done(7);
    });
    FormularioModal<Dialogo> form(FDialogo, std::make_unique<Dialogo>());
    EXPECT_EQ(form.Executa(), 7);
    EXPECT_EQ(vistos, QStringList{"1"});
}

}  // namespace
