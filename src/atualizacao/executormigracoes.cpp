/*
 * Reads and records the schema version held in configuracao and applies the migration scripts of a
 * TAtualizacaoBanco. LeVersao must run before recording so that codConfiguracao_ names the row to
 * update. Aplica runs each missing version through ExecutaScript, which splits it with
 * DivideScriptSQL and executes statements one by one. It then records each version with
 * gravaVersao. RecriaRemoveAcentoSeFaltar reuses an executor to rerun a single script.
 */
#include "atualizacao/executormigracoes.h"

#include "atualizacao/divisorscript.h"

#include <QSqlError>
#include <QSqlQuery>

int InterpretaVersaoBanco(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only ASCII digits plus one leading sign pass, so " 12 " gives 12 while "1.0" raises;
        // toInt still rejects overflow such as "99999999999".
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            throw EVersaoBanco(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) throw EVersaoBanco(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

TExecutorMigracoes::TExecutorMigracoes(QSqlDatabase db, const TAtualizacaoBanco& lista)
    : db_(std::move(db)), lista_(lista) {}

TExecutorMigracoes::~TExecutorMigracoes() = default;

int TExecutorMigracoes::LeVersao() {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "select codconfiguracao, versaobanco from configuracao order by codconfiguracao limit 1")))
        throw EVersaoBanco(q.lastError().text());
    if (!q.next()) {
        codConfiguracao_ = -1;
        return -1;
    }
    // The lowest key is the row taken; any further rows are ignored.
    codConfiguracao_ = q.value(0).toInt();
    return InterpretaVersaoBanco(q.value(1).toString());
}

int TExecutorMigracoes::ExecutaScript(const QString& script, const std::function<bool()>& parar) {
    erros_.clear();
    int falhas = 0;
    for (const QString& comando : DivideScriptSQL(script)) {
        // Checked before each statement, so a stop never abandons a statement already sent.
        if (parar && parar()) break;
        QSqlQuery q(db_);
        // A failure is counted and its text kept, and the loop goes on with the next statement.
        if (!q.exec(comando)) {
            ++falhas;
            erros_ << q.lastError().text();
        }
    }
    return falhas;
}

void TExecutorMigracoes::gravaVersao(int versao) {
    QSqlQuery q(db_);
    // Still -1 when LeVersao found no row or was never called.
    if (codConfiguracao_ < 0) {
        // No row yet: the first recorded version creates it.
        q.prepare(QStringLiteral("insert into configuracao (versaobanco) values (:v) returning codconfiguracao"));
        // The version is bound as text, matching how LeVersao reads it back through
        // InterpretaVersaoBanco.
        q.bindValue(":v", QString::number(versao));
        if (!q.exec() || !q.next()) throw EVersaoBanco(q.lastError().text());
        codConfiguracao_ = q.value(0).toInt();
        return;
    }
    // one prepared statement for the whole run
    if (!atualizaVersao_) {
        atualizaVersao_ = std::make_unique<QSqlQuery>(db_);
        if (!atualizaVersao_->prepare(
                QStringLiteral("update configuracao set versaobanco = :v where codconfiguracao = :c"))) {
            const QString erro = atualizaVersao_->lastError().text();
            atualizaVersao_.reset();
            throw EVersaoBanco(erro);
        }
    }
    QSqlQuery& u = *atualizaVersao_;
    u.bindValue(":v", QString::number(versao));
    u.bindValue(":c", codConfiguracao_);
    if (!u.exec()) throw EVersaoBanco(u.lastError().text());
    // Any count other than one raises; Aplica does not catch this, so the run stops there.
    if (u.numRowsAffected() != 1)
        throw EVersaoBanco(QStringLiteral("Record not found or changed by another user"));
}

int TExecutorMigracoes::Aplica(int versao, const TAcompanhamento& acompanhamento) {
    const int total = lista_.ListaAtualizacoes.Count();
    // Nothing runs at the last index or below -1. With 10 scripts, versao 9 returns 9, while
    // versao -1 runs indexes 0 through 9.
    if (versao >= total - 1 || versao < -1) return versao;
    const auto parar = [&acompanhamento] { return acompanhamento.parar && acompanhamento.parar(); };
    int ultima = versao;
    for (int i = versao + 1; i < total && !parar(); ++i) {
        if (acompanhamento.inicia) acompanhamento.inicia(i, total);
        const QStringList& linhas = lista_.ListaAtualizacoes[i].SQL();
        if (!linhas.isEmpty()) {
            try {
                // The raw parar callback is passed so the script can stop between statements.
                ExecutaScript(linhas.join(u'\n'), acompanhamento.parar);
            } catch (...) {
                // the script's own failures never stop the run
            }
        }
        // A statement cut short by the stop is no failure of the script's.
        if (parar()) break;
        gravaVersao(i);
        ultima = i;
        if (acompanhamento.gravada) acompanhamento.gravada(i);
    }
    return ultima;
}

TRecriacaoRemoveAcento RecriaRemoveAcentoSeFaltar(QSqlDatabase db, const TAtualizacaoBanco& lista) {
    TRecriacaoRemoveAcento r;
    // remove_acento is PostgreSQL's: a MariaDB company database has none to miss.
    if (db.driverName() != QLatin1String("QPSQL")) return r;
    // A list too short to hold that position leaves the result untouched.
    if (PosicaoRemoveAcento >= lista.ListaAtualizacoes.Count()) return r;
    TExecutorMigracoes executor(db, lista);
    int versao = -1;
    try {
        versao = executor.LeVersao();
    } catch (const EVersaoBanco&) {
        return r;
    }
    // Below that position the normal migrations will still run the script.
    if (versao < PosicaoRemoveAcento) return r;  // the migrations run it themselves
    const auto existe = [&db] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("select to_regprocedure('remove_acento(text)') is not null")) && q.next() &&
               q.value(0).toBool();
    };
    if (existe()) return r;
    // The failure count returned here is discarded; the error texts are copied from
    // ErrosUltimoScript instead.
    executor.ExecutaScript(lista.ListaAtualizacoes[PosicaoRemoveAcento].SQL().join(u'\n'));
    r.executada = true;
    r.erros = executor.ErrosUltimoScript();
    // Checked again, since statement failures alone don't show whether the function now exists.
    r.criada = existe();
    return r;
}
