/*
 * Builds the report feature's datasets as children of one object. Each query gets its SQL and an
 * object name. The editable ones are then bound to their table with an auto-incremented key, and
 * display labels, widths and hidden columns are declared. Each list that feeds a grid is wrapped
 * in a data source. Every editable dataset except TabCampo caches its updates. DMRelatorio stays
 * null until CriarDMRelatorio runs.
 */
#include "relatorios/dbDMRelatorio.h"

#include "dados/dbDMConexao.h"

#include <QCoreApplication>

// The single instance: null before CriarDMRelatorio and again once the instance is destroyed.
TDMRelatorio* DMRelatorio = nullptr;

namespace {

// The query is owned by `dono`, so it is deleted with the data module. When DMConexao does not
// exist yet, the query is created with a null connection.
TConsulta* consulta(QObject* dono, const char* nome, const char* sql) {
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(QString::fromUtf8(sql));
    return q;
}

// Wraps a query in a data source owned by `dono`, which is what the grids bind to.
TFonteDados* fonte(QObject* dono, const char* nome, TConsulta* q) {
    auto* f = new TFonteDados(dono, q);
    f->setObjectName(QString::fromLatin1(nome));
    return f;
}

// Posts go to `tabela`, and rows are located by `chave`. `cache` decides whether changes are held
// until applied or written at each post. The key is declared integer and auto-incremented, with a
// PostgreSQL sequence default built from both names: "relatorio" and "codrelatorio" give
// nextval('relatorio_codrelatorio_seq'::regclass).
void editavel(TConsulta* q, const char* tabela, const char* chave, bool cache) {
    q->SetUpdatingTable(QString::fromLatin1(tabela));
    q->SetKeyFields(QString::fromLatin1(chave));
    q->SetCachedUpdates(cache);
    q->SetDefaultValues(true);
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(chave), TTipoCampo::ftInteger);
    c.SetAutoIncrement(true);
    c.SetDefaultExpression(QStringLiteral("nextval('%1_%2_seq'::regclass)")
                               .arg(QString::fromLatin1(tabela), QString::fromLatin1(chave)));
}

// A width of 0 or less leaves the field's width unset. `visivel` defaults to shown.
void rotulo(TConsulta* q, const char* campo, const char* texto, int largura, bool visivel = true) {
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(campo));
    c.SetDisplayLabel(QString::fromUtf8(texto));
    if (largura > 0) c.SetDisplayWidth(largura);
    c.SetVisible(visivel);
}

// The named columns stay in the dataset but are not shown in grids.
void ocultos(TConsulta* q, std::initializer_list<const char*> campos) {
    for (const char* c : campos) q->DeclaraCampo(QString::fromLatin1(c)).SetVisible(false);
}

// The date is turned into a DD/MM/YYYY string in SQL, so grids show it as text. Rows are limited
// to the module bound to :modulo.
const char* const kListaRelatorio =
    "select codrelatorio, nomerelatorio, modulo, orientacao, numerorelatorio, arquivorelatorio, "
    "cast(to_char(datarelatorio, 'DD/MM/YYYY') as varchar(10)) as datarelatorio, zebrado "
    "from relatorio where modulo = :modulo";

}  // namespace

// Later calls do nothing. The instance is owned by DMConexao, so it is destroyed with the
// connection module.
void CriarDMRelatorio() {
    if (!DMRelatorio) DMRelatorio = new TDMRelatorio(DMConexao);
}

TDMRelatorio::TDMRelatorio(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMRelatorio"));

    QListaRelatorio = consulta(this, "QListaRelatorio", kListaRelatorio);
    editavel(QListaRelatorio, "relatorio", "codrelatorio", true);
    rotulo(QListaRelatorio, "codrelatorio", "Código", 10);
    rotulo(QListaRelatorio, "nomerelatorio", "Nome Relatório", 50);
    rotulo(QListaRelatorio, "orientacao", "Orientação", 25);
    ocultos(QListaRelatorio, {"modulo", "numerorelatorio", "arquivorelatorio", "datarelatorio", "zebrado"});
    DSListaRelatorio = fonte(this, "DSListaRelatorio", QListaRelatorio);

    QPesquisaRelatorio = consulta(this, "QPesquisaRelatorio",
                                  "select codrelatorio, nomerelatorio, modulo, orientacao, numerorelatorio, "
                                  "arquivorelatorio, cast(to_char(datarelatorio, 'DD/MM/YYYY') as varchar(10)) as "
                                  "datarelatorio from relatorio where modulo = :modulo");
    editavel(QPesquisaRelatorio, "relatorio", "codrelatorio", true);
    // Filtering this search ignores case, so "vendas" matches "Vendas".
    QPesquisaRelatorio->SetFilterOptions(foCaseInsensitive);
    rotulo(QPesquisaRelatorio, "codrelatorio", "Código", 10);
    rotulo(QPesquisaRelatorio, "nomerelatorio", "Nome Relatório", 50);
    rotulo(QPesquisaRelatorio, "orientacao", "Orientação", 25);
    ocultos(QPesquisaRelatorio, {"modulo", "numerorelatorio", "arquivorelatorio", "datarelatorio"});

    TabRelatorio = consulta(this, "TabRelatorio",
                            "select codrelatorio, nomerelatorio, modulo, orientacao, numerorelatorio, "
                            "arquivorelatorio, datarelatorio, tamanhofonte, zebrado from relatorio "
                            "where codrelatorio = :codrelatorio");
    editavel(TabRelatorio, "relatorio", "codrelatorio", true);
    rotulo(TabRelatorio, "codrelatorio", "Código", 10);
    rotulo(TabRelatorio, "nomerelatorio", "Nome Relatório", 50);

    TabCampo = consulta(this, "TabCampo",
                        "select codrelatoriocampo, codrelatorio, visivel, caption, campo, posicao, largura, "
                        "totalizar, tipocampo, alinhamento, formula, formato from relatoriocampo "
                        "where codrelatorio = :codrelatorio order by posicao");
    // Unlike the other editable datasets, posts here are not cached and reach relatoriocampo at
    // once. A new report that is cancelled must therefore have its columns deleted rather than a
    // cache discarded.
    editavel(TabCampo, "relatoriocampo", "codrelatoriocampo", false);
    ocultos(TabCampo, {"codrelatoriocampo", "codrelatorio", "campo", "posicao", "largura", "totalizar", "tipocampo",
                       "alinhamento", "formula", "formato"});
    rotulo(TabCampo, "visivel", "Visível", 6);
    // The Boolean visivel is shown with the words Sim and Não.
    TabCampo->DeclaraCampo(QStringLiteral("visivel")).SetDisplayValues(QStringLiteral("Sim;Não"));
    rotulo(TabCampo, "caption", "Campo", 23);
    DSTabCampo = fonte(this, "DSTabCampo", TabCampo);

    // Binding both keys means a column is opened only together with its own report's code.
    TabCampoCalculado = consulta(this, "TabCampoCalculado",
                                 "select * from relatoriocampo where codrelatoriocampo = :codrelatoriocampo "
                                 "and codrelatorio = :codrelatorio");
    editavel(TabCampoCalculado, "relatoriocampo", "codrelatoriocampo", true);
    rotulo(TabCampoCalculado, "caption", "Campo", 30);

    // The same set TDefinicaoRelatorio::CamposCalculo yields (visible integer, float and currency
    // columns). Here it is ordered by the database's collation of caption, not by QString
    // comparison.
    QListaCampoCalcular = consulta(this, "QListaCampoCalcular",
                                   "select codrelatoriocampo, campo, caption from relatoriocampo "
                                   "where codrelatorio = :codrelatorio and tipocampo in ('TFloatField', "
                                   "'TCurrencyField', 'TIntegerField') and visivel = true order by caption");
    QListaCampoCalcular->SetReadOnly(true);
    DSListaCampoCalcular = fonte(this, "DSListaCampoCalcular", QListaCampoCalcular);

    QListaOrdenacao = consulta(this, "QListaOrdenacao",
                               "select * from relatorioordenacao where codrelatorio = :codrelatorio order by posicao");
    // Read-only. Edits go through TabOrdenacaoRelatorio.
    QListaOrdenacao->SetReadOnly(true);
    ocultos(QListaOrdenacao, {"codrelatorioordenacao", "codrelatorio", "campo"});
    rotulo(QListaOrdenacao, "caption", "Campo", 26);
    rotulo(QListaOrdenacao, "decrescente", "Decrescente", 10);
    QListaOrdenacao->DeclaraCampo(QStringLiteral("decrescente")).SetDisplayValues(QStringLiteral("Sim;Não"));
    rotulo(QListaOrdenacao, "posicao", "Sequência", 8);
    DSListaOrdenacao = fonte(this, "DSListaOrdenacao", QListaOrdenacao);

    TabOrdenacaoRelatorio = consulta(this, "TabOrdenacaoRelatorio",
                                     "select * from relatorioordenacao where codrelatorio = :codrelatorio "
                                     "and codrelatorioordenacao = :codrelatorioordenacao");
    editavel(TabOrdenacaoRelatorio, "relatorioordenacao", "codrelatorioordenacao", true);
    rotulo(TabOrdenacaoRelatorio, "campo", "Campo", 26);

    // Only visible columns are offered, and Boolean and calculated columns cannot sort.
    QListaCamposOrdenacao = consulta(this, "QListaCamposOrdenacao",
                                     "select codrelatoriocampo, campo, caption from relatoriocampo "
                                     "where codrelatorio = :codrelatorio and visivel = true and tipocampo not in "
                                     "('TBooleanField', 'Calculado') order by caption");
    QListaCamposOrdenacao->SetReadOnly(true);
    DSListaCamposOrdenacao = fonte(this, "DSListaCamposOrdenacao", QListaCamposOrdenacao);

    QListaFiltro = consulta(this, "QListaFiltro", "select * from relatoriofiltro where codrelatorio = :codrelatorio");
    QListaFiltro->SetReadOnly(true);
    ocultos(QListaFiltro, {"codrelatoriofiltro", "codrelatorio", "campo", "posicao", "tipocampo"});
    rotulo(QListaFiltro, "caption", "Campo", 17);
    rotulo(QListaFiltro, "filtro", "Filtro", 13);
    rotulo(QListaFiltro, "valorpadrao", "Valor Padrao", 23);
    DSListaFiltro = fonte(this, "DSListaFiltro", QListaFiltro);

    TabFiltro = consulta(this, "TabFiltro",
                         "select * from relatoriofiltro where codrelatorio = :codrelatorio "
                         "and codrelatoriofiltro = :codrelatoriofiltro");
    editavel(TabFiltro, "relatoriofiltro", "codrelatoriofiltro", true);
    rotulo(TabFiltro, "campo", "Campo", 26);

    // Boolean columns are excluded except the one whose campo equals :campofiltro, so an existing
    // yes/no filter still finds its column. Visivel is not tested, so hidden columns can be
    // filtered. With a null :campofiltro, "campo = null" is never true and no Boolean column
    // appears.
    QListaCamposFiltro = consulta(this, "QListaCamposFiltro",
                                  "select codrelatoriocampo, campo, caption, tipocampo from relatoriocampo "
                                  "where codrelatorio = :codrelatorio and (tipocampo not in ('TBooleanField', "
                                  "'Calculado') or (tipocampo = 'TBooleanField' and campo = :campofiltro)) "
                                  "order by caption");
    QListaCamposFiltro->SetReadOnly(true);
    DSListaCamposFiltro = fonte(this, "DSListaCamposFiltro", QListaCamposFiltro);
}

// The global is cleared only when it points at this instance, so DMRelatorio is not left pointing
// at a deleted module.
TDMRelatorio::~TDMRelatorio() {
    if (DMRelatorio == this) DMRelatorio = nullptr;
}
