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
// "negrito"}, ...]} in column order.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TConsulta;

struct TColunaGrade {
    QString campo;              // field name
    QString titulo;             // title caption (a sort arrow included)
    int largura = 64;           // pixels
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

    // The layout as saved text, and back. Carrega leaves the columns
    // unchanged and returns false (with the reason in `erro`) for a text in
    // any other format or version.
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
