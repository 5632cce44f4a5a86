#pragma once
// Pieces the units of the form framework's routines share (error-log
// module texts, statement helpers). Not for use outside them.
#include "dados/dbDMConexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <QRegularExpression>
#include <QString>
#include <QWidget>

namespace FuncoesFormularios {

// Module texts of the error-log entries these routines write.
inline const QString kModuloFuncoes = QStringLiteral("UFuncoesFormularioPadrao");
inline const QString kModuloDuplicado = QStringLiteral("FuncoesFormularioPadrao");

// Table and field names go into statement text: they come from the program
// (module constants, field names), and anything else is refused.
inline const QString& identificador(const QString& nome) {
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!valido.match(nome).hasMatch()) throw Exception(QStringLiteral("Nome inválido no comando: %1").arg(nome));
    return nome;
}

// The connection module's query for one-off statements, closed.
inline TConsulta* comando() {
    TConsulta* q = DMConexao->QExecutaComando;
    q->Close();
    return q;
}

}  // namespace FuncoesFormularios
