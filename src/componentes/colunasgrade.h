#pragma once
// The column collection of a grid (TDBGridC): which field each column shows,
// its title caption, width, visibility and title font, in column order. The
// grid's header and cells, the title-click sort with its arrows, the column
// editor and the per-user saved settings all read and change this one
// collection.
//
// A collection starts as "default": its columns are made from the dataset's
// fields (caption = display label, visibility of the field) each time the
// dataset opens. Any change made through the setters (or a layout loaded from
// the saved settings) makes it the grid's own, kept across reopenings.
//
// Saved layouts are our own versioned text: the marker line "PAVIK-GRADE 1"
// followed by JSON {"colunas":[{"campo","titulo","largura","visivel",
// "negrito"}, ...]} in column order. The sort marks (the arrow of the sorted
// column and its bold title) are no part of a saved layout: the saved order
// of the rows brings them back.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TConsulta;

struct TColunaGrade {
    QString campo;              // field name
    QString titulo;             // title caption (a sort arrow included)
    int largura = 64;           // pixels; 0: the field's default width, set when the dataset opens
    bool visivel = true;
    bool tituloNegrito = false; // title font style {bold}; plain otherwise

    bool operator==(const TColunaGrade& o) const = default;
};

class TColunasGrade : public QObject {
    Q_OBJECT
public:
    explicit TColunasGrade(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(colunas_.size()); }
    const TColunaGrade& Item(int i) const { return colunas_[static_cast<size_t>(i)]; }
    const std::vector<TColunaGrade>& Itens() const { return colunas_; }
    // The sort arrows appended to the title of the sorted column.
    static const QString SetaAscendente;   // " ↓"
    static const QString SetaDescendente;  // " ↑"
    // The title without any sort arrow.
    static QString TituloSemSeta(const QString& titulo);
    // Widths a column may have: from a sliver still to be grabbed to the
    // width of a wide screen, so that its right border can be reached.
    static constexpr int LarguraMinima = 10;
    static constexpr int LarguraMaxima = 2000;
    static bool LarguraValida(int largura) { return largura >= LarguraMinima && largura <= LarguraMaxima; }

    // Index of the first column showing the field (any letter case), or -1.
    int IndiceDoCampo(const QString& campo) const;

    void SetTitulo(int i, const QString& titulo);
    void SetTituloNegrito(int i, bool negrito);
    void SetLargura(int i, int largura);
    void SetVisivel(int i, bool visivel);
    void Move(int de, int para);
    void Add(const TColunaGrade& c);
    void Clear();
    // Replaces every column at once.
    void Define(const std::vector<TColunaGrade>& colunas);

    // The columns come from the dataset's fields (no layout of their own).
    bool Padrao() const { return padrao_; }
    // Makes default columns from the dataset's fields: one per field, in
    // field order, captioned with its display label, visible as the field,
    // `larguraCaractere` pixels per character of its display width, and never
    // narrower than its title (`larguraTitulo`, when given). Marks the
    // collection default again.
    void RebuildColumns(const TConsulta& dataset, int larguraCaractere,
                        const std::function<int(const QString&)>& larguraTitulo = {});
    // Gives the columns without a width (0) the default width of their field
    // (as RebuildColumns measures it), without signals; columns whose field
    // the dataset lacks keep 0.
    void CompletaLarguras(const TConsulta& dataset, int larguraCaractere,
                          const std::function<int(const QString&)>& larguraTitulo = {});

    // The layout as saved text, and back. Carrega leaves the columns
    // unchanged and returns false (with the reason in `erro`) for a text in
    // any other format or version. A saved width out of LarguraMinima ..
    // LarguraMaxima reads as 0 (the field's default width), and a saved
    // title reads without a sort arrow.
    QString Salva() const;
    bool Carrega(const QString& texto, QString* erro = nullptr);
    static const char* const Marcador;

signals:
    // Columns added, removed, moved, shown or hidden: the grid rebuilds.
    void Mudou();
    // Caption or title font of one column.
    void TituloMudou(int indice);
    // Width of one column.
    void LarguraMudou(int indice);

private:
    std::vector<TColunaGrade> colunas_;
    bool padrao_ = true;
};
