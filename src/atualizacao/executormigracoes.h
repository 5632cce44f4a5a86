#pragma once
// Applies the versions of a schema history that a database still lacks, on a
// connection of its own, one script after the other and statement by
// statement (a failing statement is skipped), and records the version in
// configuracao.versaobanco after each script.
#include "atualizacao/listamigracoes.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <memory>

// Raised when the stored version cannot be read or written.
class EVersaoBanco : public std::exception {
public:
    explicit EVersaoBanco(QString m) : mensagem_(std::move(m)), utf8_(mensagem_.toUtf8()) {}
    const QString& Message() const noexcept { return mensagem_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString mensagem_;
    QByteArray utf8_;
};

// Version text as stored: empty (after trimming) is -1; otherwise a whole
// decimal number; anything else raises EVersaoBanco.
int InterpretaVersaoBanco(const QString& texto);

class TExecutorMigracoes {
public:
    TExecutorMigracoes(QSqlDatabase db, const TAtualizacaoBanco& lista);
    ~TExecutorMigracoes();

    // Schema version of the database: -1 when configuracao has no row or an
    // empty versaobanco. Raises EVersaoBanco when the query fails or the text
    // is not a whole number.
    int LeVersao();

    // What a run tells and asks the one who started it.
    struct TAcompanhamento {
        // Version `versao` of `total` (the list's count) starts.
        std::function<void(int versao, int total)> inicia;
        // Version `versao` was recorded.
        std::function<void(int versao)> gravada;
        // The run is to stop (the program is ending): it does so before the
        // next statement, and the version under way is not recorded (what
        // of it ran stays, as after a power cut; the whole version runs again
        // next time).
        std::function<bool()> parar;
    };

    // Applies every version after `versao`, one after the other. Returns the
    // last version recorded (or `versao` when nothing ran). Raises
    // EVersaoBanco when recording fails; versions applied until then stay
    // recorded.
    int Aplica(int versao, const TAcompanhamento& acompanhamento = {});

    // Runs one script statement by statement; returns how many statements
    // failed. Stops before a statement once `parar` says so.
    int ExecutaScript(const QString& script, const std::function<bool()>& parar = {});

    // Texts of the statement errors of the last script (for diagnostics).
    const QStringList& ErrosUltimoScript() const { return erros_; }

private:
    void gravaVersao(int versao);

    QSqlDatabase db_;
    const TAtualizacaoBanco& lista_;
    int codConfiguracao_ = -1;  // key of the row that holds the version
    QStringList erros_;
    std::unique_ptr<QSqlQuery> atualizaVersao_;
};

// The position of the script that creates remove_acento (the accent-blind
// comparison of the searches).
inline constexpr int PosicaoRemoveAcento = 5;

// A database an earlier version migrated on LATIN1 or WIN1252 may lack
// remove_acento: that script failed there, and a recorded position never
// runs again. When the stored version is at or past its position and the
// function is missing, runs this version's script for it on `db` (once:
// nothing happens while the function exists) and says what came of it.
// Nothing at all on a database that is not PostgreSQL's.
struct TRecriacaoRemoveAcento {
    bool executada = false;  // the script ran
    bool criada = false;     // ... and the function exists now
    QStringList erros;       // the statement errors of the script
};
TRecriacaoRemoveAcento RecriaRemoveAcentoSeFaltar(QSqlDatabase db, const TAtualizacaoBanco& lista);
