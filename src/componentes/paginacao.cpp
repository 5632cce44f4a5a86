/*
 * Builds paged, searchable listings over a TConsulta. Free functions compose the SQL. They wrap
 * the statement in a common table expression with positional column names, translate a sort order
 * to those names, split the search text into terms, build parameterized conditions per term and
 * field type, and compute the five page buttons' pages. TPaginacao connects the combos, the search
 * edit and the buttons to AbrirLista. Each call restores SqlOriginal, applies the one-shot
 * defaults, adds the search, counts the rows with a separate query, then appends ORDER BY and
 * LIMIT/OFFSET and opens. Page state lives in PaginaAtual, PaginaTotal and TotalRegistros between
 * calls.
 */
#include "componentes/paginacao.h"

#include "componentes/colunasgrade.h"
#include "componentes/filtropadrao.h"
#include "plataforma/condicaotexto.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"
#include "plataforma/textosql.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>
#include <memory>

namespace {

enum class Classe { Texto, Numero, Data, Booleano, Outra };

// An unknown type is searched as text.
Classe classeDe(TTipoCampo t) {
    switch (t) {
        case TTipoCampo::ftUnknown:
        case TTipoCampo::ftString:
        case TTipoCampo::ftMemo: return Classe::Texto;
        case TTipoCampo::ftSmallint:
        case TTipoCampo::ftInteger:
        case TTipoCampo::ftLargeint:
        case TTipoCampo::ftFloat:
        case TTipoCampo::ftCurrency: return Classe::Numero;
        case TTipoCampo::ftDate:
        case TTipoCampo::ftTime:
        case TTipoCampo::ftDateTime: return Classe::Data;
        case TTipoCampo::ftBoolean: return Classe::Booleano;
        default: return Classe::Outra;
    }
}

// Only plain identifiers are used as column names in the SQL; a field with any other name is left
// out of the search.
bool identificador(const QString& s) {
    static const QRegularExpression r(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return r.match(s).hasMatch();
}

// The comparison of a number or date: "Entre" takes its first value as the
// lower bound and its second as the upper; no operator (or "Contém") is
// "Igual".
QString comparacao(const QString& op, int contador) {
    QString sql;
    // For Entre, a third or later value gives an empty operator, so it adds no condition.
    if (op == QLatin1String("Entre"))
        sql = contador == 1 ? QStringLiteral(">=") : contador == 2 ? QStringLiteral("<=") : QString();
    else
        sql = OperadorComparacaoSql(op.isEmpty() || op == QStringLiteral("Contém") ? QStringLiteral("Igual") : op);
    // The operator is padded with spaces for splicing; an empty result stays empty.
    return sql.isEmpty() ? sql : QLatin1Char(' ') + sql + QLatin1Char(' ');
}

// A date, or a date and time, as dd/mm/yyyy [hh:mm[:ss]].
QVariant leData(const QString& t) {
    const QString s = t.trimmed();
    // Date-only formats are tried first and give midnight; "d/M/yyyy" also takes single-digit
    // parts such as 5/3/2024.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return QVariant();
}

// Index 0 gives "pcol1".
QString colunaPosicional(qsizetype i) { return QStringLiteral("pcol%1").arg(i + 1); }

QString entreAspas(QString nome) {
    // Embedded quotes are doubled: a"b becomes "a""b".
    nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

}  // namespace

// Example: sql "select a, b from t", names {a, b} and condition C give the text "with pesquisa
// (pcol1, pcol2) as ( select a, b from t\n ) select pesquisa.pcol1 as "a", pesquisa.pcol2 as "b"
// from pesquisa where C". So the result keeps the original column names.
QString SqlComPesquisa(const QString& sql, const QStringList& nomes, const QString& condicao) {
    QStringList colunas, saida;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        colunas << colunaPosicional(i);
        saida << QStringLiteral("pesquisa.") + colunaPosicional(i) + QStringLiteral(" as ") + entreAspas(nomes[i]);
    }
    // A common table expression names the columns (MariaDB takes no column
    // names after a derived table's alias). The line break keeps a comment
    // at the end of the statement inside it.
    return QStringLiteral("with pesquisa (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(") as ( ") + sql +
           QStringLiteral("\n ) select ") + saida.join(QStringLiteral(", ")) +
           QStringLiteral(" from pesquisa where ") + condicao;
}

qsizetype ColunaDaOrdem(const QString& nome, const QStringList& nomes, const QStringList& expressoes) {
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    // A qualified name is first matched against the select expressions, with all whitespace
    // removed and case ignored. This runs only when there is one expression per name.
    if (ponto >= 0 && expressoes.size() == nomes.size()) {
        static const QRegularExpression brancos(QStringLiteral("\\s+"));
        const QString procurada = QString(nome).remove(brancos);
        for (qsizetype i = 0; i < expressoes.size(); ++i)
            if (QString(expressoes[i]).remove(brancos).compare(procurada, Qt::CaseInsensitive) == 0) return i;
    }
    // Without a dot `ponto` is -1, so the whole name is compared.
    const QString coluna = nome.mid(ponto + 1);
    qsizetype achada = -1;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        if (nomes[i].compare(coluna, Qt::CaseInsensitive) != 0) continue;
        // An unqualified name takes the first column of that name.
        if (ponto < 0) return i;
        if (achada >= 0) return -1;  // the table would decide, and names none of them
        achada = i;
    }
    return achada;
}

QString OrdemPosicional(const QString& ordem, const QStringList& nomes, const QStringList& expressoes) {
    QStringList r;
    // Sort fields that match no column are dropped. A direction is written only when the original
    // gave one.
    for (const TCampoOrdem& campo : TConsulta::SeparaOrdem(ordem)) {
        const qsizetype i = ColunaDaOrdem(campo.nome, nomes, expressoes);
        if (i < 0) continue;
        const QString direcao = !campo.comDirecao ? QString()
                                : campo.decrescente ? QStringLiteral(" DESC")
                                                    : QStringLiteral(" ASC");
        // Example: "t.b DESC" with names {a, b} and no matching expression becomes "pcol2 DESC".
        r << colunaPosicional(i) + direcao;
    }
    return r.join(QStringLiteral(", "));
}

QStringList TermosPaginacao(const QString& texto) {
    QStringList termos;
    QString atual;
    bool citado = false;
    // '|' toggles quoting and is dropped. Outside quotes, spaces and '*' split terms. "|ana maria|
    // silva" gives {"ana maria", "silva"}, and "a*b" gives {"a", "b"}.
    for (QChar c : texto.trimmed()) {
        if (c == QLatin1Char('|')) {
            citado = !citado;
            continue;
        }
        if (!citado && (c == QLatin1Char('*') || c.isSpace())) {
            if (!atual.isEmpty()) termos << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    if (!atual.isEmpty()) termos << atual;
    return termos;
}

QStringList OperadoresPaginacao(TTipoCampo tipo) {
    switch (classeDe(tipo)) {
        // Booleans and other types get no operators, so the operator combo stays disabled for
        // them.
        case Classe::Texto: return {QStringLiteral("Contém"), QStringLiteral("Igual")};
        case Classe::Numero:
        case Classe::Data:
            return {QStringLiteral("Igual"), QStringLiteral("Maior"), QStringLiteral("Maior ou Igual"),
                    QStringLiteral("Menor"), QStringLiteral("Menor ou Igual"), QStringLiteral("Entre")};
        default: return {};
    }
}

QString CondicaoPesquisaPaginacao(const QList<TCampoPaginacao>& campos, const QString& campoPesquisar,
                                  const QString& operador, const QString& texto,
                                  QList<QPair<QString, QVariant>>* valores, const TDobraCaixa& dobra) {
    // With Entre, a term's conditions are joined with "and"; otherwise one field match is enough.
    const bool entre = operador == QLatin1String("Entre");
    // Counts the numeric or date values that parse, so with Entre the first value becomes the
    // lower bound and the second the upper.
    int contador = 1;
    int n = 0;
    bool dobrou = false;
    auto parametro = [&](const QVariant& v) {
        // Values are bound as parameters :ppesq1, :ppesq2..., numbered in the order conditions are
        // built, and never spliced into the text.
        const QString nome = QStringLiteral("ppesq%1").arg(++n);
        if (valores) valores->append({nome, v});
        return QLatin1Char(':') + nome;
    };
    QStringList grupos;
    for (const QString& termo : TermosPaginacao(texto)) {
        QStringList conds;
        for (const TCampoPaginacao& c : campos) {
            if (!c.visivel || !identificador(c.nome)) continue;
            // The chosen field is matched by the same title text that preencheCampos puts in the
            // combo.
            if (campoPesquisar != QLatin1String("Todos") && TColunasGrade::TituloSemSeta(c.rotulo) != campoPesquisar) continue;
            QString cond;
            switch (classeDe(c.tipo)) {
                case Classe::Texto:
                    if (operador == QLatin1String("Igual"))
                        cond = c.nome + QStringLiteral(" = cast(") + parametro(termo) + QStringLiteral(" as text)");
                    else if (operador.isEmpty() || operador == QStringLiteral("Contém")) {
                        const QString caixa = QStringLiteral("ppesqcaixa");
                        // The case-folding parameters are added once per search, under one shared
                        // name, however many text fields use them.
                        if (!dobrou && valores) *valores += dobra.Parametros(caixa);
                        dobrou = true;
                        cond = SqlContem(dobra, c.nome, parametro(PadraoContem(termo)), caixa);
                    }
                    break;
                case Classe::Numero: {
                    double v = 0;
                    // A term that is not a number adds no condition on this field and does not
                    // advance `contador`.
                    if (!LeNumeroDigitado(termo, &v)) break;
                    const QString op = comparacao(operador, contador);
                    if (!op.isEmpty())
                        cond = c.nome + op + QStringLiteral("cast(") + parametro(v) + QStringLiteral(" as double precision)");
                    ++contador;
                    break;
                }
                case Classe::Data: {
                    const QVariant d = leData(termo);
                    if (!d.isValid()) break;
                    const QString op = comparacao(operador, contador);
                    if (!op.isEmpty())
                        cond = c.nome + op + QStringLiteral("cast(") + parametro(d) + QStringLiteral(" as timestamp)");
                    ++contador;
                    break;
                }
                case Classe::Booleano: {
                    const QString t = termo.toUpper();
                    // Boolean words are compared after toUpper and need no parameter.
                    if (t == QLatin1String("SIM") || t == QLatin1String("TRUE")) cond = c.nome + QStringLiteral(" is true");
                    else if (t == QStringLiteral("NÃO") || t == QLatin1String("NAO") || t == QLatin1String("FALSE"))
                        cond = c.nome + QStringLiteral(" is false");
                    break;
                }
                case Classe::Outra: break;
            }
            if (!cond.isEmpty()) conds << cond;
        }
        // A term that no field can take is dropped and does not restrict the rows.
        if (conds.isEmpty()) continue;
        // Example: fields nome (text) and idade (number), all fields and the text "ana 10". "ana"
        // gives one group with only nome's condition. "10" gives nome's or idade's condition. The
        // two groups are joined with "and".
        grupos << (entre ? conds.join(QStringLiteral(" and ")) : QStringLiteral("( ") + conds.join(QStringLiteral(" or ")) + QStringLiteral(" )"));
    }
    // The result is empty when no term gave a condition; AbrirLista then leaves the statement
    // unsearched.
    return grupos.join(QStringLiteral(" and "));
}

// Examples with 10 pages: page 1 gives 1..5, page 6 gives 4..8, and page 9 gives 6..10. With 3
// pages the tags are -1, 0, 1, 2, 3, and atualizaBotoes disables the tags below 1.
std::array<int, 5> TagsBotoesPagina(int atual, int total) {
    std::array<int, 5> tags{};
    for (int i = 5; i >= 1; --i) {
        int tag;
        // Fewer than five pages, or near the end: the last button is the
        // last page, so no button ever names a page that does not exist.
        if (atual > total - 3 || total < 5) tag = total - 5 + i;
        else if (atual <= 3) tag = i;
        else tag = atual - 3 + i;
        tags[static_cast<size_t>(i - 1)] = tag;
    }
    return tags;
}

// ---------------------------------------------------------------------------

TPaginacao::TPaginacao(QObject* owner) : QObject(owner) {}

int TPaginacao::ItensPorPagina() const {
    // An unset default, or one below 1, means 25 rows per page.
    int n = ItensPorPaginaDefault < 1 ? 25 : ItensPorPaginaDefault;
    if (cbLimit_) {
        bool ok = false;
        const int v = cbLimit_->currentText().trimmed().toInt(&ok);
        // The last number read from the combo is remembered, so a non-numeric text keeps the
        // previous limit. A remembered 0 falls back to the default.
        if (ok) ultimoLimite_ = v;
        if (ultimoLimite_ != 0) n = ultimoLimite_;
    }
    return n < 1 ? 25 : n;
}

QList<TCampoPaginacao> TPaginacao::Campos() const {
    QList<TCampoPaginacao> r;
    if (!query_) return r;
    for (int i = 0; i < query_->FieldCount(); ++i) {
        const TCampo& c = query_->Field(i);
        // Fields with Ativo false are left out, so positions in this list count active fields
        // only.
        if (!c.Ativo()) continue;
        r.append({c.FieldName(), c.DisplayLabel(), c.DataType(), c.Visible()});
    }
    return r;
}

QStringList TPaginacao::expressoesDoSelect() const {
    // Uses the saved original statement when it has one (or when there is no query), otherwise the
    // query's current text.
    return TextoSQL::ExpressoesSelect(!SqlOriginal.trimmed().isEmpty() || !query_ ? SqlOriginal : query_->SQL());
}

void TPaginacao::SetCbCampoPesquisa(QComboBox* c) {
    cbCampo_ = c;
    if (!c) return;
    // Drops this object's earlier connections to the combo, so setting it again does not connect
    // twice.
    c->disconnect(this);
    if (c->count() == 0) c->addItem(QStringLiteral("Todos"));
    c->setCurrentIndex(0);
    connect(c, &QComboBox::activated, this, [this] { campoMudou(); });
}

void TPaginacao::SetCbOperadorPesquisa(QComboBox* c) {
    cbOperador_ = c;
    if (!c) return;
    c->disconnect(this);
    // Starts empty and disabled; campoMudou fills it when a field with operators is chosen.
    c->clear();
    c->setEnabled(false);
    connect(c, &QComboBox::activated, this, [this] { operadorMudou(); });
}

void TPaginacao::SetEdtPesquisa(QLineEdit* e) {
    edt_ = e;
    if (e && !FundoEdtPesquisa.trimmed().isEmpty()) e->setPlaceholderText(FundoEdtPesquisa);
}

void TPaginacao::SetCbLimit(QComboBox* c) {
    cbLimit_ = c;
    PaginaAtual = 1;
    if (!c) return;
    c->disconnect(this);
    // Any change of the limit text goes back to page 1 and reopens the list.
    connect(c, &QComboBox::currentTextChanged, this, [this] {
        PaginaAtual = 1;
        AbrirLista();
    });
}

void TPaginacao::SetBtnPg(int i, QAbstractButton* b) {
    // Only buttons 1 to 5 exist; other numbers are ignored.
    if (i < 1 || i > 5) return;
    botoes_[static_cast<size_t>(i - 1)] = b;
    if (!b) return;
    b->disconnect(this);
    connect(b, &QAbstractButton::clicked, this, [this, b] {
        // The page comes from the "Tag" property that atualizaBotoes writes.
        PaginaAtual = b->property("Tag").toInt();
        AbrirLista();
    });
}

void TPaginacao::RestoreSqlQuery() {
    if (query_ && !SqlOriginal.isEmpty()) query_->SetSQL(SqlOriginal);
}

void TPaginacao::AdicionaPesquisa() {
    // The search text is read only here, so editing the line changes nothing until this runs.
    TextoPesquisar = edt_ ? edt_->text() : QString();
    PaginaAtual = 1;
    AbrirLista();
}

void TPaginacao::Ir_Primeira(QObject*) {
    PaginaAtual = 1;
    AbrirLista();
}
void TPaginacao::Ir_Anterior(QObject*) {
    PaginaAtual = std::max(1, PaginaAtual - 1);
    AbrirLista();
}
void TPaginacao::Ir_Proxima(QObject*) {
    // Clamped to the last page known from the previous opening.
    PaginaAtual = std::min(PaginaTotal, PaginaAtual + 1);
    AbrirLista();
}
void TPaginacao::Ir_Ultima(QObject*) {
    PaginaAtual = PaginaTotal;
    AbrirLista();
}

void TPaginacao::AbrirLista() {
    if (!query_) return;
    if (PaginaAtual < 1) PaginaAtual = 1;
    // The fields as the last opening left them (a new statement text
    // forgets them until it is opened).
    const QList<TCampoPaginacao> campos = Campos();
    if (!CampoPesquisaPadrao.trimmed().isEmpty()) {
        if (cbCampo_) {
            if (cbCampo_->count() <= 1) preencheCampos();
            const int i = cbCampo_->findText(CampoPesquisaPadrao);
            cbCampo_->setCurrentIndex(i < 0 ? 0 : i);
            campoMudou();
        }
        // A default is used once and then cleared.
        CampoPesquisaPadrao.clear();
    }
    if (!OperadorPadrao.trimmed().isEmpty() && cbOperador_ && cbOperador_->count() > 0) {
        const int i = cbOperador_->findText(OperadorPadrao);
        cbOperador_->setCurrentIndex(i < 0 ? 0 : i);
        operadorMudou();
    }
    // Cleared even when it could not be applied (no operator combo, or an empty one).
    OperadorPadrao.clear();
    if (!OrdenacaoPadrao.trimmed().isEmpty()) {
        CampoOrdenacao = OrdenacaoPadrao;
        // The label of the one field it sorts by (an order of several
        // fields names no one field).
        const QList<TCampoOrdem> ordem = TConsulta::SeparaOrdem(OrdenacaoPadrao);
        if (ordem.size() == 1) {
            QStringList nomes;
            for (const TCampoPaginacao& c : campos) nomes << c.nome;
            const qsizetype i = ColunaDaOrdem(ordem[0].nome, nomes, expressoesDoSelect());
            // `i` indexes `nomes`, which was built from `campos` in order, so it is also an index
            // into `campos`.
            if (i >= 0) TextoCampoOrdenado = campos[i].rotulo;
        }
        OrdenacaoPadrao.clear();
    }
    // With no sort yet, the first visible field sorts the list.
    if (CampoOrdenacao.isEmpty()) {
        for (const TCampoPaginacao& c : campos) {
            if (!c.visivel) continue;
            CampoOrdenacao = c.nome;
            TextoCampoOrdenado = c.rotulo;
            break;
        }
    }
    // The sort text names fields of the query only (with ASC / DESC).
    static const QRegularExpression ordemValida(
        QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(ASC|DESC))?(\\s*,\\s*[A-Za-z_][A-Za-z0-9_.]*(\\s+(ASC|DESC))?)*\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // A sort text that is not a list of names with optional ASC/DESC, such as a function call,
    // gives no ORDER BY.
    const QString ordem = ordemValida.match(CampoOrdenacao).hasMatch() ? CampoOrdenacao.trimmed() : QString();

    // Read before opening, so the count, the page number and the LIMIT all use the same size.
    const int tamanho = ItensPorPagina();
    query_->Close();
    // Each opening starts from the original text, so the search wrapper and the LIMIT never pile
    // up. The first call saves the query's text as that original.
    if (!SqlOriginal.trimmed().isEmpty()) query_->SetSQL(SqlOriginal);
    else SqlOriginal = query_->SQL();
    // Runs after the text is set, so the statement's own parameters exist when it fills them.
    if (PreencherParametros) PreencherParametros();

    CampoPesquisar = cbCampo_ ? cbCampo_->currentText() : CampoPesquisar;
    if (CampoPesquisar.isEmpty()) CampoPesquisar = QStringLiteral("Todos");
    // The operator counts only when its combo is enabled, that is, when a field that has operators
    // is chosen.
    OperadorPesquisa = cbOperador_ && cbOperador_->isEnabled() ? cbOperador_->currentText() : QString();
    QList<QPair<QString, QVariant>> valores;
    QString ordemFinal = ordem;
    if (!TextoPesquisar.trimmed().isEmpty()) {
        // The search names every field by its place in the statement's
        // result, so joined columns of one name, aliases, aggregates and
        // every branch of a UNION are searched as the list shows them.
        QList<TCampoPaginacao> porPosicao = campos;
        QStringList nomes;
        for (qsizetype i = 0; i < porPosicao.size(); ++i) {
            nomes << porPosicao[i].nome;
            // The conditions use the pcolN names; `nomes` keeps the original names for the output
            // aliases.
            porPosicao[i].nome = colunaPosicional(i);
        }
        const QString cond =
            CondicaoPesquisaPaginacao(porPosicao, CampoPesquisar, OperadorPesquisa, TextoPesquisar, &valores,
                                      query_->Connection() ? query_->Connection()->DobraCaixa() : TDobraCaixa());
        if (!cond.isEmpty()) {
            // The statement's own parameter values survive the new text
            // (SetSQL keeps them).
            query_->SetSQL(SqlComPesquisa(query_->SQL(), nomes, cond));
            // Bound after SetSQL, since the search parameters exist only in the new text.
            for (const auto& [nome, v] : valores) query_->ParamByName(nome).SetValorQt(v);
            // The sort goes through OrdemPosicional, which writes it with the pcolN names of the
            // wrapped statement.
            ordemFinal = OrdemPosicional(ordem, nomes, expressoesDoSelect());
        }
    }

    // Without a connection, TotalRegistros keeps its value from the previous opening.
    if (TConexao* con = query_->Connection()) {
        auto contagem = std::make_unique<TConsulta>(con);
        // The count wraps the searched statement before the ORDER BY and LIMIT are added.
        contagem->SetSQL(QStringLiteral("select count(*) as totalregistros from ( ") + query_->SQL() +
                         QStringLiteral(" ) as q1"));
        // The count sees the same parameter values as the page.
        for (int i = 0; i < query_->ParamCount(); ++i)
            if (TParametro* p = contagem->FindParam(query_->Param(i).Name())) p->SetValorQt(query_->Param(i).ValorQt());
        contagem->Open();
        TotalRegistros = contagem->Field(0).AsInteger();
    }
    // Fewer rows than before (a search, rows deleted): the page asked for
    // may no longer exist; the last one is shown instead.
    PaginaTotal = std::max(1, static_cast<int>(std::ceil(double(TotalRegistros) / tamanho)));
    if (PaginaAtual > PaginaTotal) PaginaAtual = PaginaTotal;

    QString sql = TextoSQL::DefineOrderBy(query_->SQL(), ordemFinal);
    // MariaDB takes a number, not an expression, after OFFSET: the rows
    // skipped are worked out here.
    const bool mysql = query_->Connection() && query_->Connection()->EhMySQL();
    sql += mysql ? QStringLiteral("   LIMIT :itenspagina OFFSET :pulados   ")
                 : QStringLiteral("   LIMIT :itenspagina OFFSET( :pagina - 1) * :itenspagina   ");
    query_->SetSQL(sql);  // every parameter keeps its value
    // Example: page 3 with 25 per page skips 50 rows.
    if (mysql) query_->ParamByName(QStringLiteral("pulados")).SetAsInteger(std::max(PaginaAtual - 1, 0) * tamanho);
    else query_->ParamByName(QStringLiteral("pagina")).SetAsInteger(PaginaAtual);
    query_->ParamByName(QStringLiteral("itenspagina")).SetAsInteger(tamanho);
    query_->Open();
    // The first opening of a query whose fields were not known yet had no
    // sort column: the first visible field gives it, and the page is read
    // again in that order.
    if (ordem.isEmpty() && CampoOrdenacao.isEmpty() && !Campos().isEmpty()) {
        for (const TCampoPaginacao& c : Campos()) {
            if (!c.visivel) continue;
            CampoOrdenacao = c.nome;
            TextoCampoOrdenado = c.rotulo;
            break;
        }
        if (!CampoOrdenacao.isEmpty()) {
            AbrirLista();
            return;
        }
    }

    if (TotalRegistros == 0) {
        RegistroInicial = 0;
        RegistroFinal = 0;
    } else {
        // Example: 51 rows, 25 per page: page 2 shows rows 26 to 50, and page 3 shows rows 51 to
        // 51.
        RegistroInicial = PaginaAtual < 2 ? 1 : (PaginaAtual - 1) * tamanho + 1;
        RegistroFinal = PaginaAtual >= PaginaTotal ? TotalRegistros : tamanho + RegistroInicial - 1;
    }
    TextoTotalRegistros = QStringLiteral("Mostrando de %1 até %2 de %3 registros")
                              .arg(RegistroInicial)
                              .arg(RegistroFinal)
                              .arg(TotalRegistros);
    TextoTotalPagina = QStringLiteral("Pagina %1 / %2").arg(PaginaAtual).arg(PaginaTotal);
    if (LbRegistros) LbRegistros->setText(TextoTotalRegistros);
    if (LbPagina) LbPagina->setText(TextoTotalPagina);
    atualizaBotoes();
    // The field combo is rebuilt from the fields of this opening.
    preencheCampos();
    // The caller's hook runs last, after the labels and buttons show the new page.
    if (DepoisAbrirLista) DepoisAbrirLista();
}

void TPaginacao::atualizaBotoes() {
    const auto tags = TagsBotoesPagina(PaginaAtual, PaginaTotal);
    for (size_t i = 0; i < 5; ++i) {
        QAbstractButton* b = botoes_[i];
        if (!b) continue;
        b->setProperty("Tag", tags[i]);
        b->setText(tags[i] >= 1 ? QString::number(tags[i]) : QString());
        // Tags below 1 give blank, disabled buttons; the button of the current page is bold.
        b->setEnabled(tags[i] >= 1);
        QFont f = b->font();
        f.setBold(tags[i] == PaginaAtual);
        b->setFont(f);
    }
}

void TPaginacao::preencheCampos() {
    if (!cbCampo_ || !query_) return;
    QString lembrado = cbCampo_->currentText();
    if (lembrado.isEmpty()) lembrado = QStringLiteral("Todos");
    QStringList itens{QStringLiteral("Todos")};
    for (const TCampoPaginacao& c : Campos())
        if (c.visivel) itens << TColunasGrade::TituloSemSeta(c.rotulo);
    // The clear and refill emit none of the combo's signals, so they do not count as a new choice.
    const QSignalBlocker bloqueio(cbCampo_);
    cbCampo_->clear();
    cbCampo_->addItems(itens);
    const int i = cbCampo_->findText(lembrado);
    cbCampo_->setCurrentIndex(i < 0 ? 0 : i);
}

void TPaginacao::campoMudou() {
    // A new field clears the search text, so an old term is never used for the new field.
    if (edt_) edt_->clear();
    CampoPesquisar.clear();
    if (edt_) edt_->setPlaceholderText(QStringLiteral("  "));
    if (!cbOperador_) return;
    cbOperador_->clear();
    cbOperador_->setEnabled(false);
    const QString escolhido = cbCampo_ ? cbCampo_->currentText() : QString();
    // For all fields, the operator stays disabled, so AbrirLista passes an empty operator and each
    // type uses its default comparison.
    if (escolhido == QLatin1String("Todos")) return;
    for (const TCampoPaginacao& c : Campos()) {
        // The first field whose title matches supplies the operators.
        if (TColunasGrade::TituloSemSeta(c.rotulo) != escolhido) continue;
        const QStringList ops = OperadoresPaginacao(c.tipo);
        if (!ops.isEmpty()) {
            cbOperador_->addItems(ops);
            cbOperador_->setEnabled(true);
            cbOperador_->setCurrentIndex(0);
        }
        break;
    }
}

void TPaginacao::operadorMudou() {
    if (edt_) edt_->clear();
    CampoPesquisar.clear();
    QString fundo = QStringLiteral("  ");
    // For Entre the hint names the two values the user must type.
    if (cbOperador_ && cbOperador_->currentText() == QLatin1String("Entre") && cbCampo_)
        fundo = QStringLiteral("De: ") + cbCampo_->currentText() + QStringLiteral(" Até: ") + cbCampo_->currentText();
    if (edt_) edt_->setPlaceholderText(fundo);
}
