// The dataset's writer: the insert, update and delete statements that Post
// (without cached updates) and ApplyUpdates send to the update table, every
// value bound. ApplyUpdates runs them inside the connection's transaction
// when the caller has started one, so other rows written by the caller
// (a history row, for instance) share the change's commit or rollback.
#include "plataforma/consulta.h"

#include "plataforma/consultainterno.h"
#include "plataforma/linhasconsulta.h"
#include "plataforma/textosql.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// Writing to the update table
// ---------------------------------------------------------------------------

namespace {
QString citaIdent(const QString& nome, bool mysql) {
    // Catalog names are plain identifiers; keep them as the catalog spells
    // them and quote only when they need it.
    static const QRegularExpression simples(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    if (simples.match(nome).hasMatch()) return nome;
    const QChar q = mysql ? QLatin1Char('`') : QLatin1Char('"');
    QString n = nome;
    n.replace(q, QString(q) + q);
    return q + n + q;
}

QString citaTabela(const QString& tabela, bool mysql) {
    QStringList partes;
    for (const QString& p : tabela.split(QLatin1Char('.'))) partes << citaIdent(p, mysql);
    return partes.join(QLatin1Char('.'));
}
}  // namespace

void TConsulta::gravaInsercao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    QStringList cols, marcas, retorno;
    QList<QPair<QString, QVariant>> params;
    for (TCampo* c : campos_) {
        if (!c->colunaAtualizavel_) continue;
        const QString col = c->coluna_;
        retorno << citaIdent(col, my);
        if (c->somenteLeitura_ || ehNulo(l.valores[c->indice_])) continue;
        const QString p = QStringLiteral("p%1").arg(params.size());
        cols << citaIdent(col, my);
        marcas << QLatin1Char(':') + p;
        params.append({p, l.valores[c->indice_]});
    }
    QString sql = QStringLiteral("insert into ") + citaTabela(tabelaCatalogo_, my);
    if (cols.isEmpty()) sql += my ? QStringLiteral(" () values ()") : QStringLiteral(" default values");
    else sql += QStringLiteral(" (%1) values (%2)").arg(cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    if (!my && !retorno.isEmpty()) sql += QStringLiteral(" returning ") + retorno.join(QStringLiteral(", "));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    if (!my) {
        if (q.next()) {
            int k = 0;
            for (TCampo* c : campos_) {
                if (!c->colunaAtualizavel_) continue;
                const QVariant v = q.value(k++);
                l.valores[c->indice_] = ehNulo(v) ? QVariant() : c->Normaliza(v);
                linhasMudaram();
            }
        }
    } else {
        const QVariant id = q.lastInsertId();
        for (TCampo* c : campos_)
            if (c->colunaAtualizavel_ && c->autoIncremento_ && ehNulo(l.valores[c->indice_]) && id.isValid()) {
                l.valores[c->indice_] = c->Normaliza(id);
                linhasMudaram();
            }
    }
}

QStringList TConsulta::condicaoDaLinha(const QVector<QVariant>& valores, bool mysql,
                                       QList<QPair<QString, QVariant>>& params) {
    QStringList onde;
    const QStringList ks = chaves();
    if (!ks.isEmpty()) {
        for (const QString& k : ks) {
            TCampo* c = campoChave(k);
            if (!c) throw EDatabaseError(QStringLiteral("Key field '%1' not found").arg(k));
            const QString p = QStringLiteral("k%1").arg(onde.size());
            onde << citaIdent(catalogo_->Coluna(k) ? catalogo_->Coluna(k)->nome : k, mysql) + QStringLiteral(" = :") + p;
            params.append({p, valores[c->indice_]});
        }
        return onde;
    }
    // No key: every column value as read identifies the row.
    for (TCampo* c : campos_) {
        if (!c->colunaAtualizavel_ || c->tipo_ == TTipoCampo::ftBlob || c->tipo_ == TTipoCampo::ftMemo) continue;
        const QString col = citaIdent(c->coluna_, mysql);
        const QVariant& v = valores[c->indice_];
        if (ehNulo(v)) {
            onde << col + QStringLiteral(" is null");
        } else {
            const QString p = QStringLiteral("k%1").arg(onde.size());
            onde << col + QStringLiteral(" = :") + p;
            params.append({p, v});
        }
    }
    return onde;
}

void TConsulta::gravaAlteracao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    const bool conferir = modoAtualizacao_ == TUpdateMode::upWhereChanged;
    QStringList sets;
    QStringList lidos;  // upWhereChanged: each written column still holds what was read
    QList<QPair<QString, QVariant>> params;
    for (TCampo* c : campos_) {
        if (!c->colunaAtualizavel_ || c->somenteLeitura_) continue;
        const QVariant& novo = l.valores[c->indice_];
        const QVariant& velho = l.originais[c->indice_];
        if (ehNulo(novo) && ehNulo(velho)) continue;
        if (!ehNulo(novo) && !ehNulo(velho) && ComparaValoresCampo(c->tipo_, novo, velho, false) == 0 &&
            novo.typeId() == velho.typeId() && novo == velho)
            continue;
        const QString col = citaIdent(c->coluna_, my);
        const QString p = QStringLiteral("p%1").arg(params.size());
        sets << col + QStringLiteral(" = :") + p;
        params.append({p, novo});
        if (!conferir) continue;
        if (ehNulo(velho)) {
            lidos << col + QStringLiteral(" is null");
            continue;
        }
        const QString o = QStringLiteral("o%1").arg(lidos.size());
        // The server may keep microseconds; the value was read to the
        // millisecond.
        const QString lido = (!my && c->tipo_ == TTipoCampo::ftDateTime)
                                 ? QStringLiteral("date_trunc('milliseconds', %1)").arg(col)
                                 : col;
        lidos << lido + (my ? QStringLiteral(" <=> :") : QStringLiteral(" is not distinct from :")) + o;
        params.append({o, velho});
    }
    if (sets.isEmpty()) return;
    QString sql = QStringLiteral("update %1 set %2").arg(citaTabela(tabelaCatalogo_, my), sets.join(QStringLiteral(", ")));
    QStringList onde = condicaoDaLinha(l.originais, my, params);
    onde += lidos;
    sql += QStringLiteral(" where ") + onde.join(QStringLiteral(" and "));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    // MySQL counts the rows it changed, not those it found; every column set
    // here differs from the value its condition requires, so a row found is
    // a row changed.
    if ((!my || conferir) && q.numRowsAffected() == 0) {
        if (conferir)
            throw ERegistroAlterado(QStringLiteral("O registro da tabela %1 foi alterado ou excluído por outra sessão "
                                                   "depois de lido; nada foi gravado.")
                                        .arg(tabelaCatalogo_));
        throw EDatabaseError(QStringLiteral("Update failed. Found 0 records"));
    }
}

void TConsulta::gravaExclusao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    const QVector<QVariant>& vals = l.estado == Linha::Modificada ? l.originais : l.valores;
    QList<QPair<QString, QVariant>> params;
    const QStringList onde = condicaoDaLinha(vals, my, params);
    if (onde.isEmpty()) throw EDatabaseError(QStringLiteral("Sem colunas para identificar o registro"));
    const QString sql = QStringLiteral("delete from %1 where %2").arg(citaTabela(tabelaCatalogo_, my), onde.join(QStringLiteral(" and ")));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
}

void TConsulta::gravaLinha(Linha& l, bool exclusao) {
    if (exclusao) gravaExclusao(l);
    else if (l.estado == Linha::Inserida) gravaInsercao(l);
    else if (l.estado == Linha::Modificada) gravaAlteracao(l);
}
