#pragma once
// Condition descriptor: a column (by its logical name), a typed value and a
// comparison kind. The data-access object hands it to the mapper, which finds
// the entity property of that name and asks the descriptor for its SQL text
// (GetWhere for conditions, GetSetValues for UPDATE assignments).
//
// Descriptors are plain values: an operation that receives them keeps them
// until it ends and then they are gone, whatever happens.
#include "orm/clInfoCampo.h"
#include "plataforma/codificacaobanco.h"
#include "plataforma/datahora.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <vector>

// Values of a statement's ":name" parameters, in the order they were added.
using TValoresVinculados = QList<QPair<QString, QVariant>>;

enum TCVType : quint8 {
    TCVTInteger, TCVTFloat, TCVTDate, TCVTDateTime, TCVTTime,
    TCVTBoolean, TCVTString, TCVTArrayString, TCVTArrayInteger, TCVTNull
};

enum TCVWhere : quint8 {
    twIgual, twDiferente, twMenor, twMaior, twMenorIgual, twMaiorIgual,
    twLikeSemAcento, twLikeAll, twLikeAllSemAcento, twLikeAllOnlyNumber,
    twLikeEndOnlyNumber, twLikeEnd, twIn, twNotIn, twNull, twNotNull
};

class TCampoValor {
public:
    // Nome is stored in lower case.
    TCampoValor(const QString& aNome, TCVType aTipo, TCVWhere aTipoWhere);

    QString Nome;
    TCVType Tipo;
    TCVWhere TipoWhere;
    QString AsString;
    qint32 AsInteger = 0;
    double AsDate = 0;
    bool AsBoolean = false;
    double AsTime = 0;
    double AsDateTime = 0;
    double AsFloat = 0;
    QStringList AsArrayString;
    QList<qint32> AsArrayInteger;

    // Condition text for the property (see the kinds in clCampoValor.cpp).
    // On PostgreSQL the kinds that ignore letter case fold both sides by
    // `dobra`, the fold of the session the statement runs on
    // (TConexao::DobraCaixa): the server's ilike folds only what its locale
    // knows (ASCII alone on a LATIN1 or WIN1252 database of locale C). With
    // no fold given, upper() alone.
    QString GetWhere(bool IsPG, const TInfoCampo& aCampo, bool AliasTable, const TDobraCaixa& dobra = {}) const;
    // The same condition with its value bound: every literal of GetWhere is a
    // ":name" parameter instead (named after the values already in
    // `valores`, to which its value is appended as text); a "null" literal
    // stays in the text. The text thus depends only on the column, the kind
    // and the value's shape, so the server prepares it once.
    // The fold's two texts are parameters too.
    QString GetWhereVinculado(bool IsPG, const TInfoCampo& aCampo, bool AliasTable,
                              TValoresVinculados& valores, const TDobraCaixa& dobra = {}) const;
    // True when the kind ignores letter case on PostgreSQL (it needs the
    // session's fold).
    bool IgnoraCaixa() const;
    // "column = :name" for an UPDATE, the value appended to `valores`.
    QString GetSetValuesVinculado(bool IsPG, const TInfoCampo& aCampo, bool AliasTable,
                                  TValoresVinculados& valores) const;
    // "column = literal" for an UPDATE.
    QString GetSetValues(bool IsPG, const TInfoCampo& aCampo, bool AliasTable) const;
    // The value's literal; `aspas` encloses text values in quotes.
    QString FormataValor(bool IsPG, const TInfoCampo& aCampo, bool aspas) const;
};

using TCamposValor = std::vector<TCampoValor>;

TCampoValor NovoCampoValor(const QString& aNome, const QString& aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, const char* aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, qint32 aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, double aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, TDate aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, TDateTime aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, bool aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, const QList<qint32>& aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValor(const QString& aNome, const QStringList& aValor, TCVWhere aTipoWhere);
TCampoValor NovoCampoValorNulo(const QString& aNome);
TCampoValor NovoCampoValorNaoNulo(const QString& aNome);

// Releases every descriptor of the list (the list ends empty).
inline void LiberaCamposValor(TCamposValor& aCampos) { aCampos.clear(); }
