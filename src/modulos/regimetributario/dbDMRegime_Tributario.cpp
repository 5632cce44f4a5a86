/*
 * Creates the tax-regime module's queries through the DadosCadastro helpers, all owned by this
 * object: the edit query, filtered by code and writing to regimetributario, the search query over
 * all regimes, and a read-only code-and-name list with its data source for lookups. The edit and
 * search queries share one select and one field setup.
 */
#include "modulos/regimetributario/dbDMRegime_Tributario.h"

#include "formularios/dadoscadastro.h"

TDMRegime_Tributario* DMRegime_Tributario = nullptr;

const char* const SelectRegime_Tributario =
    "Select r.codregime, r.nomeregime, r.aliquota From regimetributario r";

namespace {

using namespace DadosCadastro;

// Captions and display widths, the same in the edit and search queries.
void camposRegime(TConsulta* q) {
    // The key field takes its value from the sequence regimetributario_codregime_seq.
    CampoChave(q, "codregime", "regimetributario_codregime_seq");
    Campo(q, "nomeregime", TTipoCampo::ftString, 41, "Regime Tributário", 41);
    Campo(q, "aliquota", TTipoCampo::ftFloat, 0, "Alíquota", 10);
}

}  // namespace

TDMRegime_Tributario::TDMRegime_Tributario(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMRegime_Tributario"));
    const QString select = QString::fromLatin1(SelectRegime_Tributario);

    // Appending the filter gives one row per code; the parameter codregime selects it.
    TabRegime_Tributario = Edicao(this, "TabRegime_Tributario", select + QStringLiteral(" where r.codregime = :codregime"),
                                  QStringLiteral("codregime"));
    TabRegime_Tributario->SetUpdatingTable(QStringLiteral("regimetributario"));
    camposRegime(TabRegime_Tributario);

    QPesquisaRegime_Tributario = Pesquisa(this, "QPesquisaRegime_Tributario", select);
    camposRegime(QPesquisaRegime_Tributario);

    // Only code and name, the two columns a lookup needs.
    QListaLoockupRegime_Tributario = Consulta(this, "QListaLoockupRegime_Tributario",
                                              QStringLiteral("Select r.codregime, r.nomeregime From regimetributario r"));
    QListaLoockupRegime_Tributario->SetReadOnly(true);
    DSListaLoockupRegime_Tributario =
        Fonte(this, QListaLoockupRegime_Tributario, "DSListaLoockupRegime_Tributario");
}

TDMRegime_Tributario::~TDMRegime_Tributario() {
    // The global is cleared only while it still points at this object, so a later module is not
    // cleared.
    if (DMRegime_Tributario == this) DMRegime_Tributario = nullptr;
}
