// The JSON layer over a test entity with one property of every kind: the
// exact text written (the contract with the peers), the round trip of
// extreme values, Qt's own JSON reader as an oracle of validity, and the
// reader's refusals, each leaving the object as it was.
#include "orm/datahoratexto.h"
#include "orm/json/jsonbr.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"
#include "plataforma/padroes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

// Lets googletest print a QString in a failure message as its UTF-8 text between double quotes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Small entity used as the nested object and as the element of the nested list; each Campo gives
// the same name twice, and the written keys match it ("id", "nome", "quando").
class TFilhoJ : public TclEntidade {
public:
    qint32 Id = 0;
    QString Nome;
    TDateTime Quando;

    // Builds the property description once, in a function-local static, and ClasseInfo hands the
    // same instance to the generic JSON code; the order of the Prop calls is the order of the keys
    // in the written text.
    static const TInfoClasse& Info() {
        using C = TFilhoJ;
        static const TInfoClasse info = TDescreve<C>("TFilhoJ")
            .Prop("Id", &C::Id, Campo("id", "id"))
            .Prop("Nome", &C::Nome, Campo("nome", "nome"))
            .Prop("Quando", &C::Quando, Campo("quando", "quando"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// One member of every kind the JSON layer reads and writes, plus one with no Campo and one with an
// alias, so that a single object covers every writer and reader path.
class TTodos : public TclEntidade {
public:
    qint32 Inteiro = 0;
    qint64 Grande = 0;
    QString Texto;
    bool Ativo = false;
    double Real = 0.0;
    Currency Moeda;
    TDate Dia;
    TTime Hora;
    TDateTime Momento;
    Variant Livre;
    QByteArray Bytes;
    TBlob Blob;
    Nullable<qint32> NInt;
    Nullable<qint64> NInt64;
    Nullable<QString> NTexto;
    Nullable<bool> NBool;
    Nullable<double> NReal;
    Nullable<Currency> NMoeda;
    Nullable<TDate> NDia;
    Nullable<TTime> NHora;
    Nullable<TDateTime> NMomento;
    std::shared_ptr<TFilhoJ> Filho;
    std::shared_ptr<TObjectList<TFilhoJ>> Filhos;
    QString SemCampo;
    QString Apelidado;

    // TextoInicial shows which name becomes the JSON key: "Grande" is written as "grande", the
    // second Campo argument. SemCampo, with no Campo, is written under its property name.
    // Apelidado is written as "apelido", from its alias, not as "x".
    static const TInfoClasse& Info() {
        using C = TTodos;
        static const TInfoClasse info = TDescreve<C>("TTodos")
            .Prop("Inteiro", &C::Inteiro, Campo("inteiro", "inteiro"))
            .Prop("Grande", &C::Grande, Campo("Grande", "grande"))
            .Prop("Texto", &C::Texto, Campo("texto", "texto"))
            .Prop("Ativo", &C::Ativo, Campo("ativo", "ativo"))
            .Prop("Real", &C::Real, Campo("real", "real"))
            .Prop("Moeda", &C::Moeda, Campo("moeda", "moeda"))
            .Prop("Dia", &C::Dia, Campo("dia", "dia"))
            .Prop("Hora", &C::Hora, Campo("hora", "hora"))
            .Prop("Momento", &C::Momento, Campo("momento", "momento"))
            .Prop("Livre", &C::Livre, Campo("livre", "livre"))
            .Prop("Bytes", &C::Bytes, Campo("bytes", "bytes"))
            .Prop("Blob", &C::Blob, Campo("blob", "blob"))
            .Prop("NInt", &C::NInt, Campo("nint", "nint"))
            .Prop("NInt64", &C::NInt64, Campo("nint64", "nint64"))
            .Prop("NTexto", &C::NTexto, Campo("ntexto", "ntexto"))
            .Prop("NBool", &C::NBool, Campo("nbool", "nbool"))
            .Prop("NReal", &C::NReal, Campo("nreal", "nreal"))
            .Prop("NMoeda", &C::NMoeda, Campo("nmoeda", "nmoeda"))
            .Prop("NDia", &C::NDia, Campo("ndia", "ndia"))
            .Prop("NHora", &C::NHora, Campo("nhora", "nhora"))
            .Prop("NMomento", &C::NMomento, Campo("nmomento", "nmomento"))
            .Prop("Filho", &C::Filho, Campo("filho", "filho"))
            .Prop("Filhos", &C::Filhos, Campo("filhos", "filhos"))
            .Prop("SemCampo", &C::SemCampo)
            .Prop("Apelidado", &C::Apelidado, Campo("x", "x", "t"), AliasCampo("Apelido"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// Parse fills Filho and Filhos only when they already exist (see the TTodos sem block), so every
// test that reads nested data starts from this helper.
std::unique_ptr<TTodos> NovoComFilhos() {
    auto t = std::make_unique<TTodos>();
    t->Filho = std::make_shared<TFilhoJ>();
    t->Filhos = std::make_shared<TObjectList<TFilhoJ>>();
    return t;
}

// Turns a calendar date and time into the numeric value held by TDate, TTime and TDateTime; the
// time defaults to midnight. As the "hora e data" case shows, day zero is 1899-12-30 and the
// fraction is the time of day: 10.5 / 24 is 10:30.
double Quando(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s));
}

// The text of a new TTodos, every member at its initial value (no nested
// objects).
const char* const TextoInicial =
    "{\"inteiro\":0,\"grande\":0,\"texto\":\"\",\"ativo\":false,\"real\":0,\"moeda\":0,\"dia\":null,\"hora\":null,"
    "\"momento\":null,\"livre\":null,\"bytes\":[],\"blob\":\"\",\"nint\":null,\"nint64\":null,\"ntexto\":null,"
    "\"nbool\":null,\"nreal\":null,\"nmoeda\":null,\"ndia\":null,\"nhora\":null,\"nmomento\":null,\"filho\":null,"
    "\"filhos\":null,\"SemCampo\":\"\",\"apelido\":\"\"}";

// Brazilian settings (decimal comma) and time zone for every test here.
class EntidadeJson : public ::testing::Test {
protected:
    // Format settings, the default locale and TZ are process-wide, so each is saved here and
    // restored in TearDown; otherwise later tests would inherit the comma decimal and the zone.
    // FormatSettings is reset to a default-built TFormatSettings before the locale changes. tzset
    // makes the C runtime reread TZ.
    void SetUp() override {
        salvo_ = FormatSettings();
        FormatSettings() = TFormatSettings();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // An empty saved value is taken as "TZ was not set", and TearDown then unsets it instead
        // of setting it empty.
        tz_ = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
    }
    void TearDown() override {
        FormatSettings() = salvo_;
        QLocale::setDefault(QLocale::c());
        // Restores TZ as it was before SetUp, and tzset makes the C runtime take the restored
        // value.
        if (tz_.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", tz_);
        tzset();
    }
    TFormatSettings salvo_;
    QByteArray tz_;
};

}  // namespace

// A fresh object writes zero dates as a bare null, an empty byte array as [] and an empty blob as
// "". Only the first 110 characters of the data-access writer's text are compared, so only its
// prefix up to the three date members is pinned here.
TEST_F(EntidadeJson, TextoDeUmaEntidadeNova) {
    TTodos t;
    EXPECT_EQ(t.ToJSON(), TextoInicial);
    // The data-access object's writer keeps a zero plain date as the string "null".
    EXPECT_EQ(TJsonBrObject::ObjectToJson(&t).left(110),
              QString("{\"inteiro\":0,\"grande\":0,\"texto\":\"\",\"ativo\":false,\"real\":0,\"moeda\":0,\"dia\":\"null\","
                      "\"hora\":\"null\",\"momento\":\"null\",").left(110));
    // With the second argument true, the writer puts a "ClassName" member before the properties.
    EXPECT_EQ(TJsonBrObject::ObjectToJson(&t, true).left(31), "{\"ClassName\":\"TTodos\",\"inteiro\"");
    // A null object is written as the bare word null, and an empty list as "[]".
    EXPECT_EQ(TJsonBrObject::ObjectToJson(nullptr), "null");
    TObjectList<TFilhoJ> vazia;
    EXPECT_EQ(TJsonBr::ObjectListToJsonString(vazia), "[]");
}

// Each case sets some members, checks the exact text of one member and reads
// the text back into a fresh object, which must write the same text.
TEST_F(EntidadeJson, IdaEVoltaDeCadaTipo) {
    // One row of the round-trip table. When mesmoTexto is false, the value read back is not the
    // value written (for example, the word null), so only confere checks it.
    struct Caso {
        const char* nome;
        std::function<void(TTodos&)> define;
        const char* trecho;  // must appear in the text
        std::function<void(const TTodos&)> confere;
        bool mesmoTexto = true;  // the object read writes the same text
    };
    // 57 bytes make exactly 76 Base64 characters (57 × 4 / 3). The expected fragments show a CR
    // LF, written as \r\n escapes, after those 76 characters, and the 58th byte starting a new
    // line ("\r\nAQ==").
    const QByteArray b57(57, '\xAB'), b58(58, '\x01');
    // Worked values: Moeda counts ten-thousandths, so the qint64 maximum 9223372036854775807 is
    // written as 922337203685477.5807, and 100000 as 10. The sum 0.1 + 0.2 is written as 0.3 and
    // reads back as the double 0.3. Any-case "null" text is written as a bare null and reads back
    // empty. Nested members and byte arrays use ", " as separator, while top-level members use ","
    // alone.
    const Caso casos[] = {
        {"inteiros extremos", [](TTodos& t) { t.Inteiro = std::numeric_limits<qint32>::min(); t.Grande = std::numeric_limits<qint64>::min(); },
         "\"inteiro\":-2147483648,\"grande\":-9223372036854775808,",
         [](const TTodos& t) { EXPECT_EQ(t.Inteiro, std::numeric_limits<qint32>::min()); EXPECT_EQ(t.Grande, std::numeric_limits<qint64>::min()); }},
        {"inteiros maximos", [](TTodos& t) { t.Inteiro = std::numeric_limits<qint32>::max(); t.Grande = std::numeric_limits<qint64>::max(); t.NInt64 = std::numeric_limits<qint64>::max(); },
         "\"grande\":9223372036854775807,",
         [](const TTodos& t) { EXPECT_EQ(t.Grande, std::numeric_limits<qint64>::max()); EXPECT_EQ(t.NInt64.GetValue(), std::numeric_limits<qint64>::max()); }},
        {"real com virgula no sistema", [](TTodos& t) { t.Real = 1234.5; }, "\"real\":1234.5,",
         [](const TTodos& t) { EXPECT_EQ(t.Real, 1234.5); }},
        {"real grande", [](TTodos& t) { t.Real = 1e20; }, "\"real\":1E20,", [](const TTodos& t) { EXPECT_EQ(t.Real, 1e20); }},
        {"real pequeno", [](TTodos& t) { t.Real = -1.5e-7; }, "\"real\":-1.5E-7,", [](const TTodos& t) { EXPECT_EQ(t.Real, -1.5e-7); }},
        {"real de 17 digitos", [](TTodos& t) { t.Real = 0.1 + 0.2; }, "\"real\":0.3,", [](const TTodos& t) { EXPECT_EQ(t.Real, 0.3); }},
        {"real inteiro", [](TTodos& t) { t.Real = 10.0; t.NReal = 2.5; }, "\"real\":10,", [](const TTodos& t) { EXPECT_EQ(t.Real, 10.0); EXPECT_EQ(t.NReal.GetValue(), 2.5); }},
        {"moeda maxima", [](TTodos& t) { t.Moeda = Currency::DeDezMilesimos(std::numeric_limits<qint64>::max()); },
         "\"moeda\":922337203685477.5807,",
         [](const TTodos& t) { EXPECT_EQ(t.Moeda.dezMilesimos, std::numeric_limits<qint64>::max()); }},
        {"moeda minima", [](TTodos& t) { t.Moeda = Currency::DeDezMilesimos(std::numeric_limits<qint64>::min()); t.NMoeda = Currency::DeDezMilesimos(-1); },
         "\"moeda\":-922337203685477.5808,",
         [](const TTodos& t) { EXPECT_EQ(t.Moeda.dezMilesimos, std::numeric_limits<qint64>::min()); EXPECT_EQ(t.NMoeda.GetValue().dezMilesimos, -1); }},
        {"moeda redonda", [](TTodos& t) { t.Moeda = Currency::DeDezMilesimos(100000); }, "\"moeda\":10,",
         [](const TTodos& t) { EXPECT_EQ(t.Moeda.dezMilesimos, 100000); }},
        {"datas antes de 1899", [](TTodos& t) { t.Momento = TDateTime(Quando(1850, 6, 15, 10, 20, 30)); t.Dia = TDate(Quando(1800, 1, 1)); },
         "\"dia\":\"1800-01-01\",\"hora\":null,\"momento\":\"1850-06-15 10:20:30\",",
         [](const TTodos& t) { EXPECT_EQ(t.Momento.valor, Quando(1850, 6, 15, 10, 20, 30)); EXPECT_EQ(t.Dia.valor, Quando(1800, 1, 1)); }},
        {"hora no buraco do horario de verao", [](TTodos& t) { t.Momento = TDateTime(Quando(2018, 11, 4, 0, 30)); t.NMomento = TDateTime(Quando(2018, 11, 4, 0, 45, 5)); },
         "\"momento\":\"2018-11-04 00:30:00\",",
         [](const TTodos& t) { EXPECT_EQ(t.Momento.valor, Quando(2018, 11, 4, 0, 30)); EXPECT_EQ(t.NMomento.GetValue().valor, Quando(2018, 11, 4, 0, 45, 5)); }},
        {"hora e data", [](TTodos& t) { t.Hora = TTime(10.5 / 24); t.Dia = TDate(Quando(2024, 5, 1)); t.NHora = TTime(0.75); t.NDia = TDate(Quando(2024, 5, 1)); },
         "\"dia\":\"2024-05-01\",\"hora\":\"1899-12-30 10:30:00\",",
         [](const TTodos& t) { EXPECT_DOUBLE_EQ(t.Hora.valor, 10.5 / 24); EXPECT_DOUBLE_EQ(t.NHora.GetValue().valor, 0.75); EXPECT_EQ(t.NDia.GetValue().valor, Quando(2024, 5, 1)); }},
        {"nullables presentes", [](TTodos& t) { t.NInt = 0; t.NTexto = QString(); t.NBool = false; t.NMomento = TDateTime(0.0); },
         "\"nint\":0,\"nint64\":null,\"ntexto\":\"\",\"nbool\":false,",
         [](const TTodos& t) {
             // Each nullable is set to the initial value of its plain counterpart (0, empty,
             // false, zero date), and must still read back as present, not as null.
             EXPECT_TRUE(t.NInt.GetHasValue()); EXPECT_TRUE(t.NTexto.GetHasValue()); EXPECT_TRUE(t.NBool.GetHasValue());
             EXPECT_TRUE(t.NMomento.GetHasValue()); EXPECT_EQ(t.NMomento.GetValue().valor, 0.0);
         }},
        {"bytes", [](TTodos& t) { t.Bytes = QByteArray("\x00\x01\xff", 3); }, "\"bytes\":[0, 1, 255],",
         [](const TTodos& t) { EXPECT_EQ(t.Bytes, QByteArray("\x00\x01\xff", 3)); }},
        {"blob de 1 byte", [](TTodos& t) { t.Blob.SetBytes(QByteArray(1, 'a')); }, "\"blob\":\"YQ==\",",
         [](const TTodos& t) { EXPECT_EQ(t.Blob.ToBytes(), QByteArray(1, 'a')); }},
        {"blob de 57 bytes", [b57](TTodos& t) { t.Blob.SetBytes(b57); }, "q6ur\\r\\n\",",
         [b57](const TTodos& t) { EXPECT_EQ(t.Blob.ToBytes(), b57); }},
        {"blob de 58 bytes", [b58](TTodos& t) { t.Blob.SetBytes(b58); }, "\\r\\nAQ==\",",
         [b58](const TTodos& t) { EXPECT_EQ(t.Blob.ToSize(), 58); }},
        // Bytes whose Base64 text is a word null: still a string, never a bare null.
        {"blob cujo Base64 e null", [](TTodos& t) { t.Blob.SetBytes(QByteArray("\x9E\xE9\x65", 3)); }, "\"blob\":\"null\",",
         [](const TTodos& t) { EXPECT_EQ(t.Blob.ToBytes(), QByteArray("\x9E\xE9\x65", 3)); }},
        {"blob cujo Base64 e NULL", [](TTodos& t) { t.Blob.SetBytes(QByteArray("\x35\x42\xCB", 3)); }, "\"blob\":\"NULL\",",
         [](const TTodos& t) { EXPECT_EQ(t.Blob.ToBytes(), QByteArray("\x35\x42\xCB", 3)); }},
        {"textos dificeis", [](TTodos& t) { t.Texto = QString::fromUtf8("a\"b\\c\td\x01/ação 😀\r\n"); t.SemCampo = "x"; t.Apelidado = "y"; },
         "\"texto\":\"a\\\"b\\\\c\\td\\u0001/ação 😀\\r\\n\",",
         [](const TTodos& t) { EXPECT_EQ(t.Texto, QString::fromUtf8("a\"b\\c\td\x01/ação 😀\r\n")); EXPECT_EQ(t.SemCampo, "x"); EXPECT_EQ(t.Apelidado, "y"); }},
        {"cada caractere de controle", [](TTodos& t) { for (char16_t c = 0; c < 0x20; ++c) t.Texto += QChar(c); },
         "\"texto\":\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000B\\f\\r"
         "\\u000E\\u000F\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001A"
         "\\u001B\\u001C\\u001D\\u001E\\u001F\",",
         [](const TTodos& t) {
             // An ASSERT, so the loop below never indexes past the end of a shorter text.
             ASSERT_EQ(t.Texto.size(), 0x20);
             for (int c = 0; c < 0x20; ++c) EXPECT_EQ(t.Texto[c].unicode(), c);
         }},
        {"texto que termina em aspas null", [](TTodos& t) { t.Texto = "a\"null"; t.NTexto = "\"null\""; },
         "\"texto\":\"a\\\"null\",",
         [](const TTodos& t) { EXPECT_EQ(t.Texto, "a\"null"); EXPECT_EQ(t.NTexto.GetValue(), "\"null\""); }},
        {"texto que e a palavra null", [](TTodos& t) { t.Texto = "NuLL"; t.NTexto = "null"; },
         "\"texto\":null,",
         [](const TTodos& t) { EXPECT_EQ(t.Texto, ""); EXPECT_FALSE(t.NTexto.GetHasValue()); }, false},
        {"variant de cada tipo", [](TTodos& t) { t.Livre = Variant(Currency::DeDezMilesimos(15)); }, "\"livre\":0.0015,",
         [](const TTodos& t) { EXPECT_EQ(t.Livre.ParaDouble(), 0.0015); }},
        {"objetos aninhados", [](TTodos& t) {
             // Filho's name "NULL" is written as a bare null, which is why this case sets
             // mesmoTexto false.
             t.Filho = std::make_shared<TFilhoJ>();
             t.Filho->Id = 3;
             t.Filho->Nome = "NULL";
             t.Filhos = std::make_shared<TObjectList<TFilhoJ>>();
             // AdicionaNovo appends a default child. Add returns the child it was given, so its
             // Quando can be set in the same line.
             t.Filhos->AdicionaNovo();
             t.Filhos->Add(new TFilhoJ)->Quando = TDateTime(Quando(2024, 5, 1, 12));
         },
         "\"filho\":{\"id\":3, \"nome\":null, \"quando\":null},\"filhos\":[{\"id\":0, \"nome\":\"\", \"quando\":null}, "
         "{\"id\":0, \"nome\":\"\", \"quando\":\"2024-05-01 12:00:00\"}],",
         [](const TTodos& t) { EXPECT_EQ(t.Filho->Id, 3); ASSERT_EQ(t.Filhos->Count(), 2); EXPECT_EQ((*t.Filhos)[1].Quando.valor, Quando(2024, 5, 1, 12)); },
         false},  // the nested "NULL" reads back as an empty text
    };
    // Each case gets a fresh TTodos, and SCOPED_TRACE adds the case name to every failure raised
    // inside the loop body.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TTodos t;
        c.define(t);
        const QString json = t.ToJSON();
        EXPECT_TRUE(json.contains(QString::fromUtf8(c.trecho))) << json.toStdString();
        // No control character is ever written as it is (Qt's reader below
        // would take some of them).
        for (qsizetype i = 0; i < json.size(); ++i)
            if (json[i].unicode() < 0x20) {
                ADD_FAILURE() << "caractere " << int(json[i].unicode()) << " cru na posição " << i;
                break;
            }
        // Valid JSON for Qt's reader too, with the same texts.
        QJsonParseError erro;
        // An ASSERT failure here returns from the whole test, so the remaining cases are not run.
        const QJsonDocument oraculo = QJsonDocument::fromJson(json.toUtf8(), &erro);
        ASSERT_EQ(erro.error, QJsonParseError::NoError) << erro.errorString().toStdString() << " " << json.toStdString();
        // Empty text and any-case "null" are skipped: the word null is written as a bare null, so
        // Qt finds no string there to compare.
        if (!t.Texto.isEmpty() && t.Texto.compare("null", Qt::CaseInsensitive) != 0) {
            EXPECT_EQ(oraculo.object().value("texto").toString(), t.Texto);
        }
        // Checks that Qt reads the same integer for "grande", including the qint64 extremes of the
        // first two cases.
        EXPECT_EQ(oraculo.object().value("grande").toVariant().toLongLong(), t.Grande);

        // The object read must hold nested members exactly where the written one did, or Parse
        // would skip them and confere would dereference an empty pointer.
        auto lido = std::make_unique<TTodos>();
        if (t.Filho) lido->Filho = std::make_shared<TFilhoJ>();
        if (t.Filhos) lido->Filhos = std::make_shared<TObjectList<TFilhoJ>>();
        // Parse fills the fresh object from the text the first object wrote; confere then checks
        // the values read, and the next step compares the text it writes.
        lido->Parse(json);
        c.confere(*lido);
        if (c.mesmoTexto) {
            EXPECT_EQ(lido->ToJSON(), json);
        }
    }
}

// The reader takes more than strict JSON: names without quotes, '=' as separator, names in any
// case (INTEIRO), unknown members ($x, _y, desconhecido) skipped whatever their value, CR LF as
// whitespace, a 'T' between date and time, and 1 for true.
TEST_F(EntidadeJson, LeituraAceitaOQueOsParesEscrevem) {
    auto t = NovoComFilhos();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would arrive as 2^53.
    t->Parse(QStringLiteral("  {INTEIRO=7, Texto : \"a\", $x:1, _y=[], \"texto\":\"b\", desconhecido:{\"a\":[1,2]},\r\n"
                            " \"grande\":9007199254740993, \"moeda\":0.00015, \"nmoeda\":12.34567, "
                            "\"inteiro\":\"\", \"momento\":\"2024-05-01T14:30:00\", \"ndia\":null, "
                            "\"filho\":{\"id\":4,\"nome\":\"f\"}, \"filhos\":[{\"id\":1},{\"id\":2}], \"ativo\":1}  "));
    EXPECT_EQ(t->Inteiro, 7);  // an empty text leaves an integer alone
    EXPECT_EQ(t->Texto, "b");  // a repeated member: the last wins
    EXPECT_EQ(t->Grande, 9007199254740993LL);  // not through a double
    EXPECT_EQ(t->Moeda.dezMilesimos, 2);       // half away from zero at the fifth decimal
    // Worked rounding: 0.00015 is 1.5 ten-thousandths, rounded to 2; 12.34567 is 123456.7
    // ten-thousandths, rounded to 123457.
    EXPECT_EQ(t->NMoeda.GetValue().dezMilesimos, 123457);
    EXPECT_EQ(t->Momento.valor, Quando(2024, 5, 1, 14, 30));
    EXPECT_FALSE(t->NDia.GetHasValue());
    EXPECT_EQ(t->Filho->Id, 4);
    ASSERT_EQ(t->Filhos->Count(), 2);
    EXPECT_EQ((*t->Filhos)[1].Id, 2);
    EXPECT_TRUE(t->Ativo);
    // An escaped slash, backspace and form feed.
    t->Parse(QStringLiteral("{\"texto\":\"a\\/b\\bc\\fd\\/\"}"));
    EXPECT_EQ(t->Texto, QStringLiteral("a/b\bc\fd/"));

    // Nested objects and lists are filled only when the object holds them.
    TTodos sem;
    // Filho and Filhos are empty here, so their JSON is skipped without error while "inteiro" is
    // still read.
    sem.Parse("{\"filho\":{\"id\":4}, \"filhos\":[{\"id\":1}], \"inteiro\":3}");
    EXPECT_FALSE(sem.Filho);
    EXPECT_FALSE(sem.Filhos);
    EXPECT_EQ(sem.Inteiro, 3);
    // Texts of another kind change nothing.
    for (const char* outro : {"null", "[1, 2]", "12", "\"x\""}) {
        sem.Parse(outro);
        EXPECT_EQ(sem.Inteiro, 3) << outro;
    }
}

// Numbers too small for a ten-thousandth, with exponents of any size, read as
// 0 into every numeric kind alike.
TEST_F(EntidadeJson, NumerosPequenosDemaisLidosComoZero) {
    // Covers both signs, an exponent far beyond any double's range, one just past the double's
    // range (1e-400), and a zero mantissa with a huge positive exponent, which is 0 too.
    for (const char* numero : {"1e-99999999999", "-1E-99999999999", "1e-400", "0e99999999999"}) {
        SCOPED_TRACE(numero);
        TTodos t;
        // Nonzero starting values, so a result of 0 proves each member was written, not left
        // alone.
        t.Real = t.NReal = 1.0;
        t.Moeda = t.NMoeda = Currency::DeDezMilesimos(10000);
        t.Livre = Variant(1.0);
        t.Parse(QString("{\"real\":%1,\"moeda\":%1,\"livre\":%1,\"nreal\":%1,\"nmoeda\":%1}").arg(numero));
        EXPECT_EQ(t.Real, 0.0);
        EXPECT_EQ(t.NReal.GetValue(), 0.0);
        EXPECT_EQ(t.Moeda.dezMilesimos, 0);
        EXPECT_EQ(t.NMoeda.GetValue().dezMilesimos, 0);
        EXPECT_EQ(t.Livre.ParaDouble(), 0.0);
    }
    // Too large stays an error for a currency, whatever the exponent's size.
    for (const char* numero : {"1e99999999999", "1e19"}) {
        TTodos t;
        EXPECT_THROW(t.Parse(QString("{\"moeda\":%1}").arg(numero)), Exception) << numero;
    }
}

// A value without a JSON form is refused when written, with the property
// named, instead of a text that reads back as something else.
TEST_F(EntidadeJson, EscritaRecusaValoresSemForma) {
    // Dates are checked against years 1 to 9999: ano1 is the first instant, and ano9999 the last
    // second of 31 December 9999.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const double ano1 = Quando(1, 1, 1), ano9999 = Quando(9999, 12, 31, 23, 59, 59);
    struct Caso {
        std::function<void(TTodos&)> define;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[&](TTodos& t) { t.Real = nan; }, "[Real]\r\nNaN não tem forma em JSON."},
        {[&](TTodos& t) { t.Real = -inf; }, "[Real]\r\nInfinito não tem forma em JSON."},
        {[&](TTodos& t) { t.NReal = inf; }, "[NReal]\r\nInfinito"},
        {[&](TTodos& t) { t.Livre = Variant(nan); }, "[Livre]\r\nNaN"},
        {[&](TTodos& t) { t.Momento = TDateTime(ano1 - 1); }, "[Momento]\r\nData fora dos anos 1 a 9999 não tem forma em JSON."},
        {[&](TTodos& t) { t.Dia = TDate(std::floor(ano9999) + 1); }, "[Dia]\r\nData fora dos anos 1 a 9999"},
        {[&](TTodos& t) { t.Hora = TTime(nan); }, "[Hora]\r\nData fora"},
        {[&](TTodos& t) { t.NMomento = TDateTime(inf); }, "[NMomento]\r\nData fora"},
        {[&](TTodos& t) { t.NDia = TDate(-1e300); }, "[NDia]\r\nData fora"},
        {[&](TTodos& t) { t.Livre = Variant(TDateTime(1e18)); }, "[Livre]\r\nData fora"},
        {[&](TTodos& t) { t.Filho = std::make_shared<TFilhoJ>(); t.Filho->Quando = TDateTime(nan); },
         "[Filho]\r\nErro no GetValue() da propriedade [Quando]\r\nData fora"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        TTodos t;
        c.define(t);
        // Both the entity's ToJSON and the data-access writer must refuse, with the same message.
        for (const bool fachada : {true, false}) {
            try {
                (void)(fachada ? t.ToJSON() : TJsonBrObject::ObjectToJson(&t));
                // Reached only when no exception was thrown, that is, when the value was written.
                ADD_FAILURE() << "written";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().startsWith("Erro no GetValue() da propriedade " + QString::fromUtf8(c.mensagem)))
                    << e.Message().toStdString();
            }
        }
    }
    // The ends of the range are written and read back.
    TTodos t;
    // Noon on 1 January of year 1, the last day of 9999 and its last second: each is written with
    // four-digit years and reads back unchanged.
    t.Momento = TDateTime(Quando(1, 1, 1, 12));
    t.Dia = TDate(std::floor(ano9999));
    t.NMomento = TDateTime(ano9999);
    const QString json = t.ToJSON();
    EXPECT_TRUE(json.contains("\"dia\":\"9999-12-31\",\"hora\":null,\"momento\":\"0001-01-01 12:00:00\",")) << json.toStdString();
    TTodos lido;
    lido.Parse(json);
    EXPECT_EQ(lido.Momento.valor, Quando(1, 1, 1, 12));
    EXPECT_EQ(lido.NMomento.GetValue().valor, ano9999);
    // The other writers of numbers refuse alike.
    EXPECT_THROW(TJsonBrObject::ValueToJson(Variant(inf)), EConvertError);
    EXPECT_THROW(TJsonBrObject::DynArrayDoubleToJson({1.0, nan}), EConvertError);
}

// Every refusal raises and leaves the object exactly as it was.
TEST_F(EntidadeJson, EntradasRuinsNaoMudamOObjeto) {
    // Nesting is counted from the enclosing object: its brace is level 1, so the 200th '[' is
    // level 201. Positions are 1-based: "{\"livre\":" is 9 characters, so the error is at 9 + 200
    // = 209.
    QString fundo(300, QLatin1Char('['));
    struct Caso {
        QString json;
        const char* mensagem;  // start of the message
    };
    // Position worked examples: "{\"inteiro\":5} x" has "x" at 15. The text
    // "{\"inteiro\":5,\"texto\":" is 21 characters long, so running out is reported at 22. For
    // "tru", the error is at the '}' that follows it (15), not at its start.
    const Caso casos[] = {
        {"", "JSON inválido na posição 1: o texto terminou"},
        {"{\"inteiro\":5,\"texto\":", "JSON inválido na posição 22: o texto terminou"},
        {"{\"inteiro\":5} x", "JSON inválido na posição 15: texto inesperado depois"},
        {"{\"inteiro\":5,\"texto\":\"abc", "JSON inválido na posição 22: texto entre aspas sem"},
        {"{\"inteiro\":5,\"texto\":\"a\\qb\"}", "JSON inválido na posição 24: sequência de escape"},
        {"{\"texto\":\"\\u12G4\"}", "JSON inválido na posição 11: sequência de escape"},
        {"{\"texto\":\"\\uD800x\"}", "JSON inválido na posição 11: sequência de escape"},
        {"{\"inteiro\":1.2.3}", "JSON inválido na posição 12: número inválido"},
        {"{\"inteiro\":-}", "JSON inválido na posição 12: número inválido"},
        {"{\"real\":1e}", "JSON inválido na posição 9: número inválido"},
        {"{\"inteiro\":5,}", "JSON inválido na posição 14: caractere inesperado '}'"},
        {"{\"inteiro\":tru}", "JSON inválido na posição 15: caractere inesperado '}'"},
        {"{\"livre\":" + fundo, "JSON inválido na posição 209: aninhamento passa do limite de 200"},
        {"{\"inteiro\":5,\"nint\":2147483648}", "Erro no SetValue() da propriedade [NInt]\r\nO valor 2147483648 não cabe no tipo número inteiro."},
        {"{\"inteiro\":2147483648}", "Erro no SetValue() da propriedade [Inteiro]\r\nO valor 2147483648 não cabe no tipo número inteiro."},
        {"{\"grande\":9223372036854775808}", "Erro no SetValue() da propriedade [Grande]\r\n"},
        {"{\"inteiro\":null}", "Erro no SetValue() da propriedade [Inteiro]\r\nUm valor nulo não é válido para o tipo número inteiro."},
        {"{\"ativo\":null}", "Erro no SetValue() da propriedade [Ativo]\r\nUm valor nulo não é válido para o tipo verdadeiro ou falso."},
        {"{\"inteiro\":5,\"blob\":\"@@@@\"}", "Erro no SetValue() da propriedade [Blob]\r\nO texto não é Base64 válido."},
        {"{\"blob\":\"YQ=x\"}", "Erro no SetValue() da propriedade [Blob]\r\nO texto não é Base64 válido."},
        {"{\"blob\":null}", "Erro no SetValue() da propriedade [Blob]\r\nUm valor nulo não é válido para o tipo texto."},
        {"{\"inteiro\":5,\"filho\":1}", "Erro no SetValue() da propriedade [Filho]\r\nJSONBrVariantData.Data(20<>JSONVariant)"},
        {"{\"filhos\":[{\"id\":1}, 2]}", "Erro no SetValue() da propriedade [Filhos]\r\nJSONBrVariantData.Data(20<>JSONVariant)"},
        {"{\"filho\":{\"id\":\"x\"}}", "Erro no SetValue() da propriedade [Filho]\r\nErro no SetValue() da propriedade [Id]\r\n"},
        {"{\"moeda\":1e30}", "Erro no SetValue() da propriedade [Moeda]\r\nO valor 1e30 não cabe no tipo valor monetário."},
        {"{\"nmoeda\":922337203685477.58075}", "Erro no SetValue() da propriedade [NMoeda]\r\nO valor 922337203685477.58075 não cabe no tipo valor monetário."},
        {"{\"bytes\":[1, 256]}", "Erro no SetValue() da propriedade [Bytes]\r\nO valor 256 não cabe no tipo byte (0 a 255)."},
        {"{\"ntexto\":5}", "Erro no SetValue() da propriedade [NTexto]\r\nInvalid class typecast"},
    };
    // Every member checked below starts from a value that differs from its initial one, nested
    // objects included. A partial write before the error would then change the text compared at
    // the end, for example the valid "inteiro":5 ahead of a bad member.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.json.left(60).toStdString());
        auto t = NovoComFilhos();
        t->Inteiro = 1;
        t->Texto = "antes";
        t->Filho->Id = 9;
        t->Filhos->AdicionaNovo()->Id = 8;
        const QString antes = t->ToJSON();
        try {
            t->Parse(c.json);
            // Reached only when Parse accepted the input.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
        EXPECT_EQ(t->ToJSON(), antes);
    }
}

// ToGzip gives gzip data in Base64 on a single line. The system's base64 and gzip tools, run
// through /bin/sh, must turn it back into exactly the UTF-8 bytes of ToJSON.
TEST_F(EntidadeJson, GzipLidoPelasFerramentasDoSistema) {
    TTodos t;
    t.Texto = QString::fromUtf8("Função 😀 \"x\"");
    t.Grande = 42;
    const QString gz = t.ToGzip();
    EXPECT_TRUE(gz.startsWith("H4sI"));
    EXPECT_FALSE(gz.contains('\r') || gz.contains('\n'));
    QProcess p;
    p.start("/bin/sh", {"-c", "base64 -d | gzip -dc"});
    ASSERT_TRUE(p.waitForStarted());
    p.write(gz.toLatin1());
    p.closeWriteChannel();
    // Waits at most 10 seconds for the tools to finish.
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), t.ToJSON().toUtf8());
}

TEST_F(EntidadeJson, ArquivoNaPaginaAnsi) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // SaveToFile writes into the program folder set here. Restaura's destructor clears the setting
    // even when an ASSERT returns early.
    DefinePastaPrograma(pasta.path());
    struct Restaura {
        ~Restaura() { DefinePastaPrograma(QString()); }
    } restaura;

    TTodos t;
    t.Texto = QString::fromUtf8("ação € Ω 😀");
    t.Inteiro = 5;
    // The file name holds the time to the minute. Taking the stamp before and after SaveToFile
    // covers a minute that turns during the save.
    auto carimbo = [] { return FormataDataHora(QStringLiteral("dd_mm_yyyy-hh_nn"), Agora().valor); };
    const QString antes = carimbo();
    const QString nome = t.SaveToFile("Todos");
    const QString depois = carimbo();
    EXPECT_TRUE(nome == "Todos_" + antes + ".json" || nome == "Todos_" + depois + ".json") << nome.toStdString();

    QFile f(pasta.filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The file ends with "}" and then CR LF.
    EXPECT_TRUE(bytes.endsWith("}\r\n"));
    // ç, ã and € in windows-1252; Ω and the emoji as escapes.
    EXPECT_TRUE(bytes.contains("\"texto\":\"a\xE7\xE3o \x80 \\u03A9 \\uD83D\\uDE00\""));

    TTodos lido;
    lido.LoadFromFile(pasta.filePath(nome));
    EXPECT_EQ(lido.ToJSON(), t.ToJSON());

    // A second save in the same minute replaces the file; nothing else is left.
    t.Inteiro = 6;
    // If the minute turned between saves, a second file exists; this is why the count below allows
    // two files, and why the reload only runs when the names match.
    const QString segundo = t.SaveToFile("Todos");
    if (segundo == nome) {
        lido.LoadFromFile(pasta.filePath(nome));
        EXPECT_EQ(lido.Inteiro, 6);
    }
    EXPECT_LE(QDir(pasta.path()).entryList(QDir::Files).size(), 2);

    // Names with a slash, a backslash or ".." are refused. The next check confirms that "../fora"
    // created no file.
    for (const char* ruim : {"a/b", "a\\b", "..", "x..y", "../fora"}) EXPECT_THROW(t.SaveToFile(ruim), Exception) << ruim;
    EXPECT_TRUE(QDir(pasta.path()).entryList({"*fora*"}, QDir::Files).isEmpty());

    // Half a UTF-16 pair has no escape that a reader takes back: refused
    // before any file is written. Whole pairs, as above, are written.
    for (const QString& meio : {QString(QChar(0xD83D)) + "x", QString(QChar(0xDE00)), "a" + QString(QChar(0xDBFF))}) {
        TTodos quebrado;
        quebrado.Texto = meio;
        try {
            quebrado.SaveToFile("Quebrado");
            ADD_FAILURE() << "written";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().startsWith("O texto tem um caractere inválido (U+D")) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(QDir(pasta.path()).entryList({"Quebrado*"}, QDir::Files).isEmpty());

    // UTF-8 with a byte-order mark, and the same bytes without it (ANSI).
    QFile u(pasta.filePath("utf8.json"));
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.write("\xEF\xBB\xBF{\"texto\":\"a\xC3\xA7\xC3\xA3o\"}");
    u.close();
    lido.LoadFromFile(u.fileName());
    EXPECT_EQ(lido.Texto, QString::fromUtf8("ação"));
    QFile a(pasta.filePath("ansi.json"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("{\"texto\":\"a\xC3\xA7\"}");
    a.close();
    lido.LoadFromFile(a.fileName());
    EXPECT_EQ(lido.Texto, QString::fromUtf8("aÃ§"));
    // A file that does not exist raises EInOutError.
    EXPECT_THROW(lido.LoadFromFile(pasta.filePath("nao_existe.json")), EInOutError);
}

// The document keeps repeated names in order, so Count is 4 and the second "a" is at index 2.
// NameIndex matches case-sensitively and returns the first match. Token keeps the source text
// "2.50", while ToJson writes the number as 2.5 and quotes every name.
TEST_F(EntidadeJson, DocumentoDaCamada) {
    TJsonData d(u"{\"a\":1, b=[true, \"x\", null], \"a\":2.50, c:{}}");
    EXPECT_EQ(d.Kind(), TJsonTypeKind::jtkObject);
    ASSERT_EQ(d.Count(), 4);
    EXPECT_EQ(d.Names()[2], "a");
    EXPECT_EQ(d.NameIndex(u"a"), 0);
    EXPECT_EQ(d.NameIndex(u"A"), -1);
    EXPECT_EQ(d.Values()[2].Token(), "2.50");
    EXPECT_EQ(d.ToJson(), "{\"a\":1, \"b\":[true, \"x\", null], \"a\":2.5, \"c\":{}}");
    d.SetProperty("a", TJsonValor(qint64(3)));
    EXPECT_EQ(d.GetProperty(u"a").Texto(), "3");  // stored as a string
    // AddValue is refused on an object, and SetProperty is refused for an empty name.
    EXPECT_THROW(d.AddValue(TJsonValor(true)), EJsonBrException);
    EXPECT_THROW(d.SetProperty("", TJsonValor()), EJsonBrException);

    // The text null gives an empty object. A scalar top level makes FromJson return false, leaves
    // the kind undefined, and that kind writes "null".
    TJsonData n(u"null");
    EXPECT_EQ(n.Kind(), TJsonTypeKind::jtkObject);
    EXPECT_EQ(n.ToJson(), "{}");
    EXPECT_FALSE(n.FromJson(u" 12 "));
    EXPECT_EQ(n.Kind(), TJsonTypeKind::jtkUndefined);
    EXPECT_EQ(n.ToJson(), "null");
    // The first AddValue makes a default TJsonData an array, and adding a named value to it is
    // then refused with the message below.
    TJsonData arr;
    arr.AddValue(TJsonValor(qint64(1)));
    try {
        arr.AddNameValue("k", TJsonValor());
        ADD_FAILURE();
    } catch (const EJsonBrException& e) {
        EXPECT_EQ(e.Message(), "AddNameValue(k) over array");
    }
    TJsonValor escalar(qint64(1));
    EXPECT_THROW(DefinePropriedade(escalar, "x", TJsonValor()), EJsonBrException);

    // Doubles are written like the entity's: 2 as "2", 1e-9 as "1E-9", separated by ", ".
    EXPECT_EQ(TJsonBrObject::DynArrayDoubleToJson({1.5, 2, 1e-9}), "[1.5, 2, 1E-9]");
    EXPECT_EQ(TJsonBrObject::DynArrayStringToJson({"a\"", ""}), "[\"a\\\"\", \"\"]");
    EXPECT_EQ(TJsonBrObject::DynArrayIntegerToJson({}), "[]");
    EXPECT_EQ(TJsonBrObject::ValueToJson(Variant()), "null");
    // A date at midnight is written as the date alone, and a zero date as null.
    EXPECT_EQ(TJsonBrObject::ValueToJson(Variant(TDateTime(Quando(2024, 5, 1)))), "\"2024-05-01\"");
    EXPECT_EQ(TJsonBrObject::ValueToJson(Variant(TDateTime(0.0))), "null");

    // JsonToObjectList returns empty for a top-level object or for elements that are arrays, but
    // throws for a scalar element.
    auto lista = TJsonBr::JsonToObjectList<TFilhoJ>("[{\"id\":1}, {\"id\":2, \"nome\":\"b\"}]");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ((*lista)[1].Nome, "b");
    EXPECT_FALSE(TJsonBr::JsonToObjectList<TFilhoJ>("{\"id\":1}"));
    EXPECT_FALSE(TJsonBr::JsonToObjectList<TFilhoJ>("[[1]]"));
    EXPECT_THROW(TJsonBr::JsonToObjectList<TFilhoJ>("[1]"), EJsonBrException);
}
