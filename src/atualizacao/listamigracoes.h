#pragma once
// The schema history carried by the program: an ordered list of SQL scripts
// whose position is the schema version. The stored list has
// QuantidadeVersoesBanco positions; most are versions without statements.
#include <QString>
#include <QStringList>
#include <vector>

inline constexpr int QuantidadeVersoesBanco = 1764;

// One version of the schema history.
class TSql {
public:
    TSql() = default;
    int VarsaoBanco = 0;  // kept for the stored format; plays no part

    const QStringList& SQL() const { return sql_; }
    void SetSQL(const QStringList& linhas) { sql_ = linhas; }
    const QStringList& Observacoes() const { return observacoes_; }
    void SetObservacoes(const QStringList& linhas) { observacoes_ = linhas; }

private:
    QStringList sql_;
    QStringList observacoes_;
};

// The ordered collection of versions.
class TSqlS {
public:
    TSql& Add() {
        itens_.emplace_back();
        return itens_.back();
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises Exception for a position outside the list.
    const TSql& SQLBanco(int indice) const;
    TSql& SQLBanco(int indice);
    const TSql& operator[](int indice) const { return SQLBanco(indice); }

private:
    std::vector<TSql> itens_;
};

class TAtualizacaoBanco {
public:
    TSqlS ListaAtualizacoes;
    // The whole script text of every item, in order.
    QStringList TotasAtualizacoes() const;
};

// The program's own list, read from its resources (loaded once, then shared).
const TAtualizacaoBanco& ListaMigracoesPrograma();
