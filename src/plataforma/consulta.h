#pragma once
// TConsulta: the dataset of every data module and form. A SELECT (or any
// statement) with ":name" parameters that are always bound, rows held in
// memory with a current row, typed fields with metadata, browse/edit/insert
// states, cached updates applied to one update table by key, server default
// values on append, client-side filter and multi-field sort, locate,
// refresh, and editing of the WHERE and ORDER BY of its SELECT text.
//
// Errors are EDatabaseError with the platform's texts ("Field 'x' not
// found", "Dataset not in edit or insert mode", ...) or the server's message.
#include "plataforma/campoconsulta.h"
#include "plataforma/conexao.h"
#include "plataforma/datahora.h"
#include "plataforma/moeda.h"
#include "plataforma/variante.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtSql/qtsqlglobal.h>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class TFiltroConsulta;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// One field of a sort list (TConsulta::SeparaOrdem).
struct TCampoOrdem {
    QString nome;
    bool decrescente = false;
    bool comDirecao = false;  // "ASC" or "DESC" was written after the name
};

// Locate options.
enum TOpcaoLocate { loCaseInsensitive = 1, loPartialKey = 2 };
// Filter options.
enum TOpcaoFiltro { foCaseInsensitive = 1, foNoPartialCompare = 2 };

class TConsulta : public QObject {
    Q_OBJECT
public:
    explicit TConsulta(QObject* parent = nullptr);
    explicit TConsulta(TConexao* conexao, QObject* parent = nullptr);
    ~TConsulta() override;
    TConsulta(const TConsulta&) = delete;
    TConsulta& operator=(const TConsulta&) = delete;

    // --- connection and statement ---
    TConexao* Connection() const { return conexao_; }
    void SetConnection(TConexao* c);
    QString SQL() const { return sql_; }
    // Setting the text closes the dataset; parameters of the same name keep
    // their values (the one way to change a statement and keep its
    // parameter values: callers never save and restore them around it).
    void SetSQL(const QString& sql);
    void SQLClear() { SetSQL(QString()); }
    void SQLAdd(const QString& linha);  // appends a line

    // Parameters parsed from the statement text.
    int ParamCount() const { return static_cast<int>(params_.size()); }
    TParametro& Param(int i) { return *params_[static_cast<size_t>(i)]; }
    TParametro& ParamByName(const QString& nome);  // raises "Parameter 'x' not found"
    TParametro* FindParam(const QString& nome);

    // Editing the SELECT text (top level only). Each closes the dataset.
    void DeleteWhere();
    void AddWhere(const QString& condicao);
    void SetOrderBy(const QString& ordem);

    // --- options ---
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool c) { cachedUpdates_ = c; }
    // Append fills each field from its column's server default.
    bool DefaultValues() const { return defaultValues_; }
    void SetDefaultValues(bool d) { defaultValues_ = d; }
    bool ReadOnly() const { return somenteLeitura_; }
    void SetReadOnly(bool r) { somenteLeitura_ = r; }
    // Table written by Post/ApplyUpdates; empty = first table of the FROM.
    QString UpdatingTable() const { return tabelaAtualizacao_; }
    void SetUpdatingTable(const QString& t);
    // Key fields separated by ";" or ","; empty = the table's primary key.
    QString KeyFields() const { return camposChave_; }
    void SetKeyFields(const QString& k) { camposChave_ = k; }
    // How the UPDATE of a changed row finds it. upWhereKeyOnly (the default):
    // by its key. upWhereChanged: in one transaction, the row is locked by
    // its key and every column the change writes is read again the way the
    // dataset read it first; unless each reading equals the value read
    // then, exactly (letter case, accents and blanks count; both readings
    // round alike, whatever the column's type or time zone), or when the
    // row is gone, nothing is written: the write raises ERegistroAlterado
    // and, in ApplyUpdates, the whole apply is rolled back with the changes
    // kept pending. A table without a key is found by every value read, as
    // the server compares them. After an update (or a MySQL insert) the row
    // holds what the server stored, read back by its key, so that the
    // values it was read with are those of the next change.
    enum class TUpdateMode { upWhereKeyOnly, upWhereChanged };
    TUpdateMode UpdateMode() const { return modoAtualizacao_; }
    void SetUpdateMode(TUpdateMode m) { modoAtualizacao_ = m; }

    // --- open and close ---
    void Open();
    void Close();
    bool Active() const { return estado_ != TDataSetState::dsInactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    // Runs the statement without keeping rows; returns rows affected.
    int ExecSQL();
    int RowsAffected() const { return linhasAfetadas_; }
    // Re-runs the statement, keeping the current row by key when possible.
    void Refresh();
    // Re-reads the current row from the update table by key.
    void RefreshRecord();

    // --- fields ---
    int FieldCount() const { return static_cast<int>(campos_.size()); }
    TCampo& Field(int i) const { return *campos_[static_cast<size_t>(i)]; }
    TCampo& FieldByName(const QString& nome) const;  // raises "Field 'x' not found"
    TCampo* FindField(const QString& nome) const;
    QStringList FieldNames() const;
    // Field settings made before Open: the named field is created now (not
    // active until the statement returns it) and keeps its settings.
    TCampo& DeclaraCampo(const QString& nome);
    TCampo& DeclaraCampo(const QString& nome, TTipoCampo tipo, int tamanho = 0);

    // --- navigation (over the filtered, sorted rows) ---
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const;             // 1-based; 0 when empty
    void SetRecNo(int n);
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int n);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // Finds the first row whose fields (separated by ";" or ",") equal the
    // values; moves to it and returns true, or leaves the position.
    bool Locate(const QString& campos, const QList<Variant>& valores, int opcoes = 0);
    bool Locate(const QString& campo, const Variant& valor, int opcoes = 0) {
        return Locate(campo, QList<Variant>{valor}, opcoes);
    }
    Variant Lookup(const QString& camposChave, const QList<Variant>& valores, const QString& campoResultado);

    // --- states and editing ---
    TDataSetState State() const { return estado_; }
    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insertion (cancels an untouched insertion).
    void CheckBrowseMode();
    // Asks the bound controls to write what is being typed into their fields
    // (Post does it by itself).
    void UpdateRecord();
    bool Modified() const { return modificado_; }
    // In edit or insert state: raises EDatabaseError naming the first field
    // to be written whose text the connected database cannot hold: a
    // character it lacks (a LATIN1 or WIN1252 database, a MariaDB column
    // whose character set lacks it), and, with `comprimento`, more than the
    // column's declared length in the database's own measure
    // (ComprimentoNoBanco: bytes on SQL_ASCII), so that nothing of the save
    // is sent. Post checks the characters too; the forms' exact save
    // (GravaExato), which writes other rows first (a history row), checks
    // both before them.
    void VerificaCaracteresDoBanco(bool comprimento = false);

    // --- cached updates ---
    bool UpdatesPending() const;
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();

    // --- client-side filter and sort ---
    QString Filter() const { return filtro_; }
    void SetFilter(const QString& f);
    bool Filtered() const { return filtrado_; }
    void SetFiltered(bool f);
    int FilterOptions() const { return opcoesFiltro_; }
    void SetFilterOptions(int o);
    // Extra filter callback (together with Filter); reads the candidate row
    // through the fields.
    std::function<bool(TConsulta&)> OnFilterRecord;
    void SetOnFilterRecord(std::function<bool(TConsulta&)> f);
    // "a ASC,b DESC" (";" or "," between names; ASC by default).
    QString IndexFieldNames() const { return indice_; }
    // A sort list taken apart, the one reading of it everywhere: the parts
    // between ";" or ",", blanks around them dropped, empty ones skipped; in
    // a part of more than one word a last word "ASC" or "DESC" (any letter
    // case) is the direction and no part of the name, which is the other
    // words. Nothing else is taken from a name: "uf, descricao DESC" is uf
    // ascending and descricao descending, "ascendente" a name.
    static QList<TCampoOrdem> SeparaOrdem(const QString& lista);
    QList<TCampoOrdem> CamposIndice() const { return SeparaOrdem(indice_); }
    void SetIndexFieldNames(const QString& i);
    // A remembered sort list (saved settings): the same as SetIndexFieldNames,
    // except that a name the dataset does not have, now or when it opens, is
    // dropped from the list instead of failing.
    void SetIndexFieldNamesTolerante(const QString& i);

    // --- bound controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return desabilitados_ > 0; }

    // Grid access without moving the current row: `linha` is 0-based over
    // the rows shown (an insertion in progress is shown at its position).
    int LinhasExibidas() const;
    int LinhaExibidaAtual() const;  // -1 when none
    QVariant ValorExibido(int linha, int campo) const;

    // Event hooks in the platform's style (exceptions abort the operation).
    std::function<void(TConsulta&)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(TConsulta&)> BeforeInsert, AfterInsert, OnNewRecord;
    std::function<void(TConsulta&)> BeforeEdit, AfterEdit, BeforePost, AfterPost;
    std::function<void(TConsulta&)> BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    std::function<void(TConsulta&)> AfterScroll;

signals:
    void Aberto();
    void Fechado();
    void LinhaAtualMudou();                 // current row changed (scroll)
    void CampoAlterado(TCampo* campo);      // a field of the current row changed
    void EstadoMudou(TDataSetState estado);
    // Rows changed as a whole (open, close, refresh, filter, sort, applied
    // updates, and a post that moved its row).
    void DadosAtualizados();
    // One shown row changed without moving the others (positions as in
    // LinhasExibidas / ValorExibido): a new row appears at `linha` (Append,
    // Insert), the row at `linha` goes away (Delete, Cancel of an insertion)
    // or its values changed in place (Post, Cancel of an edit). The "-ndo"
    // signal comes just before the rows change, the "-da" one right after,
    // so that a grid can follow with the matching model signals instead of
    // reading every row again. Not sent while the controls are disabled;
    // EnableControls then sends DadosAtualizados.
    void LinhaExibidaInserindo(int linha);
    void LinhaExibidaInserida(int linha);
    void LinhaExibidaRemovendo(int linha);
    void LinhaExibidaRemovida(int linha);
    void LinhaExibidaAlterada(int linha);
    // Sent by Post and CheckBrowseMode before they look at the pending row:
    // bound controls write the text being typed into their fields now.
    void AtualizandoRegistro();

protected:
    // Subclasses (e.g. metadata datasets) may build the statement at Open.
    virtual void AntesDeAbrir() {}

private:
    friend class TCampo;
    struct Linha;

    void verificaAtivo() const;
    void verificaConexao() const;
    void reconstroiParametros();
    void executaConsulta(QSqlQuery& q);
    TParametrosSQL valoresParametros() const;
    void carregaCampos(const QSqlQuery& q);
    // The same from a PostgreSQL result read straight from libpq.
    void carregaCamposPg(const QByteArray& texto, const PGresult* r);
    void carregaCampo(int i, const QString& nome, int tipoId, int metaTipo, int comprimento, const QString& tabela,
                      quint32 tabelaOid, int colunaNum, bool autoValor);
    // Opens through a statement the connection keeps prepared (PostgreSQL,
    // values the server takes as text); false when the values need the
    // Qt driver.
    bool abrePreparadaPg();
    // Runs the statement on the connection's prepared statement; null when
    // a value needs the Qt driver.
    TResultadoPg executaPreparadaPg();
    // The common end of Open once the rows are loaded.
    void concluiAbertura();
    void carregaLinhasPg(const PGresult* r, QSql::NumericalPrecisionPolicy politica);
    void aplicaCatalogo(bool forcar);
    bool precisaCatalogo() const;
    QString tabelaAtualizacao() const;
    QStringList chaves() const;
    TCampo* campoChave(const QString& nome) const;
    void reconstroiVisao(const Linha* manter = nullptr);
    void posicionaEm(int pos, bool emitir = true);
    void emiteRolagem();
    void emiteDados();
    void emiteLinha(void (TConsulta::*sinal)(int), int linha);
    void emiteAntes(void (TConsulta::*sinal)(int), int linha);
    void mudaEstado(TDataSetState e);
    void preencheDefaults();
    void gravaLinha(Linha& l, bool exclusao);
    void gravaInsercao(Linha& l);
    void gravaAlteracao(Linha& l);
    void gravaExclusao(Linha& l);
    // The condition that finds a stored row by the values it was read with:
    // its key columns, or every column that can identify it when there is
    // no key. Binds its values into params as :k0, :k1...
    QStringList condicaoDaLinha(const QVector<QVariant>& valores, bool mysql,
                                QList<QPair<QString, QVariant>>& params);
    // Reads the columns `cs` of the stored row whose key holds the key
    // values of `chave` again, each through the conversion Open gives its
    // field; `travar` locks the row until the transaction ends; `texto`
    // (MySQL): the row comes as a statement without parameters sends it.
    // False when no row has that key.
    bool leGravada(const std::vector<TCampo*>& cs, const QVector<QVariant>& chave, bool travar, bool texto,
                   QVector<QVariant>& lidos);
    // Takes into the row every updatable column as the server stored it
    // (found by key; nothing without one).
    void releGravada(Linha& l);
    Linha* linhaAtual() const;
    const QVariant& valorCampo(int indice) const;
    void defineValorCampo(TCampo& c, const QVariant& v);
    bool passaFiltro(Linha* l);
    // How the session folds letter case (TConexao::DobraCaixa) for what the
    // dataset compares itself; the fold of a database of characters without
    // a connected session.
    TDobraCaixa dobraDaSessao() const;
    void descartaPreparo();

    QPointer<TConexao> conexao_;
    QString sql_;
    std::vector<std::unique_ptr<TParametro>> params_;
    bool cachedUpdates_ = false;
    bool defaultValues_ = false;
    bool somenteLeitura_ = false;
    QString tabelaAtualizacao_;
    QString camposChave_;
    TUpdateMode modoAtualizacao_ = TUpdateMode::upWhereKeyOnly;

    TDataSetState estado_ = TDataSetState::dsInactive;
    std::vector<TCampo*> campos_;                    // active fields, result order
    std::vector<std::unique_ptr<TCampo>> todosCampos_;  // every field ever made
    std::vector<std::shared_ptr<Linha>> linhas_;    // all rows (result order + appended)
    std::vector<std::shared_ptr<Linha>> excluidas_; // cached deletes pending
    std::vector<Linha*> visao_;                     // filtered + sorted
    int pos_ = -1;                                  // index into visao_
    bool eof_ = true;
    bool bof_ = true;
    QVector<QVariant> buffer_;                      // edit/insert buffer
    bool modificado_ = false;
    int posInsercao_ = -1;                          // position in visao_ of an insertion
    int insercaoPedida_ = -1;                       // position Insert asks Append for
    Linha* avaliando_ = nullptr;                    // row under filter evaluation
    int linhasAfetadas_ = -1;

    QString filtro_;
    bool filtrado_ = false;
    int opcoesFiltro_ = 0;
    std::shared_ptr<TFiltroConsulta> filtroCompilado_;
    // Counts every change to the rows (their set or their values), so that
    // what is kept from them can tell it is out of date.
    quint64 geracaoLinhas_ = 0;
    void linhasMudaram() { ++geracaoLinhas_; }
    // The texts of one column in row order, case-folded when the search
    // ignores case, kept for the live filter's plain search between
    // keystrokes (a non-text cell is flagged and evaluated as usual).
    struct TCacheBusca {
        int campo = -1;
        bool dobrado = false;
        bool soAscii = false;  // folded by the SQL_ASCII rule
        quint64 geracao = 0;
        std::vector<QString> textos;
        std::vector<char> ehTexto;
    };
    TCacheBusca cacheBusca_;
    QString indice_;
    bool indiceTolerante_ = false;
    int desabilitados_ = 0;
    bool dadosPendentes_ = false;

    std::shared_ptr<QSqlQuery> preparada_;          // the connection's prepared statement
    QString textoPreparado_;
    QStringList ordemPreparada_;
    // The statement numbered for libpq ($1...) with the parameter name of
    // each number, for the text in sql_.
    QString textoNumerado_;
    QByteArray numeradoUtf8_;
    QStringList nomesNumerados_;
    std::shared_ptr<const TInfoTabela> catalogo_;
    // MySQL: the last Open read its rows as text (a statement without
    // parameters), not through a prepared statement.
    bool lidoComoTexto_ = false;
    QString tabelaCatalogo_;
};
