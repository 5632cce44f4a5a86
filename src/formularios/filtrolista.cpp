/*
 * Builds the case-insensitive client filter for the list forms' search box and applies it to the
 * grid's dataset. In advanced mode the text is split by TermosPesquisa, and in simple mode the
 * dataset's index-field list picks the fields. Each piece becomes a like-condition from
 * condicaoLike, and PesquisaFiltrarLista sets the joined result as the dataset's filter.
 */
#include "formularios/filtrolista.h"

#include "componentes/dbgridc.h"
#include "componentes/fontedados.h"
#include "formularios/ajudasformulario.h"
#include "formularios/funcoesformulariosinterno.h"
#include "utilitarios/alerta.h"
#include "utilitarios/guardaerro.h"

using namespace FuncoesFormularios;

namespace {
// Wraps the text in % and doubles each single quote so it stays inside the literal: field nome and
// text O'Brien give nome like'%O''Brien%'. The field name goes in as given.
QString condicaoLike(const QString& campo, const QString& texto) {
    QString padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    padrao.replace(QLatin1Char('\''), QStringLiteral("''"));
    return campo + QStringLiteral(" like'") + padrao + QLatin1Char('\'');
}
}  // namespace

// Gives one like-condition per field of the index list, joined by or, so a row matches when any of
// its sort fields contains the text.
QString ExpressaoPesquisaSimples(const QString& texto, const QString& indice) {
    QString r;
    for (const TCampoOrdem& campo : TConsulta::SeparaOrdem(indice)) {
        if (!r.isEmpty()) r += QStringLiteral(" or ");
        r += condicaoLike(campo.nome, texto);
    }
    return r;
}

// For example, ab *|c d| gives ab, then an empty term for the star, then c d. A bare blank only
// ends a term, but each star adds one even when it is empty.
QStringList TermosPesquisa(const QString& texto) {
    QStringList termos;
    QString atual;
    bool citado = false, temTermo = false;
    for (QChar c : texto) {
        if (c == QLatin1Char('|')) {
            citado = !citado;
            temTermo = true;
            continue;
        }
        if (!citado && (c == QLatin1Char('*') || c.isSpace() || c.unicode() < 32)) {
            if (temTermo || c == QLatin1Char('*')) termos << atual;
            atual.clear();
            temTermo = false;
            continue;
        }
        atual += c;
        temTermo = true;
    }
    if (temTermo) termos << atual;
    return termos;
}

// Each kept term becomes a group over all visible fields joined by or, and the groups are joined
// by and, so ab cd over fields a and b needs ab in a or b and also cd in a or b. With no visible
// field the result is empty.
QString ExpressaoPesquisaAvancada(const QString& texto, const QStringList& camposVisiveis) {
    QString r, anterior;
    bool primeiro = true;
    for (const QString& termo : TermosPesquisa(texto)) {
        // Empty terms and a term equal to the one before add nothing.
        if (termo.isEmpty() || (!primeiro && termo == anterior) || camposVisiveis.isEmpty()) continue;
        r += primeiro ? QStringLiteral("(") : QStringLiteral(" and (");
        for (int i = 0; i < camposVisiveis.size(); ++i) {
            if (i > 0) r += QStringLiteral(" or ");
            r += condicaoLike(camposVisiveis[i], termo);
        }
        r += QLatin1Char(')');
        primeiro = false;
        anterior = termo;
    }
    return r;
}

void PesquisaFiltrarLista(TDBGridC* grade, TFonteDados* fonte, const QString& texto, int modo) {
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("PesquisaFiltrarLista"), [&] {
        TConsulta* ds = fonte->DataSet();
        if (texto.isEmpty()) {
            ds->SetFilter(QString());
            ds->SetFiltered(false);
            return;
        }
        QString expressao;
        // In simple mode with no index fields, the alert is shown and the empty expression is
        // still applied below.
        if (modo == 0) {
            if (ds->IndexFieldNames().isEmpty())
                ExibeAlerta(QStringLiteral("Selecione uma Coluna a ser Pesquisada!"), TAPressioneESC);
            else
                expressao = ExpressaoPesquisaSimples(texto, ds->IndexFieldNames());
        } else {
            QStringList campos;
            for (const TColunaGrade& c : grade->Columns()->Itens())
                if (c.visivel && ds->FindField(c.campo)) campos << c.campo;
            expressao = ExpressaoPesquisaAvancada(texto, campos);
        }
        ds->SetFilterOptions(foCaseInsensitive);
        ds->SetFilter(expressao);
        ds->SetFiltered(true);
    });
}
