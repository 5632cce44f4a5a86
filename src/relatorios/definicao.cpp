/*
 * Reads a whole report definition into plain structs. One query is reused, re-pointed at the
 * report row, its columns, its filters and its sort columns in turn. A report is deleted child
 * rows first inside one transaction. Null integers read as 0 and null flags as false.
 */
#include "relatorios/definicao.h"

#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/transacao.h"

#include <algorithm>

namespace {

// Replacing the SQL and reopening discards the previous result, so each loop reads all its rows
// before the next call.
void abre(TConsulta& q, const QString& sql, int codigo) {
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("codrelatorio")).SetAsInteger(codigo);
    q.Open();
}

QString texto(const TConsulta& q, const char* campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }

// Null gives 0, e.g. a column with null posicao reads as position 0.
int inteiro(const TConsulta& q, const char* campo) {
    const TCampo& c = q.FieldByName(QLatin1String(campo));
    return c.IsNull() ? 0 : c.AsInteger();
}

// Null counts as false, e.g. a null visivel leaves the column out of CamposVisiveis.
bool booleano(const TConsulta& q, const char* campo) {
    const TCampo& c = q.FieldByName(QLatin1String(campo));
    return !c.IsNull() && c.AsBoolean();
}

}  // namespace

std::vector<TCampoDefinicao> TDefinicaoRelatorio::CamposVisiveis() const {
    std::vector<TCampoDefinicao> r;
    for (const TCampoDefinicao& c : campos)
        if (c.visivel) r.push_back(c);
    return r;
}

// stable_sort keeps posicao order among equal captions: two "Total" columns at posicao 2 and 5
// stay 2 then 5. QString's < compares UTF-16 code units, so "Zeta" sorts before "alfa".
std::vector<TCampoDefinicao> TDefinicaoRelatorio::CamposCalculo() const {
    std::vector<TCampoDefinicao> r;
    for (const TCampoDefinicao& c : campos)
        if (c.visivel && c.Numerico()) r.push_back(c);
    std::stable_sort(r.begin(), r.end(),
                     [](const TCampoDefinicao& a, const TCampoDefinicao& b) { return a.caption < b.caption; });
    return r;
}

TDefinicaoRelatorio CarregaDefinicaoRelatorio(TConexao& conexao, int codigo) {
    TDefinicaoRelatorio d;
    TConsulta q(&conexao);
    abre(q,
         QStringLiteral("select codrelatorio, nomerelatorio, modulo, orientacao, numerorelatorio, tamanhofonte, "
                        "zebrado from relatorio where codrelatorio = :codrelatorio"),
         codigo);
    // An unknown code returns the default definition (codigo 0, no columns) without running the
    // other three queries.
    if (q.IsEmpty()) return d;
    d.codigo = inteiro(q, "codrelatorio");
    d.nome = texto(q, "nomerelatorio");
    d.modulo = texto(q, "modulo");
    d.orientacao = texto(q, "orientacao");
    d.numerorelatorio = inteiro(q, "numerorelatorio");
    // Only a null size becomes FontePadrao; 0 or a negative size is kept as stored.
    d.tamanhofonte = q.FieldByName(QStringLiteral("tamanhofonte")).IsNull() ? TDefinicaoRelatorio::FontePadrao
                                                                             : inteiro(q, "tamanhofonte");
    d.zebrado = booleano(q, "zebrado");

    // codrelatoriocampo breaks ties between equal posicao, so repeated loads give the same order.
    abre(q,
         QStringLiteral("select codrelatoriocampo, campo, caption, posicao, visivel, largura, totalizar, tipocampo, "
                        "alinhamento, formula, formato from relatoriocampo where codrelatorio = :codrelatorio "
                        "order by posicao, codrelatoriocampo"),
         codigo);
    for (q.First(); !q.Eof(); q.Next()) {
        TCampoDefinicao c;
        c.codigo = inteiro(q, "codrelatoriocampo");
        c.campo = texto(q, "campo");
        c.caption = texto(q, "caption");
        c.posicao = inteiro(q, "posicao");
        c.visivel = booleano(q, "visivel");
        const TCampo& largura = q.FieldByName(QStringLiteral("largura"));
        // Widths are fractional report units; null reads as 0.
        c.largura = largura.IsNull() ? 0 : largura.AsFloat();
        c.totalizar = booleano(q, "totalizar");
        c.tipocampo = texto(q, "tipocampo");
        c.alinhamento = texto(q, "alinhamento");
        c.formula = texto(q, "formula");
        c.formato = texto(q, "formato");
        d.campos.push_back(c);
    }

    // Ordering by key gives the filters in creation order.
    abre(q,
         QStringLiteral("select codrelatoriofiltro, filtro, campo, caption, valorpadrao, tipocampo from relatoriofiltro "
                        "where codrelatorio = :codrelatorio order by codrelatoriofiltro"),
         codigo);
    for (q.First(); !q.Eof(); q.Next()) {
        TFiltroDefinicao f;
        f.codigo = inteiro(q, "codrelatoriofiltro");
        f.filtro = texto(q, "filtro");
        f.campo = texto(q, "campo");
        f.caption = texto(q, "caption");
        f.valorpadrao = texto(q, "valorpadrao");
        f.tipocampo = texto(q, "tipocampo");
        d.filtros.push_back(f);
    }

    // As with the columns, the key breaks ties between sort columns of equal posicao.
    abre(q,
         QStringLiteral("select campo, caption, decrescente, posicao from relatorioordenacao "
                        "where codrelatorio = :codrelatorio order by posicao, codrelatorioordenacao"),
         codigo);
    for (q.First(); !q.Eof(); q.Next()) {
        TOrdenacaoDefinicao o;
        o.campo = texto(q, "campo");
        o.caption = texto(q, "caption");
        o.decrescente = booleano(q, "decrescente");
        o.posicao = inteiro(q, "posicao");
        d.ordenacao.push_back(o);
    }
    return d;
}

// Columns, filters and sort columns are deleted before the report row, so none is left pointing at
// a deleted report.
void ExcluiDefinicaoRelatorio(TConexao& conexao, int codigo) {
    const TParametrosSQL p{{QStringLiteral("codrelatorio"), Variant(static_cast<qint32>(codigo))}};
    // Inside the caller's transaction when there is one.
    EmTransacao(conexao, [&] {
        conexao.Execute(QStringLiteral("delete from relatoriocampo where codrelatorio = :codrelatorio"), p);
        conexao.Execute(QStringLiteral("delete from relatoriofiltro where codrelatorio = :codrelatorio"), p);
        conexao.Execute(QStringLiteral("delete from relatorioordenacao where codrelatorio = :codrelatorio"), p);
        conexao.Execute(QStringLiteral("delete from relatorio where codrelatorio = :codrelatorio"), p);
    });
}
