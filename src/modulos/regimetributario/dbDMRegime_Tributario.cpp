#include "modulos/regimetributario/dbDMRegime_Tributario.h"

#include "dados/dbDMConexao.h"

TDMRegime_Tributario* DMRegime_Tributario = nullptr;

const char* const SelectRegime_Tributario =
    "Select r.codregime, r.nomeregime, r.aliquota From regimetributario r";

namespace {

TConsulta* consulta(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(sql);
    return q;
}

// Captions and display widths, the same in the edit and search queries.
void camposRegime(TConsulta* q) {
    TCampo& cod = q->DeclaraCampo(QStringLiteral("codregime"), TTipoCampo::ftInteger);
    cod.SetDisplayLabel(QStringLiteral("Código"));
    cod.SetDisplayWidth(10);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('regimetributario_codregime_seq'::regclass)"));
    TCampo& nome = q->DeclaraCampo(QStringLiteral("nomeregime"), TTipoCampo::ftString, 41);
    nome.SetDisplayLabel(QStringLiteral("Regime Tributário"));
    nome.SetDisplayWidth(41);
    TCampo& aliquota = q->DeclaraCampo(QStringLiteral("aliquota"), TTipoCampo::ftFloat);
    aliquota.SetDisplayLabel(QStringLiteral("Alíquota"));
    aliquota.SetDisplayWidth(10);
}

}  // namespace

TDMRegime_Tributario::TDMRegime_Tributario(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMRegime_Tributario"));
    const QString select = QString::fromLatin1(SelectRegime_Tributario);

    TabRegime_Tributario =
        consulta(this, "TabRegime_Tributario", select + QStringLiteral(" where r.codregime = :codregime"));
    TabRegime_Tributario->SetCachedUpdates(true);
    TabRegime_Tributario->SetDefaultValues(true);
    TabRegime_Tributario->SetUpdatingTable(QStringLiteral("regimetributario"));
    TabRegime_Tributario->SetKeyFields(QStringLiteral("codregime"));
    camposRegime(TabRegime_Tributario);

    QPesquisaRegime_Tributario = consulta(this, "QPesquisaRegime_Tributario", select);
    QPesquisaRegime_Tributario->SetFilterOptions(foCaseInsensitive);
    QPesquisaRegime_Tributario->SetReadOnly(true);
    camposRegime(QPesquisaRegime_Tributario);

    QListaLoockupRegime_Tributario = consulta(this, "QListaLoockupRegime_Tributario",
                                              QStringLiteral("Select r.codregime, r.nomeregime From regimetributario r"));
    QListaLoockupRegime_Tributario->SetReadOnly(true);
    DSListaLoockupRegime_Tributario = new TFonteDados(this, QListaLoockupRegime_Tributario);
    DSListaLoockupRegime_Tributario->setObjectName(QStringLiteral("DSListaLoockupRegime_Tributario"));
}

TDMRegime_Tributario::~TDMRegime_Tributario() {
    if (DMRegime_Tributario == this) DMRegime_Tributario = nullptr;
}
