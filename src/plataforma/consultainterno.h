#pragma once
// Pieces shared by the units of the dataset (consulta*.cpp, campoconsulta.cpp,
// linhasconsulta.cpp, gravacaoconsulta.cpp): the stored row and small value
// and name helpers. Not for use outside the dataset.
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <QRegularExpression>
#include <QVariant>
#include <QVector>

// One row of the dataset: its values and, while a cached change is pending,
// the values as they were read from the database.
struct TConsulta::Linha {
    enum Estado { Inalterada, Modificada, Inserida };
    QVector<QVariant> valores;
    QVector<QVariant> originais;  // as read from the database
    Estado estado = Inalterada;
};

namespace ConsultaInterno {

[[noreturn]] inline void erroCampoNaoEncontrado(const QString& nome) {
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(nome));
}

inline const QVariant& nulo() {
    static const QVariant v;
    return v;
}

inline bool ehNulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Field names compare without regard to case; names of different lengths
// never match (case folding keeps the length), so they are not compared.
inline bool mesmoNome(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

inline bool ehTexto(TTipoCampo t) {
    return t == TTipoCampo::ftString || t == TTipoCampo::ftMemo || t == TTipoCampo::ftUnknown;
}
inline bool ehNumero(TTipoCampo t) {
    return t == TTipoCampo::ftSmallint || t == TTipoCampo::ftInteger || t == TTipoCampo::ftLargeint ||
           t == TTipoCampo::ftFloat || t == TTipoCampo::ftCurrency;
}

inline QStringList separaNomes(const QString& s) {
    static const QRegularExpression separador(QStringLiteral("[;,]"));
    QStringList r;
    for (QString p : s.split(separador, Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (!p.isEmpty()) r << p;
    }
    return r;
}

}  // namespace ConsultaInterno
