#pragma once
// The rows a report prints. The layout asks a row source only for the
// field index of a name (once per print), the number of rows, the first and
// next row, and the value and display text of a field in the current row.
// TLinhasMemoria holds rows in memory (tests, benchmarks);
// TLinhasConsulta reads a dataset's rows as its grid shows them (filtered
// and sorted) without moving the dataset's current row.
#include "plataforma/textoexibicao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TConsulta;

class TFonteLinhas {
public:
    virtual ~TFonteLinhas() = default;
    // Index of the field, or -1 when the rows have no such field (letter
    // case ignored).
    virtual int IndiceCampo(const QString& nome) const = 0;
    virtual int Quantidade() const = 0;
    // Moves to the first row; false when there is none.
    virtual bool Primeiro() = 0;
    // Moves to the next row; false past the last one.
    virtual bool Proximo() = 0;
    // Value of a field of the current row (a null QVariant for null).
    virtual QVariant Valor(int campo) const = 0;
    // How the field's values read (its type and display values).
    virtual TFormatoExibicao Formato(int campo) const = 0;
    // The value as the field shows it in the grid (display values such as
    // "Sim;Não", money "R$ 1.234,50", dates dd/mm/yyyy, numbers with a
    // decimal comma); empty for null.
    QString Texto(int campo) const { return TextoExibicao(Formato(campo), Valor(campo)); }
    // The value as a number: numbers as they are, texts that read as a
    // number, anything else (null included) 0.
    double Numero(int campo) const;
    // Whether the value is null.
    bool Nulo(int campo) const;
};

class TLinhasMemoria : public TFonteLinhas {
public:
    // `formatos`, by field index, say how fields read; a field without one
    // reads by its values' own type.
    TLinhasMemoria(QStringList campos, std::vector<std::vector<QVariant>> linhas,
                   std::vector<TFormatoExibicao> formatos = {});
    int IndiceCampo(const QString& nome) const override;
    int Quantidade() const override { return static_cast<int>(linhas_.size()); }
    bool Primeiro() override;
    bool Proximo() override;
    QVariant Valor(int campo) const override;
    TFormatoExibicao Formato(int campo) const override;

private:
    QStringList campos_;
    std::vector<std::vector<QVariant>> linhas_;
    std::vector<TFormatoExibicao> formatos_;
    size_t atual_ = 0;
};

class TLinhasConsulta : public TFonteLinhas {
public:
    explicit TLinhasConsulta(const TConsulta& consulta) : q_(consulta) {}
    int IndiceCampo(const QString& nome) const override;
    int Quantidade() const override;
    bool Primeiro() override;
    bool Proximo() override;
    QVariant Valor(int campo) const override;
    TFormatoExibicao Formato(int campo) const override;

private:
    const TConsulta& q_;
    int linha_ = 0;
};
