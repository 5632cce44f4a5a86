#pragma once
// Fields and parameters of the dataset (TConsulta, consulta.h): TCampo, a
// typed column of the dataset's rows with its metadata, and TParametro, a
// ":name" parameter of its statement.
#include "plataforma/datahora.h"
#include "plataforma/moeda.h"
#include "plataforma/variante.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class TConsulta;
struct TFormatoExibicao;

enum class TTipoCampo {
    ftUnknown, ftString, ftSmallint, ftInteger, ftLargeint, ftFloat, ftCurrency,
    ftBoolean, ftDate, ftTime, ftDateTime, ftMemo, ftBlob
};

// Platform class name of a field type ("TStringField", "TIntegerField", ...).
QString NomeClasseCampo(TTipoCampo tipo);

// One field of a dataset. Owned by its dataset; the pointer stays valid for
// the dataset's whole life (also across Close/Open), so data modules and
// bound controls may keep it. Settings made by the program (before or after
// Open) are kept when the dataset is reopened.
class TCampo {
public:
    TCampo(TConsulta* dataset, const QString& nome);

    TConsulta* DataSet() const { return dataset_; }
    const QString& FieldName() const { return nome_; }
    // Position in the dataset's field list (-1 when the open statement does
    // not return this field).
    int Index() const { return indice_; }
    bool Ativo() const { return indice_ >= 0; }

    TTipoCampo DataType() const { return tipo_; }
    void SetDataType(TTipoCampo t);          // declares the type (converts values)
    QString ClassName() const { return NomeClasseCampo(tipo_); }
    int Size() const { return tamanho_; }
    void SetSize(int n);
    bool FixedChar() const { return fixo_; }
    void SetFixedChar(bool f);
    bool Required() const { return requerido_; }
    void SetRequired(bool r);
    bool ReadOnly() const { return somenteLeitura_; }
    void SetReadOnly(bool r);
    QString DisplayLabel() const { return rotulo_.isEmpty() ? nome_ : rotulo_; }
    void SetDisplayLabel(const QString& r);
    // Server default of the column (SQL expression text, e.g.
    // "nextval('emitente_codemitente_seq'::regclass)"), evaluated on the
    // server by Append when the dataset's DefaultValues is on.
    QString DefaultExpression() const { return padrao_; }
    void SetDefaultExpression(const QString& e);
    bool AutoIncrement() const { return autoIncremento_; }
    void SetAutoIncrement(bool a);
    bool Visible() const { return visivel_; }
    void SetVisible(bool v);
    int DisplayWidth() const { return larguraExibicao_ > 0 ? larguraExibicao_ : (tamanho_ > 0 ? tamanho_ : 10); }
    void SetDisplayWidth(int w);
    // Table (as the driver reports it) and column name of the field; empty
    // table for computed columns.
    QString OrigemTabela() const { return origemTabela_; }
    // The field is a column of the dataset's update table (written by Post
    // and ApplyUpdates unless ReadOnly).
    bool ColunaAtualizavel() const { return colunaAtualizavel_; }

    // Value of the current row (the edit buffer in edit/insert state).
    bool IsNull() const;
    void Clear();
    QString AsString() const;
    void SetAsString(const QString& v);
    qint32 AsInteger() const;
    void SetAsInteger(qint32 v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency v);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& v);
    Variant AsVariant() const;
    void SetAsVariant(const Variant& v);
    Variant Value() const { return AsVariant(); }
    void SetValue(const Variant& v) { SetAsVariant(v); }
    // Value as it was read from the database (before pending changes).
    Variant OldValue() const;
    // The same as stored (null QVariant for NULL or while inserting).
    QVariant OldValueQt() const;
    // Text for display: the current value's TextoExibicao (display values
    // of Booleans, money as "R$ 1.234,50", dates as dd/mm/yyyy).
    QString DisplayText() const;
    // A field whose text does not sort as its values do (a date written as
    // "dd/mm/yyyy", say) names here the field that holds the same values in
    // an order that does: the dataset's index sorts rows by that field's
    // values wherever this field is named in it. Empty (the default): by its
    // own values. A name the open statement does not return is ignored.
    QString OrdenaPor() const { return ordenaPor_; }
    void SetOrdenaPor(const QString& campo) { ordenaPor_ = campo; }
    // Texts shown for a Boolean field, "true text;false text" (for example
    // "Sim;Não"); empty shows "True" / "False".
    QString DisplayValues() const { return valoresExibicao_; }
    void SetDisplayValues(const QString& v) { valoresExibicao_ = v; }
    // How a value of this field reads wherever a person sees it: grids,
    // searches, reports, lookups, history (textoexibicao.h).
    QString TextoExibicao(const QVariant& v) const;
    // The field's display settings, for code that formats values apart
    // from the field (include plataforma/textoexibicao.h).
    TFormatoExibicao FormatoExibicao() const;

    // Qt value of the current row (null QVariant for NULL).
    QVariant AsQVariant() const;
    // The same value without a copy (valid until the dataset changes).
    const QVariant& ValorQt() const { return valorAtual(); }
    void SetAsQVariant(const QVariant& v);
    // Converts any value to this field's storage form (null stays null). A
    // value that does not convert raises EValorNaoCabe or EValorInvalido
    // naming this field (its DisplayLabel) and its kind; so do the As...
    // readers.
    QVariant Normaliza(const QVariant& v) const;
    // The Qt type a field of that kind holds its values in: a value already
    // of it is kept as it is by Normaliza.
    static int TipoQt(TTipoCampo tipo);
    static QVariant NormalizaTipo(TTipoCampo tipo, const QVariant& v);
    static QString TextoDe(TTipoCampo tipo, const QVariant& v);

private:
    friend class TConsulta;
    enum Definido : unsigned {
        dTipo = 1, dTamanho = 2, dRequerido = 4, dSomenteLeitura = 8, dRotulo = 16,
        dPadrao = 32, dAutoInc = 64, dVisivel = 128, dFixo = 256
    };
    const QVariant& valorAtual() const;
    void gravaValor(const QVariant& v);

    TConsulta* dataset_;
    QString nome_;
    int indice_ = -1;
    TTipoCampo tipo_ = TTipoCampo::ftUnknown;
    int tamanho_ = 0;
    bool fixo_ = false;
    bool requerido_ = false;
    bool somenteLeitura_ = false;
    QString rotulo_;
    QString padrao_;
    bool autoIncremento_ = false;
    bool visivel_ = true;
    int larguraExibicao_ = 0;
    QString valoresExibicao_;
    QString ordenaPor_;
    QString origemTabela_;
    quint32 tabelaOid_ = 0;  // PostgreSQL: table and column the result column comes from
    int colunaNum_ = 0;
    QString coluna_;         // column of the update table written for this field
    bool colunaAtualizavel_ = false;
    unsigned definidos_ = 0;  // settings made by the program, kept on reopen
};

// One ":name" parameter of a dataset's statement. Always bound.
class TParametro {
public:
    explicit TParametro(const QString& nome) : nome_(nome) {}
    const QString& Name() const { return nome_; }
    Variant Value() const;
    void SetValue(const Variant& v);
    bool IsNull() const { return !valor_.isValid() || valor_.isNull(); }
    void Clear() { valor_ = QVariant(); }
    QString AsString() const { return Value().ParaTexto(); }
    void SetAsString(const QString& v) { valor_ = v; }
    qint32 AsInteger() const { return Value().ParaInt32(); }
    void SetAsInteger(qint32 v) { valor_ = v; }
    qint64 AsLargeInt() const { return Value().ParaInt64(); }
    void SetAsLargeInt(qint64 v) { valor_ = static_cast<qlonglong>(v); }
    double AsFloat() const { return Value().ParaDouble(); }
    void SetAsFloat(double v) { valor_ = v; }
    bool AsBoolean() const { return Value().ParaBooleano(); }
    void SetAsBoolean(bool v) { valor_ = v; }
    void SetAsCurrency(Currency v) { valor_ = v.ParaDouble(); }
    void SetAsDateTime(TDateTime v);
    void SetAsDate(TDateTime v);
    void SetAsTime(TDateTime v);
    void SetAsBytes(const QByteArray& v) { valor_ = v; }
    // The Qt value bound to the statement.
    const QVariant& ValorQt() const { return valor_; }
    void SetValorQt(const QVariant& v) { valor_ = v; }

private:
    QString nome_;
    QVariant valor_;
};
