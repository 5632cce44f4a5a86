// CPF, CNPJ and phone routines of the issuing company's fields.
#include "apoio/bancoteste.h"
#include "apoio/gravadordialogos.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "utilitarios/identificadores.h"

#include <gtest/gtest.h>

#include <memory>

// Dots, slashes, dashes, parentheses, commas and spaces are removed. Every other character,
// letters included, is kept.
TEST(Identificadores, SomenteNumerosTiraSoOsSeparadores) {
    EXPECT_EQ(SomenteNumeros("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(SomenteNumeros("(32) 3333-4444"), "3233334444");
    EXPECT_EQ(SomenteNumeros("1,2 a_b;c"), "12a_b;c");
    EXPECT_EQ(SomenteNumeros(""), "");
}

// A CPF must be exactly 11 digits with no separators, and repeated-digit strings are refused even
// when their check digits work out. Worked case: 111444779 weighted 10 down to 2 sums to 166,
// remainder 1, so the first check digit is 0. Then 1114447790 weighted 11 down to 2 sums to 204,
// remainder 6, so the second is 11 − 6 = 5.
TEST(Identificadores, ValidaCPF) {
    const struct {
        const char* texto;
        bool valido;
    } casos[] = {
        {"11144477735", true},  {"52998224725", true},  {"11144477736", false}, {"11144477725", false},
        {"11111111111", false}, {"00000000000", false}, {"", false},            {"1114447773", false},
        {"111444777350", false}, {"1114447773a", false}, {"111.444.777-35", false},
        {"11144477905", true},  // remainder 1 gives the first check digit 0
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCPF(c.texto), c.valido) << c.texto;
}

// Fourteen zeros pass because their check digits hold, while fourteen ones fail their check
// digits. Worked case: 112223330014 weighted 5,4,3,2,9,8,7,6,5,4,3,2 sums to 111, remainder 1, so
// the first check digit is 0.
TEST(Identificadores, ValidaCNPJ) {
    const struct {
        const char* texto;
        bool valido;
    } casos[] = {
        {"11222333000181", true},  {"11444777000161", true},   {"11222333000182", false},
        {"11222333000191", false}, {"00000000000000", true},   {"11111111111111", false},
        {"1122233300018", false},  {"11222333000A81", false},  {"", false},
        {"11222333001404", true},  // remainder 1 gives the first check digit 0
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCNPJ(c.texto), c.valido) << c.texto;
}

// ConfereCPFCNPJ strips separators and checks by length. A valid entry comes back formatted, and
// an invalid one gives empty text. An entry with nothing typed, even if it holds separators,
// counts as valid with empty text.
TEST(Identificadores, FormataEConfere) {
    EXPECT_EQ(FormataCPF("11144477735"), "111.444.777-35");
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11.222.333/0001-81");
    const struct {
        const char* entrada;
        bool valido;
        const char* texto;
    } casos[] = {
        {"111.444.777-35", true, "111.444.777-35"},
        {"11144477735", true, "111.444.777-35"},
        {"11.222.333/0001-81", true, "11.222.333/0001-81"},
        {"11222333000181", true, "11.222.333/0001-81"},
        {"111.444.777-36", false, ""},
        {"111.111.111-11", false, ""},
        {"00.000.000/0000-00", true, "00.000.000/0000-00"},
        {"00000000000000", true, "00.000.000/0000-00"},
        {"99.999.999/9999-99", false, ""},
        {"11222333000A81", false, ""},
        {"", true, ""},
        {"   ", true, ""},
        {" . / - ", true, ""},  // separators only: nothing was typed
    };
    for (const auto& c : casos) {
        const TResultadoCPFCNPJ r = ConfereCPFCNPJ(c.entrada);
        EXPECT_EQ(r.valido, c.valido) << c.entrada;
        EXPECT_EQ(r.texto, c.texto) << c.entrada;
    }
}

// Separators are removed first, and letters count as characters. Eight or nine characters get an
// empty area code "(  )". Ten or eleven take the first two as the area code. The last four always
// follow the dash, and other lengths come back unchanged.
TEST(Identificadores, TextoTelefone) {
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"32 3333-4444", "(32)3333-4444"},
        {"3333 4444", "(  )3333-4444"},
        {"33334444", "(  )3333-4444"},
        {"933334444", "(  )93333-4444"},
        {"3233334444", "(32)3333-4444"},
        {"32933334444", "(32)93333-4444"},
        {"(32)93333-4444", "(32)93333-4444"},
        {"abcdefgh", "(  )abcd-efgh"},
        {"123", "123"},
        {"123456789012", "123456789012"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoTelefone(c.entrada), c.saida) << c.entrada;
}

TEST(Identificadores, FloatParaTextoPonto) {
    // Expected results use a dot separator and the shortest digits (0.1 + 0.2 gives "0.3").
    // Exponents use a capital E with no plus sign or padding, and a 15-digit whole number is
    // written out in full.
    EXPECT_EQ(FloatParaTextoPonto(1234.5), "1234.5");
    EXPECT_EQ(FloatParaTextoPonto(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatParaTextoPonto(-2), "-2");
    EXPECT_EQ(FloatParaTextoPonto(1e20), "1E20");
    EXPECT_EQ(FloatParaTextoPonto(1.5e-7), "1.5E-7");
    EXPECT_EQ(FloatParaTextoPonto(123456789012345.0), "123456789012345");
}

// The field routines on the issuing company's dataset, as the form's exit
// handlers call them.
TEST(Identificadores, CamposDoEmitente) {
    BancoTestePg banco("identificadores");
    // This makes one emitente row whose cnpjcpf, cpfresponsavel and telefone are still empty.
    banco.executa(
        "insert into cidade (nomecidade, uf) values ('Juiz de Fora', 'MG');"
        "insert into regimetributario (nomeregime) values ('Simples');"
        "insert into emitente (codcidade, codregime, razaosocial) values (1, 1, 'ACME');");
    TConexao con;
    Conecta(con, banco);
    TConsulta q(&con);
    q.SetSQL("select codemitente, cnpjcpf, cpfresponsavel, telefone from emitente");
    q.Open();
    GravadorDialogos dialogos;

    TCampo& cnpj = q.FieldByName("cnpjcpf");
    TCampo& cpf = q.FieldByName("cpfresponsavel");
    TCampo& fone = q.FieldByName("telefone");

    // Browsing: nothing is checked or reported.
    VerificaCPFCNPJ(cnpj, true);
    FormataTelefone(fone);
    EXPECT_TRUE(dialogos.pedidos().isEmpty());

    q.Edit();
    cnpj.SetAsString("11222333000181");
    VerificaCPFCNPJ(cnpj, true);
    EXPECT_EQ(cnpj.AsString(), "11.222.333/0001-81");
    // A valid CPF is taken in either field (the check goes by length).
    cnpj.SetAsString("11144477735");
    VerificaCPFCNPJ(cnpj, true);
    EXPECT_EQ(cnpj.AsString(), "111.444.777-35");
    // An empty optional CPF is not reported.
    VerificaCPFCNPJ(cpf, true);
    EXPECT_TRUE(cpf.AsString().isEmpty());
    EXPECT_TRUE(dialogos.pedidos().isEmpty());
    // A wrong one is reported and kept as typed, to be corrected; without
    // reporting it stays too.
    cpf.SetAsString("111.444.777-36");
    // With reporting off, an invalid value is kept and no alert is raised.
    VerificaCPFCNPJ(cpf, false);
    EXPECT_EQ(cpf.AsString(), "111.444.777-36");
    EXPECT_TRUE(dialogos.pedidos().isEmpty());
    VerificaCPFCNPJ(cpf, true);
    EXPECT_EQ(cpf.AsString(), "111.444.777-36");
    // With reporting on, the same invalid value raises exactly one alert and is still kept.
    ASSERT_EQ(dialogos.textos(), QStringList{"Valor Digitado Incorretamente"});
    // Fourteen zeros are a CNPJ (formatted, no word); fourteen ones are not.
    cnpj.SetAsString("00000000000000");
    VerificaCPFCNPJ(cnpj, true);
    EXPECT_EQ(cnpj.AsString(), "00.000.000/0000-00");
    // The count stays at 1: valid zeros raise no alert.
    EXPECT_EQ(dialogos.textos().size(), 1);
    cnpj.SetAsString("11.111.111/1111-11");
    VerificaCPFCNPJ(cnpj, true);
    EXPECT_EQ(cnpj.AsString(), "11.111.111/1111-11");
    // All ones fail the check, so a second alert is raised and the typed text is kept.
    EXPECT_EQ(dialogos.textos().size(), 2);

    fone.SetAsString("32 3333-4444");
    FormataTelefone(fone);
    EXPECT_EQ(fone.AsString(), "(32)3333-4444");
    cnpj.SetAsString("11222333000181");
    VerificaCPFCNPJ(cnpj, true);
    cpf.SetAsString(QString());  // the wrong CPF corrected by emptying it
    // An emptied optional CPF passes without an alert.
    VerificaCPFCNPJ(cpf, true);
    q.Post();
    // coalesce covers an emptied CPF whether it was stored as null or as an empty string; the
    // stored fields hold the formatted values.
    EXPECT_EQ(banco.consulta("select cnpjcpf || '|' || telefone || '|' || coalesce(cpfresponsavel, '') from emitente")
                  .toStdString(),
              "11.222.333/0001-81|(32)3333-4444|");
}
