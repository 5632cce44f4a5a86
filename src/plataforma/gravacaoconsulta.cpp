// The dataset's writer: the insert, update and delete statements that Post
// (without cached updates) and ApplyUpdates send to the update table, every
// value bound. ApplyUpdates runs them inside the connection's transaction
// when the caller has started one, so other rows written by the caller
// (a history row, for instance) share the change's commit or rollback.
#include "plataforma/consulta.h"

#include "plataforma/celulaspg.h"
#include "plataforma/consultainterno.h"
#include "plataforma/linhasconsulta.h"
#include "plataforma/textosql.h"
#include "plataforma/transacao.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>
#include <libpq-fe.h>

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
        // The row as stored (rounded, trimmed, server defaults), as PostgreSQL
        // gives it back by itself.
        releGravada(l);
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

namespace {
// Two readings of one stored value through the same conversion: equal only
// when they are the same value to the last bit of what the program holds
// (texts by their characters, so letter case, accents and blanks count).
bool mesmaLeitura(const QVariant& a, const QVariant& b) {
    if (ehNulo(a) || ehNulo(b)) return ehNulo(a) && ehNulo(b);
    if (a.typeId() != b.typeId()) return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x == y && x.date() == y.date() && x.time() == y.time();
    }
    return a == b;
}

ERegistroAlterado registroAlterado(const QString& tabela) {
    return ERegistroAlterado(QStringLiteral("O registro da tabela %1 foi alterado ou excluído por outra sessão "
                                            "depois de lido; nada foi gravado.")
                                 .arg(tabela));
}
}  // namespace

bool TConsulta::leGravada(const std::vector<TCampo*>& cs, const QVector<QVariant>& chave, bool travar, bool texto,
                          QVector<QVariant>& lidos) {
    const bool my = conexao_->EhMySQL();
    QList<QPair<QString, QVariant>> params;
    const QStringList onde = condicaoDaLinha(chave, my, params);
    QStringList cols;
    for (TCampo* c : cs) cols << citaIdent(c->coluna_, my);
    QString sql = QStringLiteral("select %1 from %2 where %3")
                      .arg(cols.join(QStringLiteral(", ")), citaTabela(tabelaCatalogo_, my),
                           onde.join(QStringLiteral(" and ")));
    if (travar) sql += QStringLiteral(" for update");
    QSqlQuery q(conexao_->Banco());
    // As Open reads: PostgreSQL's whole result at once, through its cells.
    q.setForwardOnly(my);
    if (my && texto) {
        // MySQL sends the rows of a statement without parameters as text and
        // those of a prepared one in binary, and the driver converts the two
        // differently (fractions of seconds, for one): the key goes to the
        // session's variables, bound, and the row comes as text.
        static const QRegularExpression marca(QStringLiteral(":(k[0-9]+)\\b"));
        QStringList atribuicoes;
        for (const auto& p : params) atribuicoes << QStringLiteral("@pavik_%1 = :%1").arg(p.first);
        QSqlQuery variaveis(conexao_->Banco());
        variaveis.setForwardOnly(true);
        conexao_->ExecutaQt(variaveis, QStringLiteral("set ") + atribuicoes.join(QStringLiteral(", ")), params);
        sql.replace(marca, QStringLiteral("@pavik_\\1"));
        conexao_->ExecutaQt(q, sql, {});
    } else {
        conexao_->ExecutaQt(q, sql, params);
    }
    const int n = static_cast<int>(cs.size());
    lidos = QVector<QVariant>(n);
    const PGresult* completo = my ? nullptr : TCelulasPg::ResultadoCompleto(q);
    if (completo && PQnfields(completo) == n) {
        TCelulasPg celulas(completo, q.numericalPrecisionPolicy());
        if (celulas.Linhas() == 0) return false;
        for (int i = 0; i < n; ++i) {
            if (celulas.Nulo(0, i)) continue;
            QVariant v = celulas.Valor(0, i);
            TCampo* c = cs[static_cast<size_t>(i)];
            if (v.typeId() == TCampo::TipoQt(c->tipo_)) lidos[i] = std::move(v);
            else if (!ehNulo(v)) lidos[i] = c->Normaliza(v);
        }
        return true;
    }
    if (!q.next()) return false;
    for (int i = 0; i < n; ++i) {
        const QVariant v = q.value(i);
        lidos[i] = ehNulo(v) ? QVariant() : cs[static_cast<size_t>(i)]->Normaliza(v);
    }
    return true;
}

void TConsulta::releGravada(Linha& l) {
    if (chaves().isEmpty()) return;
    std::vector<TCampo*> cs;
    for (TCampo* c : campos_)
        if (c->colunaAtualizavel_) cs.push_back(c);
    if (cs.empty()) return;
    for (const QString& k : chaves()) {
        TCampo* c = campoChave(k);
        if (!c || ehNulo(l.valores[c->indice_])) return;
    }
    QVector<QVariant> lidos;
    if (!leGravada(cs, l.valores, false, lidoComoTexto_, lidos)) return;
    for (size_t i = 0; i < cs.size(); ++i) l.valores[cs[i]->indice_] = lidos[static_cast<int>(i)];
    linhasMudaram();
}

void TConsulta::gravaAlteracao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    const bool conferir = modoAtualizacao_ == TUpdateMode::upWhereChanged;
    const bool porChave = !chaves().isEmpty();
    QStringList sets;
    std::vector<TCampo*> escritos;
    QStringList lidos;  // upWhereChanged without a key: each written column still holds what was read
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
        escritos.push_back(c);
        if (!conferir || porChave) continue;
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
    const auto grava = [&] {
        if (conferir && porChave) {
            // The stored row, locked by its key until the transaction ends,
            // read again the way it was read first: a written column that
            // reads differently now was changed by another session.
            // On MySQL the row may have been read either way (a refresh of
            // one row is prepared, an Open without parameters is not): it
            // is read both ways, and either reading will do.
            QVector<QVariant> agora, comoTexto;
            if (!leGravada(escritos, l.originais, true, false, agora)) throw registroAlterado(tabelaCatalogo_);
            if (my && !leGravada(escritos, l.originais, true, true, comoTexto)) throw registroAlterado(tabelaCatalogo_);
            for (size_t i = 0; i < escritos.size(); ++i) {
                const int k = static_cast<int>(i);
                const QVariant& lido = l.originais[escritos[i]->indice_];
                if (!mesmaLeitura(agora[k], lido) && !(my && mesmaLeitura(comoTexto[k], lido)))
                    throw registroAlterado(tabelaCatalogo_);
            }
        }
        QString sql =
            QStringLiteral("update %1 set %2").arg(citaTabela(tabelaCatalogo_, my), sets.join(QStringLiteral(", ")));
        QList<QPair<QString, QVariant>> todos = params;
        QStringList onde = condicaoDaLinha(l.originais, my, todos);
        onde += lidos;
        sql += QStringLiteral(" where ") + onde.join(QStringLiteral(" and "));
        QSqlQuery q(conexao_->Banco());
        q.setForwardOnly(true);
        conexao_->ExecutaQt(q, sql, todos);
        // MySQL counts the rows it changed, not those it found; without a
        // key every column set here differs from the value its condition
        // requires, so a row found is a row changed. A locked row is there.
        if ((!my || (conferir && !porChave)) && q.numRowsAffected() == 0) {
            if (conferir) throw registroAlterado(tabelaCatalogo_);
            throw EDatabaseError(QStringLiteral("Update failed. Found 0 records"));
        }
        // What was read becomes what the server stored (rounded, trimmed or
        // changed by a trigger), so that the next change of this row is
        // compared with it.
        releGravada(l);
    };
    if (conferir && porChave) EmTransacao(*conexao_, grava);
    else grava();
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
