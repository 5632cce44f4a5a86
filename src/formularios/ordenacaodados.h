#pragma once
// The data modules of the saved sort orders (tables ordenacao and
// ordenacaocampo), created on first use by the sort-order routines and
// kept in their globals while the connection module lives.
#include "componentes/fontedados.h"
#include "plataforma/consulta.h"

#include <QObject>
#include <QString>

// Module names, tables and keys of the error log and the history.
namespace NomesOrdenacao {
inline const QString kModulo = QStringLiteral("Ordenacao");
inline const QString kTabela = QStringLiteral("ordenacao");
inline const QString kChave = QStringLiteral("codordenacao");
inline const QString kModuloCampos = QStringLiteral("Campos_Ordenacao");
inline const QString kTabelaCampos = QStringLiteral("ordenacaocampo");
inline const QString kChaveCampos = QStringLiteral("codordenacaocampo");
}  // namespace NomesOrdenacao

class TDMOrdenacao : public QObject {
    Q_OBJECT
public:
    explicit TDMOrdenacao(QObject* owner = nullptr);
    ~TDMOrdenacao() override;
    TConsulta* QListaOrdenacao;  // parameter modulo
    TFonteDados* DSListaOrdenacao;
    TConsulta* TabOrdenacao;     // parameter codordenacao
    TConsulta* QHistoricoRegistroOrdenacao;
};
extern TDMOrdenacao* DMOrdenacao;

class TDMCampos_Ordenacao : public QObject {
    Q_OBJECT
public:
    explicit TDMCampos_Ordenacao(QObject* owner = nullptr);
    ~TDMCampos_Ordenacao() override;
    TConsulta* QListaCampos_Ordenacao;  // parameter codordenacao, ordered by posicao
    TFonteDados* DSListaCampos_Ordenacao;
    TConsulta* TabCampos_Ordenacao;     // parameters codordenacaocampo, codordenacao
    TConsulta* QCamposGrid;             // the columns that may be chosen
    TFonteDados* DSCamposGrid;
};
extern TDMCampos_Ordenacao* DMCampos_Ordenacao;
