/*
 * Builds and runs the two print paths. ImprimeRelatorio loads a saved definition and has
 * PreparaConsultaRelatorio check the filters, ask for the answers and open a separate read-only
 * TConsulta. It then warns of bad formulas and of columns past the paper, builds the model with
 * ModeloRelatorio, and passes a TLinhasConsulta over that query to DispoeRelatorio and
 * MostraRelatorio. ImprimeGrid uses no definition: ModeloGrid turns the grid's columns into the
 * model, and the rows come from the grid's own dataset. Both paths stamp the title band with the
 * issuer's legal name and the current date and time.
 */
#include "relatorios/impressao.h"

#include "dados/dbDMConexao.h"
#include "plataforma/codificacaobanco.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "relatorios/expressao.h"
#include "relatorios/filtro.h"
#include "relatorios/filtrorelatorio.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/selecionaorientacao.h"
#include "relatorios/visualizacao.h"
#include "utilitarios/alerta.h"

namespace {

TFonteTexto fonteTexto(const QFont& f) {
    TFonteTexto t;
    t.familia = f.family();
    // Qt gives -1 for pointSizeF when the font was set in pixels; pixels then convert at 0.75 pt
    // each, so 16 px gives 12 pt. A font with neither size falls back to 10 pt.
    t.pontos = f.pointSizeF() > 0 ? f.pointSizeF() : (f.pixelSize() > 0 ? f.pixelSize() * 0.75 : 10);
    t.negrito = f.bold();
    t.italico = f.italic();
    return t;
}

QString textoData(const QDateTime& agora) { return agora.toString(QStringLiteral("dd/MM/yyyy")); }
// "hh" with no AM/PM marker is a 24-hour clock.
QString textoHora(const QDateTime& agora) { return agora.toString(QStringLiteral("hh:mm:ss")); }

// Keeps a dataset's bound controls quiet while a preview of its rows is open.
struct ControlesDesabilitados {
    TConsulta& q;
    // Because the constructor disables and the destructor enables, the controls come back however
    // the scope is left, an exception included.
    explicit ControlesDesabilitados(TConsulta& c) : q(c) { q.DisableControls(); }
    ~ControlesDesabilitados() { q.EnableControls(); }
};

// Columns are laid left to right with nothing limiting their total width;
// those that start beyond the paper would print nothing without a word.
// Said once, and the print goes on.
void avisaColunasForaDaPagina(const TModeloLayout& modelo) {
    // No columns off the paper give an empty message, and nothing is shown.
    const QString aviso = MensagemColunasForaDaPagina(ColunasForaDaPagina(modelo));
    if (!aviso.isEmpty()) ExibeAlerta(aviso, TAPressioneESC);
}

}  // namespace

std::unique_ptr<TConsulta> PreparaConsultaRelatorio(const TDefinicaoRelatorio& definicao,
                                                    const TConsulta& consultaModulo,
                                                    const TPerguntaFiltros& pergunta) {
    const QStringList campos = consultaModulo.FieldNames();
    // The filters are checked against the module's field names before any prompt, so an unusable
    // filter raises EFiltroRelatorio before anything is asked.
    VerificaFiltros(definicao.filtros, campos);
    QStringList respostas;
    if (!definicao.filtros.empty()) {
        // A given asker takes the dialog's place; an empty std::function falls back to
        // PerguntaFiltros. A cancelled prompt returns null before any query is created.
        const std::optional<QStringList> r = pergunta ? pergunta(definicao.filtros) : PerguntaFiltros(definicao.filtros);
        if (!r) return nullptr;
        respostas = *r;
    }
    // Case folding comes from the module's connection; with no connection a default TDobraCaixa is
    // used.
    const TConsultaImpressao c =
        MontaConsultaImpressao(consultaModulo.SQL(), campos, definicao.filtros, respostas, definicao.ordenacao,
                               consultaModulo.Connection() ? consultaModulo.Connection()->DobraCaixa() : TDobraCaixa());
    // This is a new query on the same connection, so the module's own query and its current row
    // are left as they were.
    auto q = std::make_unique<TConsulta>(consultaModulo.Connection());
    q->setObjectName(QStringLiteral("QImprimeRelatorio"));
    q->SetReadOnly(true);
    q->SetSQL(c.sql);
    // The rows read as the module's list shows them: its display values and
    // its money fields.
    for (int i = 0; i < consultaModulo.FieldCount(); ++i) {
        const TCampo& m = consultaModulo.Field(i);
        // A field is declared only when it is money or has display values. Its display values are
        // copied in both cases, and they are empty for a money field that has none.
        if (m.DataType() != TTipoCampo::ftCurrency && m.DisplayValues().isEmpty()) continue;
        TCampo& campo = q->DeclaraCampo(m.FieldName());
        if (m.DataType() == TTipoCampo::ftCurrency) campo.SetDataType(TTipoCampo::ftCurrency);
        campo.SetDisplayValues(m.DisplayValues());
    }
    // The filter answers reach the query as the named parameters that MontaConsultaImpressao
    // produced.
    for (const auto& [nome, valor] : c.parametros) q->ParamByName(nome).SetValorQt(valor);
    // The sort is set before Open.
    q->SetIndexFieldNames(c.ordem);
    q->Open();
    return q;
}

TModeloLayout ModeloRelatorio(const TDefinicaoRelatorio& d, const QString& empresa, const QDateTime& agora) {
    TModeloLayout m;
    m.titulo = d.nome;
    m.empresa = empresa;
    m.data = textoData(agora);
    m.hora = textoHora(agora);
    m.paisagem = d.Paisagem();
    m.zebrado = d.zebrado;
    // The stored size, unless its rows cannot print.
    const int tamanho = TamanhoFonteQueImprime(d.tamanhofonte, d.Paisagem());
    const double h = AlturaLinha(tamanho);
    // The header band is 4 units taller than a row. For size 10, h is 17.00787402, so the header
    // is 21.00787402, and rows, report footer and page footer are 17.00787402 each.
    m.alturaCabecalho = h + 4;
    m.alturaDados = h;
    m.alturaRodape = h;
    m.alturaRodapePagina = h;
    TFonteTexto fonte;
    fonte.pontos = tamanho;
    // Only visible fields become columns, in the definition's order.
    for (const TCampoDefinicao& c : d.CamposVisiveis()) {
        TColunaLayout col;
        col.titulo = c.caption;
        col.largura = c.largura;
        col.alinhamento = AlinhamentoColunaDe(c.alinhamento);
        col.formato = FormatoColunaDe(c.formato);
        col.fonteTitulo = fonte;
        col.fonte = fonte;
        if (c.Calculado()) {
            col.calculado = true;
            col.formula = c.formula;
            // Whatever "Totalizar" holds: a calculated column always has
            // the sum of its formula in the footer.
            col.total = TTotalColuna::SomaCalculada;
        } else {
            col.campo = c.campo;
            col.total = c.totalizar ? TTotalColuna::Soma : TTotalColuna::Nenhum;
        }
        m.colunas.push_back(col);
    }
    // Formulas name fields by caption; these caption and field-name pairs let the layout find the
    // field behind each caption.
    for (const TCampoDefinicao& c : d.CamposCalculo()) m.camposFormula.emplace_back(c.caption, c.campo);
    return m;
}

TModeloLayout ModeloGrid(const std::vector<TColunaGrid>& colunas, const QFont& fonteGrid, const QString& modulo,
                         const QString& textoPesquisa, const QString& textoFiltro, bool paisagem,
                         const QString& empresa, const QDateTime& agora) {
    TModeloLayout m;
    m.titulo = QStringLiteral("Relatório de ") + modulo;
    m.empresa = empresa;
    m.data = textoData(agora);
    m.hora = textoHora(agora);
    m.paisagem = paisagem;
    m.zebrado = true;
    const TFonteTexto base = fonteTexto(fonteGrid);
    const double h = AlturaLinha(base.pontos);
    m.alturaCabecalho = h + 4;
    m.alturaDados = h;
    // The footers keep a fixed 17.00787402 units, the height of a size-10 row, whatever the grid's
    // font.
    m.alturaRodape = 17.00787402;
    m.alturaRodapePagina = 17.00787402;
    for (const TColunaGrid& c : colunas) {
        // A hidden grid column takes no space, so the next visible one moves left into its place.
        if (!c.visivel) continue;
        TColunaLayout col;
        col.titulo = c.titulo;
        col.campo = c.campo;
        col.largura = c.largura;
        col.fonteTitulo = fonteTexto(c.fonte);
        col.fonte = col.fonteTitulo;
        // Only money columns get a format; the others print as the field shows them.
        if (c.moeda) col.formato = TFormatoColuna::Moeda2;
        m.colunas.push_back(col);
    }
    if (!textoPesquisa.isEmpty() || !textoFiltro.isEmpty()) {
        // Either text alone still gets the separating space. A search of "abc" with no filter
        // gives "Filtro Aplicado: abc " with a trailing space.
        m.textoFiltro = QStringLiteral("Filtro Aplicado: ") + textoPesquisa + QLatin1Char(' ') + textoFiltro;
        m.fonteFiltro = base;
    }
    return m;
}

QStringList FormulasInvalidas(const TDefinicaoRelatorio& d) {
    QStringList legendas;
    // The captions of all calculation fields are the names a formula may use. Each visible
    // calculated column is checked against them, in column order.
    for (const TCampoDefinicao& c : d.CamposCalculo()) legendas << c.caption;
    QStringList avisos;
    for (const TCampoDefinicao& c : d.CamposVisiveis()) {
        if (!c.Calculado()) continue;
        const QString aviso = TExpressao::VerificaColuna(c.caption, c.formula, legendas);
        if (!aviso.isEmpty()) avisos << aviso;
    }
    return avisos;
}

QString NomeEmitenteRelatorio() {
    // Each link in the chain is checked, so a missing data module or table, or a closed or empty
    // table, gives an empty name.
    if (!DMConexao || !DMConexao->TabEmitente || !DMConexao->TabEmitente->Active() ||
        DMConexao->TabEmitente->IsEmpty())
        return QString();
    const TCampo* c = DMConexao->TabEmitente->FindField(QStringLiteral("razaosocial"));
    return c ? c->AsString() : QString();
}

void ImprimeRelatorio(int codigo, const TConsulta& consultaModulo, const TPerguntaFiltros& pergunta) {
    const QString semRelatorio = QStringLiteral("Não Existe Relatório Para Ser Impresso!");
    // A code of 0 or less, or a module query with no connection, ends with the same message as a
    // report that is not found.
    if (codigo <= 0 || !consultaModulo.Connection()) {
        ExibeAlerta(semRelatorio, TAPressioneESC);
        return;
    }
    const TDefinicaoRelatorio definicao = CarregaDefinicaoRelatorio(*consultaModulo.Connection(), codigo);
    // A report that was not found comes back as a definition whose codigo is 0 or less.
    if (definicao.codigo <= 0) {
        ExibeAlerta(semRelatorio, TAPressioneESC);
        return;
    }
    std::unique_ptr<TConsulta> consulta;
    // Only EFiltroRelatorio is caught here; any other exception from preparing the query goes to
    // the caller.
    try {
        consulta = PreparaConsultaRelatorio(definicao, consultaModulo, pergunta);
    } catch (const EFiltroRelatorio& e) {
        ExibeAlerta(e.Message(), TAPressioneESC);
        return;
    }
    // Null means the filter prompt was cancelled, so nothing is printed and no message is shown.
    if (!consulta) return;
    // Each bad formula gets its own message, but printing goes on and those columns print empty.
    for (const QString& aviso : FormulasInvalidas(definicao)) ExibeAlerta(aviso, TAPressioneESC);
    const TModeloLayout modelo = ModeloRelatorio(definicao, NomeEmitenteRelatorio(), QDateTime::currentDateTime());
    avisaColunasForaDaPagina(modelo);
    // linhas refers to consulta, which is owned here and lives until the preview is done.
    TLinhasConsulta linhas(*consulta);
    MostraRelatorio(DispoeRelatorio(modelo, linhas));
}

void ImprimeGrid(const std::vector<TColunaGrid>& colunas, TConsulta& dados, const QFont& fonteGrid,
                 const QString& modulo, const QString& textoPesquisa, const QString& textoFiltro) {
    // SelecionaOrientacao returning 0 means portrait; any other value is landscape.
    const bool paisagem = SelecionaOrientacao() != 0;
    const TModeloLayout modelo = ModeloGrid(colunas, fonteGrid, modulo, textoPesquisa, textoFiltro, paisagem,
                                            NomeEmitenteRelatorio(), QDateTime::currentDateTime());
    avisaColunasForaDaPagina(modelo);
    TLinhasConsulta linhas(dados);
    const TDocumentoRelatorio documento = DispoeRelatorio(modelo, linhas);
    // The document is laid out before the controls are disabled, so they are quiet only while the
    // preview is open. The guard enables them again when the function returns.
    ControlesDesabilitados quietos(dados);
    MostraRelatorio(documento);
}
