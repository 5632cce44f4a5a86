// Entity descriptions and the attribute reader on a test entity that has
// every value kind and the attribute combinations the real entities lack.
#include "orm/clRTTIHelper.h"
#include "orm/datahoratexto.h"

#include <gtest/gtest.h>

namespace {

// Smallest entity: the class of the Filho object and of the Filhos list items.
class TFilho : public TclEntidade {
public:
    qint32 Id = 0;
    static const TInfoClasse& Info() {
        static const TInfoClasse info = TDescreve<TFilho>("TFilho").Prop("Id", &TFilho::Id, Campo("id", "id"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// Adds nothing to Campo; it shows that the attribute lookup accepts a class derived from Campo.
class CampoEspecial : public Campo {
public:
    using Campo::Campo;
};

// Covers every value kind the description knows, including Variant, bytes, each Nullable base, an
// object and an object list; the last two are ignored in both dialects.
class TTeste : public TclEntidade {
public:
    qint32 Chave = 0;
    qint64 Grande = 0;
    QString SemCampo;
    QString DoisCampos;
    QString SoAlias;
    QString Derivado;
    bool Ativo = false;
    double Valor = 0.0;
    Currency Preco;
    TDate Dia;
    TTime Hora;
    TDateTime Momento;
    Variant Livre;
    QByteArray Dados;
    Nullable<qint32> NInt;
    Nullable<qint64> NInt64;
    Nullable<QString> NTexto;
    Nullable<bool> NBool;
    Nullable<double> NDouble;
    Nullable<Currency> NMoeda;
    Nullable<TDate> NData;
    Nullable<TTime> NHora;
    Nullable<TDateTime> NMomento;
    std::shared_ptr<TFilho> Filho;
    std::shared_ptr<TObjectList<TFilho>> Filhos;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

const TInfoClasse& TTeste::Info() {
    using C = TTeste;
    // Attribute mixes exercised below: Chave's names and alias are mixed case to show
    // lower-casing, and SemCampo has FormatField and AliasCampo but no Campo. DoisCampos has two
    // Campo. SoAlias has no MySQL name and is ignored there but is a join field in PostgreSQL.
    // Derivado is a join field only in MySQL, Valor is ignored only in PostgreSQL, and Grande is a
    // foreign key and auto-increment in PostgreSQL.
    static const TInfoClasse info = TDescreve<C>("TTeste")
        .Atributos(Tabela("teste", "teste_my", "t"), RelacionamentoMy(" join x"))
        .Prop("Chave", &C::Chave, Campo("Chave", "ID", "T"), PKPg(), PKMy(), AutoIncMy())
        .Prop("Grande", &C::Grande, Campo("grande", "grande", "t"), FKPg(), FKMy(), AutoIncPG())
        .Prop("SemCampo", &C::SemCampo, FormatField(10, 0), AliasCampo("outro"))
        .Prop("DoisCampos", &C::DoisCampos, Campo("primeiro", "p1", "a"), Campo("segundo", "s1", "b"))
        .Prop("SoAlias", &C::SoAlias, Campo("so_alias", "", "j"), AliasCampo("Apelido"), CampoJoinPg(), IgnoreMy())
        .Prop("Derivado", &C::Derivado, CampoEspecial("derivado", "deriv"), FormatField(30, 2), CampoJoinMy())
        .Prop("Ativo", &C::Ativo, Campo("ativo", "ativo"), BooleanFalseNull())
        .Prop("Valor", &C::Valor, Campo("valor", "valor"), DoubleZeroNull(), IgnorePg())
        .Prop("Preco", &C::Preco, Campo("preco", "preco"))
        .Prop("Dia", &C::Dia, Campo("dia", "dia"))
        .Prop("Hora", &C::Hora, Campo("hora", "hora"))
        .Prop("Momento", &C::Momento, Campo("momento", "momento"))
        .Prop("Livre", &C::Livre, Campo("livre", "livre"), VazioNull())
        .Prop("Dados", &C::Dados, Campo("dados", "dados"), FotoBytea(), PfxPg())
        .Prop("NInt", &C::NInt, Campo("nint", "nint"))
        .Prop("NInt64", &C::NInt64, Campo("nint64", "nint64"))
        .Prop("NTexto", &C::NTexto, Campo("ntexto", "ntexto"))
        .Prop("NBool", &C::NBool, Campo("nbool", "nbool"))
        .Prop("NDouble", &C::NDouble, Campo("ndouble", "ndouble"))
        .Prop("NMoeda", &C::NMoeda, Campo("nmoeda", "nmoeda"))
        .Prop("NData", &C::NData, Campo("ndata", "ndata"))
        .Prop("NHora", &C::NHora, Campo("nhora", "nhora"))
        .Prop("NMomento", &C::NMomento, Campo("nmomento", "nmomento"))
        .Prop("Filho", &C::Filho, Campo("filho", ""), IgnorePg(), IgnoreMy())
        .Prop("Filhos", &C::Filhos, Campo("filhos", ""), IgnorePg(), IgnoreMy());
    return info;
}

const TPropriedade& P(const char* nome) {
    // Looks up by property name and throws with the name when it is missing, so a misspelled name
    // fails the test instead of being dereferenced as null.
    const TPropriedade* p = TTeste::Info().Propriedade(QString::fromLatin1(nome));
    if (!p) throw std::runtime_error(nome);
    return *p;
}

}  // namespace

TEST(DescricaoTest, TiposNomesEOrdem) {
    // Each row gives the value kind, its group and the type name the description reports; Nullable
    // names carry the base as Nullable<System.T>, and an object or list reports its class name.
    struct { const char* prop; TTipoValor tipo; TGrupoTipo grupo; const char* nomeTipo; } casos[] = {
        {"Chave", TTipoValor::Integer, TGrupoTipo::Inteiro, "Integer"},
        {"Grande", TTipoValor::Int64, TGrupoTipo::Inteiro64, "Int64"},
        {"SemCampo", TTipoValor::String, TGrupoTipo::Texto, "string"},
        {"Ativo", TTipoValor::Boolean, TGrupoTipo::Enumeracao, "Boolean"},
        {"Valor", TTipoValor::Double, TGrupoTipo::Flutuante, "Double"},
        {"Preco", TTipoValor::Currency, TGrupoTipo::Flutuante, "Currency"},
        {"Dia", TTipoValor::TDate, TGrupoTipo::Flutuante, "TDate"},
        {"Hora", TTipoValor::TTime, TGrupoTipo::Flutuante, "TTime"},
        {"Momento", TTipoValor::TDateTime, TGrupoTipo::Flutuante, "TDateTime"},
        {"Livre", TTipoValor::Variant, TGrupoTipo::Variante, "Variant"},
        {"Dados", TTipoValor::Bytes, TGrupoTipo::ArrayDinamico, "TBytes"},
        {"NMomento", TTipoValor::Nullable, TGrupoTipo::Registro, "Nullable<System.TDateTime>"},
        {"NTexto", TTipoValor::Nullable, TGrupoTipo::Registro, "Nullable<System.string>"},
        {"Filho", TTipoValor::Objeto, TGrupoTipo::Outro, "TFilho"},
        {"Filhos", TTipoValor::Lista, TGrupoTipo::Outro, "TObjectList<TFilho>"},
    };
    for (const auto& c : casos) {
        const TPropriedade& p = P(c.prop);
        EXPECT_EQ(p.Tipo().Tipo(), c.tipo) << c.prop;
        EXPECT_EQ(p.Tipo().Grupo(), c.grupo) << c.prop;
        EXPECT_EQ(p.Tipo().Nome(), c.nomeTipo) << c.prop;
        // Every listed property is reported writable, the ignored Filho and Filhos included.
        EXPECT_TRUE(p.Gravavel());
    }
    EXPECT_EQ(P("NInt64").Tipo().Base(), TTipoValor::Int64);
    // Properties keep declaration order: Chave first, Filhos last.
    EXPECT_EQ(TTeste::Info().Propriedades().front().Nome(), "Chave");
    EXPECT_EQ(TTeste::Info().Propriedades().back().Nome(), "Filhos");
    // A list property's Classe is the description of its item class.
    EXPECT_EQ(P("Filhos").Tipo().Classe(), &TFilho::Info());
}

TEST(DescricaoTest, ValoresPorVariantETipados) {
    // Cria builds a fresh TTeste from the description; the cast reaches the fields directly.
    auto nova = TTeste::Info().Cria();
    auto& t = dynamic_cast<TTeste&>(*nova);

    P("Grande").SetValor(t, Variant(qint64(1) << 40));
    EXPECT_EQ(t.Grande, qint64(1) << 40);
    EXPECT_EQ(P("Grande").GetValor(t).ParaInt64(), qint64(1) << 40);

    // A text Variant is converted to the integer; text that is not a number throws EVariantError
    // and leaves the field at 12.
    P("Chave").SetValor(t, Variant("12"));
    EXPECT_EQ(t.Chave, 12);
    EXPECT_THROW(P("Chave").SetValor(t, Variant("x")), EVariantError);
    EXPECT_EQ(t.Chave, 12);

    P("Dia").SetValor(t, Variant(TDateTime(45413.0)));
    EXPECT_EQ(t.Dia.valor, 45413.0);
    // The date field reads back as a Data Variant even though it stores a number.
    EXPECT_EQ(P("Dia").GetValor(t).tipo(), Variant::Tipo::Data);

    // Nullable through its strict conversion.
    P("NInt").SetValor(t, Variant(qint32(4)));
    EXPECT_EQ(t.NInt, 4);
    // Nullable properties use the strict table, so the text 4 is refused with a typecast error.
    EXPECT_THROW(P("NInt").SetValor(t, Variant("4")), EVariantTypeCastError);
    EXPECT_TRUE(P("NTexto").GetValor(t).IsNull());

    // Typed access checks the type.
    ASSERT_NE(P("Chave").Ponteiro<qint32>(t), nullptr);
    // Ponteiro returns null when the requested type differs from the field's, including a Nullable
    // of another base.
    EXPECT_EQ(P("Chave").Ponteiro<qint64>(t), nullptr);
    EXPECT_EQ(P("NInt").Ponteiro<Nullable<qint64>>(t), nullptr);
    *P("NInt64").Ponteiro<Nullable<qint64>>(t) = qint64(7);
    EXPECT_EQ(t.NInt64.GetValue(), 7);

    // Objects and lists.
    EXPECT_THROW(P("Filho").GetValor(t), EVariantTypeCastError);
    EXPECT_EQ(P("Filho").Objeto(t), nullptr);
    P("Filho").DefineObjeto(t, std::make_shared<TFilho>());
    ASSERT_NE(t.Filho, nullptr);
    // An object of another class is refused and the assigned TFilho stays.
    EXPECT_THROW(P("Filho").DefineObjeto(t, std::make_shared<TTeste>()), EVariantTypeCastError);
    EXPECT_NE(t.Filho, nullptr);
    // Lista is null until the shared list exists; after that, AdicionaNovo adds to t.Filhos
    // itself, and ClasseItem is TFilho's description.
    EXPECT_EQ(P("Filhos").Lista(t), nullptr);
    t.Filhos = std::make_shared<TObjectList<TFilho>>();
    TListaEntidades* lista = P("Filhos").Lista(t);
    ASSERT_NE(lista, nullptr);
    lista->AdicionaNovo();
    EXPECT_EQ(t.Filhos->Count(), 1);
    EXPECT_EQ(&lista->ClasseItem(), &TFilho::Info());

    // Copy shares the nested object.
    TTeste copia;
    // CopiaValor copies each property; for the object the shared_ptr is copied, so both entities
    // point at the same TFilho.
    for (const TPropriedade& p : TTeste::Info().Propriedades()) p.CopiaValor(t, copia);
    EXPECT_EQ(copia.Filho, t.Filho);
    EXPECT_EQ(copia.Grande, t.Grande);
}

TEST(RttiHelperTest, AtributosENomes) {
    // The Tabela and RelacionamentoMy attributes are found on the class; RelacionamentoPg is
    // absent.
    EXPECT_TRUE(TemAtributoTipo<Tabela>(TTeste::Info()));
    EXPECT_FALSE(TemAtributoTipo<RelacionamentoPg>(TTeste::Info()));
    EXPECT_EQ(GetAtributoTipo<RelacionamentoMy>(TTeste::Info())->Join(), " join x");

    // Without Campo: own name unchanged, lower-cased only by the select.
    EXPECT_FALSE(IsCampo(P("SemCampo")));
    EXPECT_EQ(GetNomePg(P("SemCampo")), "SemCampo");
    EXPECT_EQ(GetNomeMy(P("SemCampo")), "SemCampo");
    // Select and field names lower-case the property name; the plain names keep its case.
    EXPECT_EQ(GetCampoSelect(P("SemCampo"), true), "semcampo");
    EXPECT_EQ(GetNomeField(P("SemCampo"), true), "semcampo");
    EXPECT_TRUE(GetAliasPg(P("SemCampo")).isEmpty());
    EXPECT_TRUE(GetAliasCampo(P("SemCampo")).isEmpty());  // AliasCampo needs Campo
    EXPECT_EQ(GetTamanhoMaximo(P("SemCampo")), 0);        // FormatField needs Campo

    // Two Campo: the first wins.
    EXPECT_EQ(GetNomePg(P("DoisCampos")), "primeiro");
    // With false the select uses the MySQL column and table alias of that first Campo: a.p1.
    EXPECT_EQ(GetCampoSelect(P("DoisCampos"), false), "a.p1");

    // A class derived from Campo is found as Campo.
    EXPECT_TRUE(IsCampo(P("Derivado")));
    EXPECT_EQ(GetNomeMy(P("Derivado")), "deriv");
    // FormatField is read once a Campo is present, even through a subclass.
    EXPECT_EQ(GetTamanhoMaximo(P("Derivado")), 30);
    EXPECT_EQ(GetPrecisao(P("Derivado")), 2);

    // Names are lower-cased, aliases too.
    EXPECT_EQ(GetNomeMy(P("Chave")), "id");
    // Both the table alias T and the column Chave are lower-cased; with false, false only the
    // MySQL column name id comes back, without alias.
    EXPECT_EQ(GetNomeCompleto(P("Chave"), true, true), "t.chave");
    EXPECT_EQ(GetNomeCompleto(P("Chave"), false, false), "id");
    // The alias renames the selected column; GetNomeCompleto omits it, and GetNomeField with false
    // returns the alias even though the MySQL name is empty.
    EXPECT_EQ(GetCampoSelect(P("SoAlias"), true), "j.so_alias as apelido");
    EXPECT_EQ(GetNomeCompleto(P("SoAlias"), true, true), "j.so_alias");
    EXPECT_EQ(GetNomeField(P("SoAlias"), false), "apelido");
    // Empty MySQL name stays empty; the MySQL alias is the PostgreSQL one.
    EXPECT_TRUE(GetNomeMy(P("SoAlias")).isEmpty());
    EXPECT_EQ(GetAliasMy(P("SoAlias")), "j");

    // Logical names.
    EXPECT_EQ(BuscaPropriedade(TTeste::Info(), "APELIDO"), &P("SoAlias"));
    EXPECT_EQ(BuscaPropriedade(TTeste::Info(), "so_alias"), nullptr);  // has an output alias
    EXPECT_EQ(BuscaPropriedade(TTeste::Info(), "chave"), &P("Chave"));
    EXPECT_EQ(BuscaPropriedade(TTeste::Info(), "id"), nullptr);  // MySQL name
    EXPECT_EQ(BuscaPropriedade(TTeste::Info(), "semcampo"), &P("SemCampo"));
}

TEST(RttiHelperTest, RegrasPorDialeto) {
    // Chave is a key in both dialects, never updated, and dropped from insert only when skipping
    // auto-increment in MySQL; Grande is dropped from that insert in PostgreSQL, where it is
    // auto-increment. A join field (SoAlias in PostgreSQL, Derivado in MySQL) stays mapped but is
    // neither inserted nor updated, while an ignored one (SoAlias in MySQL, Valor in PostgreSQL)
    // is not mapped at all.
    struct { const char* prop; bool pg; bool fk, ignore, mapeado, insert, insertSemAuto, update, chave; } casos[] = {
        {"Chave", true, false, false, true, true, true, false, true},
        {"Chave", false, false, false, true, true, false, false, true},
        {"Grande", true, true, false, true, true, false, true, false},
        {"Grande", false, true, false, true, true, true, true, false},
        {"SoAlias", true, false, false, true, false, false, false, false},
        {"SoAlias", false, false, true, false, false, false, false, false},
        {"Derivado", true, false, false, true, true, true, true, false},
        {"Derivado", false, false, false, true, false, false, false, false},
        {"Valor", true, false, true, false, false, false, false, false},
        {"Valor", false, false, false, true, true, true, true, false},
    };
    for (const auto& c : casos) {
        const TPropriedade& p = P(c.prop);
        SCOPED_TRACE(std::string(c.prop) + (c.pg ? " pg" : " my"));
        EXPECT_EQ(IsFK(p, c.pg), c.fk);
        EXPECT_EQ(IsIgnore(p, c.pg), c.ignore);
        EXPECT_EQ(IsMapeado(p, c.pg), c.mapeado);
        EXPECT_EQ(IsInsert(p, false, c.pg), c.insert);
        EXPECT_EQ(IsInsert(p, true, c.pg), c.insertSemAuto);
        EXPECT_EQ(IsUpdate(p, c.pg), c.update);
        EXPECT_EQ(IsChave(p, c.pg), c.chave);
    }
    // These flags read the attribute alone, with no dialect.
    EXPECT_TRUE(IsBooleanFalseNull(P("Ativo")));
    EXPECT_TRUE(IsDoubleZeroNull(P("Valor")));
    EXPECT_TRUE(IsVazioNull(P("Livre")));
    EXPECT_TRUE(IsFotoBytea(P("Dados")));
    EXPECT_TRUE(IsPfxPg(P("Dados")));
    EXPECT_TRUE(IsAutoIncPG(P("Grande")));
    // AutoIncPG does not set the MySQL flag.
    EXPECT_FALSE(IsAutoIncMy(P("Grande")));
}

TEST(RttiHelperTest, TiposNullable) {
    // Date, date-time and time checks look at the Nullable's base: a TDateTime base counts as a
    // date too, and a non-Nullable property such as Momento gets false everywhere and no group or
    // base.
    struct { const char* prop; bool nullable, data, dataHora, hora; std::optional<TGrupoTipo> grupo; std::optional<TTipoValor> base; } casos[] = {
        {"NInt", true, false, false, false, TGrupoTipo::Inteiro, TTipoValor::Integer},
        {"NInt64", true, false, false, false, TGrupoTipo::Inteiro64, TTipoValor::Int64},
        {"NTexto", true, false, false, false, TGrupoTipo::Texto, TTipoValor::String},
        {"NBool", true, false, false, false, TGrupoTipo::Enumeracao, TTipoValor::Boolean},
        {"NDouble", true, false, false, false, TGrupoTipo::Flutuante, TTipoValor::Double},
        {"NMoeda", true, false, false, false, TGrupoTipo::Flutuante, TTipoValor::Currency},
        {"NData", true, true, false, false, TGrupoTipo::Flutuante, TTipoValor::TDate},
        {"NHora", true, false, false, true, TGrupoTipo::Flutuante, TTipoValor::TTime},
        {"NMomento", true, true, true, false, TGrupoTipo::Flutuante, TTipoValor::TDateTime},
        {"Momento", false, false, false, false, std::nullopt, std::nullopt},  // not a record
        {"Chave", false, false, false, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : casos) {
        const TPropriedade& p = P(c.prop);
        SCOPED_TRACE(c.prop);
        EXPECT_EQ(IsNullable(p), c.nullable);
        EXPECT_EQ(IsDate(p), c.data);
        EXPECT_EQ(IsDateTime(p), c.dataHora);
        EXPECT_EQ(IsTime(p), c.hora);
        EXPECT_FALSE(IsBlob(p));
        EXPECT_EQ(TipoNullable(p.Tipo()), c.grupo);
        EXPECT_EQ(TipoBaseNullable(p.Tipo()), c.base);
    }
}

TEST(RttiHelperTest, Vazio) {
    // One entity serves every row, so each row's change stays in place for the rows after it, and
    // the order of rows matters.
    TTeste t;
    // Zero numbers, dates and Nullables holding 0, empty text, a null Nullable and a Null Variant
    // count as empty. A space, false in a plain or Nullable boolean, one ten-thousandth of
    // Currency and an unset object do not. IsNullableVazio is true only where the property is also
    // Nullable.
    struct { const char* prop; std::function<void(TTeste&)> define; bool vazio; } casos[] = {
        {"Chave", [](TTeste&) {}, true},
        {"Chave", [](TTeste& x) { x.Chave = -1; }, false},
        {"Grande", [](TTeste& x) { x.Grande = qint64(1) << 32; }, false},  // never narrowed
        {"SemCampo", [](TTeste& x) { x.SemCampo = " "; }, false},
        {"SemCampo", [](TTeste& x) { x.SemCampo.clear(); }, true},
        {"Ativo", [](TTeste& x) { x.Ativo = false; }, false},
        {"Valor", [](TTeste&) {}, true},
        {"Preco", [](TTeste& x) { x.Preco = Currency::DeDezMilesimos(1); }, false},
        {"Momento", [](TTeste&) {}, true},
        {"Dia", [](TTeste& x) { x.Dia = TDate(1.0); }, false},
        {"Livre", [](TTeste& x) { x.Livre = Variant::Null(); }, true},
        {"Livre", [](TTeste& x) { x.Livre = Variant(""); }, false},  // Variant kind: only Null
        {"Filho", [](TTeste&) {}, false},
        {"NInt", [](TTeste&) {}, true},
        {"NInt", [](TTeste& x) { x.NInt = 0; }, true},
        {"NInt", [](TTeste& x) { x.NInt = 3; }, false},
        {"NTexto", [](TTeste& x) { x.NTexto = QString(); }, true},
        {"NBool", [](TTeste& x) { x.NBool = false; }, false},
        {"NBool", [](TTeste& x) { x.NBool = nullptr; }, true},
        {"NMomento", [](TTeste& x) { x.NMomento = TDateTime(0.0); }, true},
        {"NInt64", [](TTeste& x) { x.NInt64 = qint64(1) << 33; }, false},
    };
    for (const auto& c : casos) {
        c.define(t);
        EXPECT_EQ(IsVazio(P(c.prop), &t), c.vazio) << c.prop;
        EXPECT_EQ(IsNullableVazio(P(c.prop), &t), c.vazio && IsNullable(P(c.prop))) << c.prop;
    }
    // With no instance the value is an Empty Variant.
    EXPECT_TRUE(ValorPropriedade(P("Chave"), nullptr).IsEmpty());
}

TEST(RttiHelperTest, ValorPropriedadeDesembrulhaNullable) {
    TTeste t;
    // An absent Nullable reads as a Null Variant.
    EXPECT_TRUE(ValorPropriedade(P("NInt"), &t).IsNull());
    t.NData = TDate(45413.5);
    const Variant v = ValorPropriedade(P("NData"), &t);
    // Unwrapping a TDate Nullable gives a Data Variant with the fraction .5 kept.
    EXPECT_EQ(v.tipo(), Variant::Tipo::Data);
    EXPECT_EQ(v.ParaDouble(), 45413.5);
    // ...while its ToVariant is a number.
    EXPECT_EQ(NullableParaVariant(P("NData"), &t, P("NData").Tipo()).tipo(), Variant::Tipo::Double);
    t.NTexto = "abc";
    EXPECT_EQ(ValorPropriedade(P("NTexto"), &t).ParaTexto(), "abc");
    // A list property has no value form and reads as Empty.
    EXPECT_TRUE(ValorPropriedade(P("Filhos"), &t).IsEmpty());
}

TEST(RttiHelperTest, SetNullableVariant) {
    TTeste t;
    // Routes a Variant into the property's Nullable with conversion rather than the strict table:
    // text numbers are parsed, an integer becomes a boolean, and Null and Empty both clear.
    auto define = [&](const char* prop, const Variant& v) { SetNullableVariant(P(prop), &t, P(prop).Tipo(), v); };

    define("NInt", Variant(qint64(42)));  // a JSON number
    EXPECT_EQ(t.NInt, 42);
    define("NInt", Variant("17"));        // converted, not strict
    EXPECT_EQ(t.NInt, 17);
    define("NInt", Variant::Null());
    EXPECT_FALSE(t.NInt.GetHasValue());
    define("NInt64", Variant(qint64(1) << 40));
    EXPECT_EQ(t.NInt64, qint64(1) << 40);
    define("NDouble", Variant("2,5"));
    EXPECT_EQ(t.NDouble, 2.5);
    // 1.5 is stored as 15000 ten-thousandths.
    define("NMoeda", Variant(1.5));
    EXPECT_EQ(t.NMoeda.GetValue(), Currency::DeDezMilesimos(15000));
    define("NTexto", Variant("x\\y"));  // no escaping
    EXPECT_EQ(t.NTexto, QString("x\\y"));
    // A number into a text Nullable is still refused.
    EXPECT_THROW(define("NTexto", Variant(qint32(5))), EVariantTypeCastError);
    define("NBool", Variant(true));
    EXPECT_EQ(t.NBool, true);
    define("NBool", Variant());
    EXPECT_FALSE(t.NBool.GetHasValue());
    define("NBool", Variant(qint32(0)));  // converted, as a field is read
    EXPECT_EQ(t.NBool, false);
    EXPECT_TRUE(t.NBool.GetHasValue());

    // ISO text with a time is read into the same value as the dd/mm/yyyy form.
    define("NMomento", Variant("2024-05-01 14:30:00"));
    EXPECT_EQ(t.NMomento.GetValue().valor, TextoParaDataHora("01/05/2024 14:30:00"));
    define("NData", Variant("2024-02-30"));  // no layout fits: zero date, present
    EXPECT_TRUE(t.NData.GetHasValue());
    EXPECT_EQ(t.NData.GetValue().valor, 0.0);
    // A time property takes the time of day from a date-time text: 10:30 is 10.5/24 of a day.
    define("NHora", Variant("1899-12-30 10:30:00"));
    EXPECT_DOUBLE_EQ(t.NHora.GetValue().valor, 10.5 / 24.0);
    // A date Variant is read through its text, as a dataset field is: the
    // date and time in whole seconds; a time of day alone fits no layout and
    // holds 0 (present).
    define("NMomento", Variant(TDateTime(45413.5 + 0.4 / 86400.0)));
    // The 0.4 s added to noon is lost in the whole-second text.
    EXPECT_EQ(t.NMomento.GetValue().valor, TextoParaDataHora("2024-05-01 12:00:00"));
    define("NHora", Variant(TDateTime(10.5 / 24.0)));
    EXPECT_TRUE(t.NHora.GetHasValue());
    EXPECT_EQ(t.NHora.GetValue().valor, 0.0);
    define("NMomento", Variant::Null());
    EXPECT_FALSE(t.NMomento.GetHasValue());
}
