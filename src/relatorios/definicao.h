#pragma once
// A saved report as the tables `relatorio`, `relatoriocampo`,
// `relatoriofiltro` and `relatorioordenacao` hold it, read in one piece for
// printing, and the deletion of a report with everything that belongs to it.
#include <QString>
#include <vector>

class TConexao;

struct TCampoDefinicao {
    int codigo = 0;           // codrelatoriocampo
    QString campo;            // field of the module query; empty for calculated columns
    QString caption;          // column title, also its name in formulas
    int posicao = 0;
    bool visivel = false;
    double largura = 0;       // report units
    bool totalizar = false;
    QString tipocampo;        // "TStringField", "TIntegerField", ..., "Calculado"
    QString alinhamento;      // "Esquerda", "Centralizado", "Direita"
    QString formula;
    QString formato;          // "Nenhuma", "2 Casas Decimais", ...

    bool Calculado() const { return tipocampo == QLatin1String("Calculado"); }
    // Offered to formulas: visible integer and floating-point columns
    // (money included).
    bool Numerico() const { return tipocampo == QLatin1String("TIntegerField") || ClasseDecimal(tipocampo); }
    // A floating-point field class: "TFloatField", or "TCurrencyField" (a
    // floating-point field that holds money). These columns may be totalled
    // and formatted, formulas may name them and filters compare them as
    // numbers.
    static bool ClasseDecimal(const QString& tipocampo) {
        return tipocampo == QLatin1String("TFloatField") || tipocampo == QLatin1String("TCurrencyField");
    }
};

struct TFiltroDefinicao {
    int codigo = 0;           // codrelatoriofiltro
    QString filtro;           // operator word ("Maior ou Igual", "Contém", ...)
    QString campo;            // field of the module query
    QString caption;
    QString valorpadrao;      // default answer as typed
    QString tipocampo;
};

struct TOrdenacaoDefinicao {
    QString campo;
    QString caption;
    bool decrescente = false;
    int posicao = 0;
};

struct TDefinicaoRelatorio {
    int codigo = 0;
    QString nome;             // nomerelatorio, the printed title
    QString modulo;
    QString orientacao;       // "Retrato"; anything else prints landscape
    int numerorelatorio = 0;  // above 0: supplied with the system
    // Font size of the printed columns, as stored (no size stored: the
    // designed 10). A stored size is printed as it is wherever its rows fit
    // the page, and only one that cannot print is changed at print
    // (TamanhoFonteQueImprime, layout.h); the designer refuses a typed size
    // by that same rule.
    static constexpr int FontePadrao = 10;
    int tamanhofonte = FontePadrao;
    bool zebrado = true;
    std::vector<TCampoDefinicao> campos;         // every column, by posicao
    std::vector<TFiltroDefinicao> filtros;       // in the order they were created
    std::vector<TOrdenacaoDefinicao> ordenacao;  // by posicao

    bool Paisagem() const { return orientacao != QLatin1String("Retrato"); }
    // The printed columns: the visible ones, by posicao.
    std::vector<TCampoDefinicao> CamposVisiveis() const;
    // Columns formulas may name: the visible numeric ones, by caption.
    std::vector<TCampoDefinicao> CamposCalculo() const;
};

// Reads the report and its columns, filters and sort columns. A report code
// with no row gives a definition whose `codigo` is 0. A null font size reads
// as 10 and any other as stored (zero and negative ones included: printing
// changes them); a null zebra flag reads as false.
TDefinicaoRelatorio CarregaDefinicaoRelatorio(TConexao& conexao, int codigo);

// Deletes the report's columns, filters and sort columns and the report row
// in one transaction (the caller's, when one is open): either all of them go
// or none.
void ExcluiDefinicaoRelatorio(TConexao& conexao, int codigo);
