#pragma once
// TPaginacao: turns a query into a paged, searchable list. It keeps the
// query's statement as written and at every opening rebuilds it from that:
// a search condition (from the search box, the chosen field and operator),
// the ORDER BY of the chosen sort column and LIMIT / OFFSET of the current
// page. A separate count query, with the same parameter values, gives the
// total; two status texts and five page buttons follow it.
//
// Search terms never become statement text: each is bound as a parameter
// (numbers and dates parsed here first), and the columns named are the
// query's own visible fields, by their place in its result.
#include "plataforma/codificacaobanco.h"
#include "plataforma/consulta.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QAbstractButton;

// A field as the search sees it: name (its column in the statement), label,
// type, shown or not.
struct TCampoPaginacao {
    QString nome;
    QString rotulo;
    TTipoCampo tipo = TTipoCampo::ftUnknown;
    bool visivel = true;
};

// The search condition of a search text (pure). Terms are split at "*" and
// blanks, |quoted parts| are one term, empty terms are skipped. With
// `campoPesquisar` "Todos" every visible field is searched, otherwise the
// visible fields of that label. Other operators than "Entre": per term an
// "or" of its field conditions in brackets, terms joined by "and". "Entre":
// the first number or date is the lower bound (>=), the second the upper
// (<=), later ones are ignored. Values are appended to `valores` under the
// names used in the text (":ppesq1"...). Empty when nothing applies.
// "Contém" ignores letter case by `dobra`, the session's fold (see
// codificacaobanco.h).
QString CondicaoPesquisaPaginacao(const QList<TCampoPaginacao>& campos, const QString& campoPesquisar,
                                  const QString& operador, const QString& texto,
                                  QList<QPair<QString, QVariant>>* valores, const TDobraCaixa& dobra = {});
// The statement with a search condition over its whole result: a common
// table expression whose columns are named by position (pcol1, pcol2...), the
// condition naming those, and the result columns named `nomes` again. So the
// condition applies alike to joined columns of one name, aliased and
// aggregate columns and every branch of a UNION.
QString SqlComPesquisa(const QString& sql, const QStringList& nomes, const QString& condicao);
// The column of a field of a sort order, the one reading of an order's
// names against a statement's result: `nomes` are its columns' names and
// `expressoes` the expressions its SELECT list gives them
// (TextoSQL::ExpressoesSelect; not used when they do not pair off one to
// one, as with "*"). "t.col" is the column whose expression is t.col, with
// or without an alias, and failing that the one column named col (none when
// several are); a name without table is the first column of that name.
// -1 when no column answers.
qsizetype ColunaDaOrdem(const QString& nome, const QStringList& nomes, const QStringList& expressoes);
// An ORDER BY text of field names (optionally table-qualified, with ASC /
// DESC) in the positional names of SqlComPesquisa, each name's column by
// ColunaDaOrdem; unknown names are left out.
QString OrdemPosicional(const QString& ordem, const QStringList& nomes, const QStringList& expressoes);
// The terms of a search text.
QStringList TermosPaginacao(const QString& texto);
// Operators offered for a field type ("Contém", "Igual" for texts; the six
// comparisons with "Entre" for numbers and dates; none otherwise).
QStringList OperadoresPaginacao(TTipoCampo tipo);
// Tags of the five page buttons (0 or less: the button is disabled).
std::array<int, 5> TagsBotoesPagina(int paginaAtual, int paginaTotal);

class TPaginacao : public QObject {
    Q_OBJECT
public:
    explicit TPaginacao(QObject* owner = nullptr);

    TConsulta* Query() const { return query_; }
    void SetQuery(TConsulta* q) { query_ = q; }
    QLabel* LbRegistros = nullptr;
    QLabel* LbPagina = nullptr;
    QComboBox* CbCampoPesquisa() const { return cbCampo_; }
    void SetCbCampoPesquisa(QComboBox* c);
    QComboBox* CbOperadorPesquisa() const { return cbOperador_; }
    void SetCbOperadorPesquisa(QComboBox* c);
    QLineEdit* EdtPesquisa() const { return edt_; }
    void SetEdtPesquisa(QLineEdit* e);
    QComboBox* CbLimit() const { return cbLimit_; }
    void SetCbLimit(QComboBox* c);
    // Button i (1..5).
    void SetBtnPg(int i, QAbstractButton* b);
    QAbstractButton* BtnPg(int i) const { return botoes_[static_cast<size_t>(i - 1)]; }

    // Raised at each opening once the statement is back to its original, to
    // fill the query's own parameters; and at the end of each opening.
    std::function<void()> PreencherParametros;
    std::function<void()> DepoisAbrirLista;

    QString FundoEdtPesquisa;
    QString CampoPesquisar = QStringLiteral("Todos");
    QString OperadorPesquisa;
    QString TextoPesquisar;
    // ORDER BY text: field names, each optionally followed by ASC or DESC.
    QString CampoOrdenacao;
    QString TextoTotalRegistros;
    QString TextoTotalPagina;
    QString TextoCampoOrdenado;
    int ItensPorPaginaDefault = 25;

    QString SqlOriginal;
    int TotalRegistros = 0;
    int PaginaAtual = 0;
    int PaginaTotal = 0;
    int RegistroInicial = 0;
    int RegistroFinal = 0;
    // One-shot defaults, applied at the next opening and emptied.
    QString CampoPesquisaPadrao;
    QString OperadorPadrao;
    QString OrdenacaoPadrao;

    // The effective page size: CbLimit's number, else ItensPorPaginaDefault;
    // anything below 1 is 25.
    int ItensPorPagina() const;

    void AbrirLista();
    void AdicionaPesquisa();
    void Ir_Primeira(QObject* sender = nullptr);
    void Ir_Anterior(QObject* sender = nullptr);
    void Ir_Proxima(QObject* sender = nullptr);
    void Ir_Ultima(QObject* sender = nullptr);
    void RestoreSqlQuery();

    // The query's fields as the search sees them.
    QList<TCampoPaginacao> Campos() const;

private:
    void preencheCampos();
    // The expressions of the statement's SELECT list as written (before a
    // search wraps it).
    QStringList expressoesDoSelect() const;
    void campoMudou();
    void operadorMudou();
    void atualizaBotoes();

    QPointer<TConsulta> query_;
    QPointer<QComboBox> cbCampo_;
    QPointer<QComboBox> cbOperador_;
    QPointer<QLineEdit> edt_;
    QPointer<QComboBox> cbLimit_;
    std::array<QAbstractButton*, 5> botoes_{};
    mutable int ultimoLimite_ = 0;
};
