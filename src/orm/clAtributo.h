#pragma once
// Mapping attributes. An entity class says how it is stored by attaching these
// values to itself (Tabela, RelacionamentoPg, RelacionamentoMy) and to each of
// its properties (the others) in its description table (orm/rtti.h).
//
// The attributes only carry data; what they mean is carried out by the
// property attribute reader (orm/clRTTIHelper.h) and the mapper. Text
// arguments are kept exactly as given; readers lower-case names, aliases and
// join texts before use. Every attribute derives from TAtributo, so a reader
// finds one by class with dynamic_cast (see TemAtributo/GetAtributo).
#include <QString>
#include <memory>
#include <vector>

class TAtributo {
public:
    virtual ~TAtributo() = default;

protected:
    TAtributo() = default;
    TAtributo(const TAtributo&) = default;
    TAtributo& operator=(const TAtributo&) = default;
};

// Attributes in the order they were attached.
using TListaAtributos = std::vector<std::shared_ptr<const TAtributo>>;

// ---- class attributes -------------------------------------------------------

// Table name in PostgreSQL, table name in MySQL, table alias (both dialects).
class Tabela : public TAtributo {
public:
    Tabela(QString aNamePg, QString aNameMY, QString aAlias)
        : namePg_(std::move(aNamePg)), nameMy_(std::move(aNameMY)), alias_(std::move(aAlias)) {}
    const QString& NamePg() const { return namePg_; }
    const QString& NameMy() const { return nameMy_; }
    const QString& Alias() const { return alias_; }

private:
    QString namePg_, nameMy_, alias_;
};

// Join clauses written after the table name in PostgreSQL SELECTs.
class RelacionamentoPg : public TAtributo {
public:
    explicit RelacionamentoPg(QString aJoin) : join_(std::move(aJoin)) {}
    const QString& Join() const { return join_; }

private:
    QString join_;
};

// The same for MySQL.
class RelacionamentoMy : public TAtributo {
public:
    explicit RelacionamentoMy(QString aJoin) : join_(std::move(aJoin)) {}
    const QString& Join() const { return join_; }

private:
    QString join_;
};

// ---- property attributes ----------------------------------------------------

// Column name per dialect and the alias of the table (main or joined) that
// holds it, per dialect. An empty MySQL alias with a PostgreSQL alias takes
// the PostgreSQL one.
class Campo : public TAtributo {
public:
    Campo(QString aNamePg, QString aNameMY, QString aAliasPg = QString(), QString aAliasMy = QString())
        : namePg_(std::move(aNamePg)), nameMy_(std::move(aNameMY)), aliasPg_(std::move(aAliasPg)),
          aliasMy_(std::move(aAliasMy)) {
        if (!aliasPg_.isEmpty() && aliasMy_.isEmpty()) aliasMy_ = aliasPg_;
    }
    const QString& NamePg() const { return namePg_; }
    const QString& NameMy() const { return nameMy_; }
    const QString& AliasPg() const { return aliasPg_; }
    const QString& AliasMy() const { return aliasMy_; }

private:
    QString namePg_, nameMy_, aliasPg_, aliasMy_;
};

// Output name of the selected column, name of the dataset field it is read
// back from and the property's logical name (only together with Campo).
class AliasCampo : public TAtributo {
public:
    explicit AliasCampo(QString aAlias) : alias_(std::move(aAlias)) {}
    const QString& Alias() const { return alias_; }

private:
    QString alias_;
};

// Size limit of text values and decimals of floating-point values (only
// together with Campo). Three ways to build it:
//   FormatField(aSize, aPrecision)  -> MaxSize, Precision
//   FormatField(aMask)              -> Mask
//   FormatField(std::vector{a, .., z}) (a range, at least one element)
//                                   -> MinSize = first, MaxSize = last
class FormatField : public TAtributo {
public:
    FormatField(int aSize, int aPrecision) : maxSize_(aSize), precision_(aPrecision) {}
    explicit FormatField(QString aMask) : mask_(std::move(aMask)) {}
    explicit FormatField(const char* aMask) : mask_(QString::fromUtf8(aMask)) {}
    explicit FormatField(const std::vector<int>& aRange) {
        if (!aRange.empty()) {
            minSize_ = aRange.front();
            maxSize_ = aRange.back();
        }
    }
    int MaxSize() const { return maxSize_; }
    int MinSize() const { return minSize_; }
    int Precision() const { return precision_; }
    const QString& Mask() const { return mask_; }
    // (MaxSize - Precision) zeros, ".", Precision zeros.
    QString GetNumericMask() const {
        return QString(qMax(0, maxSize_ - precision_), QLatin1Char('0')) + QLatin1Char('.') +
               QString(qMax(0, precision_), QLatin1Char('0'));
    }

private:
    int maxSize_ = 0;
    int minSize_ = 0;
    int precision_ = 0;
    QString mask_;
};

// ---- markers (no data) ------------------------------------------------------
// "Pg" markers act only in PostgreSQL, "My" markers only in MySQL.
#define PAVIK_MARCADOR(Nome) \
    class Nome : public TAtributo { \
    public: \
        Nome() = default; \
    };

PAVIK_MARCADOR(PKPg)              // key column
PAVIK_MARCADOR(PKMy)
PAVIK_MARCADOR(FKPg)              // foreign key: integer 0 is stored as NULL
PAVIK_MARCADOR(FKMy)
PAVIK_MARCADOR(IgnorePg)          // not mapped in the dialect
PAVIK_MARCADOR(IgnoreMy)
PAVIK_MARCADOR(CampoJoinPg)       // column of a joined table: selected only
PAVIK_MARCADOR(CampoJoinMy)
PAVIK_MARCADOR(AutoIncPG)         // generated column
PAVIK_MARCADOR(AutoIncMy)
PAVIK_MARCADOR(VazioNull)         // empty text stored as NULL
PAVIK_MARCADOR(DoubleZeroNull)    // floating 0 stored as NULL
PAVIK_MARCADOR(BooleanFalseNull)  // false stored as NULL
PAVIK_MARCADOR(FotoBytea)         // picture column read as Base64 JPEG text
PAVIK_MARCADOR(PfxPg)             // PostgreSQL: raw bytes read as 8-bit text

#undef PAVIK_MARCADOR
