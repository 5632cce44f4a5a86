/*
 * Keeps the program file and its copy in the local database's executavel table in step by
 * comparing the file's modification time with the row's data column. When the row is newer, its
 * content is written over the file, the old file is kept under a dated name, and the program is
 * restarted. When the file is newer, or has no row, it is stored in the table. The shared update
 * state supplies the data module and the program name; without a data module nothing is done.
 */
#include "atualizacao/sincronizaexecutavel.h"

#include "atualizacao/baixaprograma.h"
#include "atualizacao/estadoatualizacao.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {

// Stores (or updates) the executable's row with the file's date and content.
void armazenaArquivo(QSqlDatabase db, const QString& nome, const QString& arquivo, qint64 codigo) {
    QFile f(arquivo);
    // The whole file is read into memory and bound as the exe blob.
    if (!f.open(QIODevice::ReadOnly)) throw EVersaoBanco(f.errorString());
    const QByteArray conteudo = f.readAll();
    QSqlQuery q(db);
    // A positive code updates that row; 0 means there is no row yet, so one is inserted.
    if (codigo > 0) {
        q.prepare(QStringLiteral("update executavel set data = :d, exe = :e where codexecutavel = :c"));
        q.bindValue(":c", codigo);
    } else {
        q.prepare(QStringLiteral("insert into executavel (nome, data, exe) values (:n, :d, :e)"));
        q.bindValue(":n", nome);
    }
    q.bindValue(":d", QFileInfo(arquivo).lastModified());
    q.bindValue(":e", conteudo);
    if (!q.exec()) throw EVersaoBanco(q.lastError().text());
}

struct LinhaExecutavel {
    qint64 codigo = 0;
    QDateTime data;
    bool pausar = false;
};

std::optional<LinhaExecutavel> leLinhaExecutavel(QSqlDatabase db, const QString& nome) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select codexecutavel, nome, data, pausar from executavel where nome = :nome"));
    q.bindValue(":nome", nome);
    if (!q.exec()) throw EVersaoBanco(q.lastError().text());
    if (!q.next()) return std::nullopt;
    // Only the first row matching the name is read.
    return LinhaExecutavel{q.value(0).toLongLong(), q.value(2).toDateTime(), q.value(3).toBool()};
}

}  // namespace

bool SincronizaExecutavel() {
    auto& e = EstadoAtualizacao();
    bool resultado = true;
    bool reiniciar = false;
    try {
        if (!e.dm) return resultado;
        e.dm->ConectaBancoLocal(false);
        QSqlDatabase db = e.dm->ConnectLocal();
        const auto linha = leLinhaExecutavel(db, e.nomePrograma);
        // A row with pausar set turns the whole step off, leaving both the file and the row
        // untouched.
        if (linha && linha->pausar) return true;
        const QString arquivo = CaminhoProgramaAtualizacao(e.nomePrograma);
        const QDateTime dataArquivo = QFileInfo(arquivo).lastModified();
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        if (linha) {
            MostraMensagemAtualizacao(br.toString(linha->data, QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            MostraMensagemAtualizacao(br.toString(dataArquivo, QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        }
        // When the times are equal, neither branch runs and nothing is written.
        if (linha && linha->data > dataArquivo) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select exe from executavel where codexecutavel = :c"));
            q.bindValue(":c", linha->codigo);
            if (!q.exec() || !q.next()) throw EVersaoBanco(q.lastError().text());
            const QByteArray exe = q.value(0).toByteArray();
            // The current file is renamed aside with its own modification time appended, so the
            // previous executable is kept.
            const QString guardado = arquivo + u'_' + dataArquivo.toString(QStringLiteral("dd-MM-yyyy_hh-mm-ss"));
            if (!QFile::rename(arquivo, guardado)) throw EVersaoBanco(QStringLiteral("não foi possível renomear"));
            QFile novo(arquivo);
            // If the write fails, the partial file is removed and the saved copy is renamed back
            // before raising.
            if (!novo.open(QIODevice::WriteOnly | QIODevice::Truncate) || novo.write(exe) != exe.size()) {
                novo.remove();
                QFile::rename(guardado, arquivo);
                throw EVersaoBanco(novo.errorString());
            }
            novo.close();
            // Permissions are copied from the saved old file, so the new one keeps its execute
            // rights.
            QFile::setPermissions(arquivo, QFile::permissions(guardado));
            reiniciar = true;
            // false tells the caller the running program was replaced and must end; it also skips
            // storing the second program below.
            resultado = false;
        } else if (!linha || dataArquivo > linha->data) {
            armazenaArquivo(db, e.nomePrograma, arquivo, linha ? linha->codigo : 0);
        }
        // The second fixed program, when its file exists, is stored if it is newer than its row or
        // has no row. A row never overwrites that file here.
        if (resultado && e.nomePrograma != QLatin1String("PavikPDV")) {
            const QString pdv = CaminhoProgramaAtualizacao(QStringLiteral("PavikPDV"));
            if (QFileInfo::exists(pdv)) {
                const auto linhaPdv = leLinhaExecutavel(db, QStringLiteral("PavikPDV"));
                if (!linhaPdv || QFileInfo(pdv).lastModified() > linhaPdv->data)
                    armazenaArquivo(db, QStringLiteral("PavikPDV"), pdv, linhaPdv ? linhaPdv->codigo : 0);
            }
        }
        // The restart comes only after all database work is done.
        if (reiniciar) ExecutaPrograma();
    } catch (...) {
    }
    // Any failure, EVersaoBanco included, is swallowed before this point, so resultado keeps
    // whatever value it had.
    return resultado;
}
