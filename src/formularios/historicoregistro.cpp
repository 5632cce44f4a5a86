/*
 * Builds and stores the audit text of one record. TextoHistoricoRegistro writes a header
 * (employee, time, module, table, key, sequence). For an insert or delete it then lists every
 * non-blob field; for a change it lists only the fields whose current value differs from the old
 * one. GravaHistoricoRegistro takes the logged employee from the connection module's query and
 * builds that text with one timestamp. It then runs the shared insert query, so the stored
 * datahora matches the time printed in the text.
 */
#include "formularios/historicoregistro.h"

#include "dados/dbDMConexao.h"
#include "plataforma/linhasconsulta.h"
#include "utilitarios/funcoesuteis.h"

QString TextoHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                               int sequencia, int tipo, const QString& nomeFuncionario, const QDateTime& quando,
                               bool* houveMudanca) {
    // Every line of the text ends in CR LF, including the empty separator lines.
    const QString fim = QStringLiteral("\r\n");
    const QString tracos = QString(29, QLatin1Char('-'));
    QString t;
    t += QStringLiteral("Nome Funcionario.......: ") + nomeFuncionario + fim;
    t += QStringLiteral("Data / Hora Alteração..: ") + TextoDataHoraSistema(quando) + fim;
    t += QStringLiteral("Modulo.................: ") + modulo + fim;
    t += QStringLiteral("Tabela Banco...........: ") + tabela + fim;
    t += QStringLiteral("Codigo.................: ") + QString::number(codigo) + fim;
    t += QStringLiteral("sequência..............: ") + QString::number(sequencia) + fim;
    t += fim;
    bool mudou = false;
    // Inserts and deletes list each non-blob field with its display text; any kind other than
    // these and a change gets only the header.
    if (tipo == thInsercao || tipo == thExclusao) {
        t += (tipo == thInsercao ? QStringLiteral("********** Registro Inserido **********")
                                 : QStringLiteral("********** REGISTRO EXCLUÍDO **********")) +
             fim;
        for (int i = 0; i < dataset.FieldCount(); ++i) {
            const TCampo& c = dataset.Field(i);
            if (c.DataType() == TTipoCampo::ftBlob) continue;
            t += QStringLiteral("Campo..: ") + c.DisplayLabel() + fim;
            t += QStringLiteral(".......: ") + c.DisplayText() + fim;
            t += tracos + fim;
        }
    } else if (tipo == thAlteracao) {
        t += QStringLiteral("---------- Informações Alteradas ----------") + fim;
        t += fim;
        for (int i = 0; i < dataset.FieldCount(); ++i) {
            const TCampo& c = dataset.Field(i);
            if (c.DataType() == TTipoCampo::ftBlob) continue;
            const QVariant novo = c.AsQVariant();
            const QVariant velho = c.OldValueQt();
            // A field whose new value compares equal to the old one for its data type is skipped,
            // so an edit that changed no value leaves mudou false.
            if (ComparaValoresCampo(c.DataType(), novo, velho, false) == 0) continue;
            mudou = true;
            t += QStringLiteral("Campo......: ") + c.DisplayLabel() + fim;
            t += QStringLiteral("-Anterior..: ") + c.TextoExibicao(velho) + fim;
            t += QStringLiteral("-Novo......: ") + c.TextoExibicao(novo) + fim;
            t += tracos + fim;
        }
    }
    // The flag is written only when a pointer is given; for an insert or delete it is always
    // false.
    if (houveMudanca) *houveMudanca = mudou;
    return t;
}

void GravaHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                            int sequencia, int tipo) {
    // Guards the index into tipos below: only 0, 1 and 2 get past this line.
    if (tipo != thInsercao && tipo != thAlteracao && tipo != thExclusao) return;
    TConsulta* func = DMConexao->QFuncionarioLogado;
    // One timestamp serves both the text and the datahora parameter: a save at 10:15:03 prints and
    // stores 10:15:03.
    const QDateTime agora = QDateTime::currentDateTime();
    bool mudou = false;
    const QString texto = TextoHistoricoRegistro(dataset, modulo, tabela, codigo, sequencia, tipo,
                                                 func->FieldByName(QStringLiteral("nomefuncionario")).AsString(),
                                                 agora, &mudou);
    // A change that touched no field writes nothing, so saving an unchanged record leaves no
    // history row.
    if (tipo == thAlteracao && !mudou) return;
    static const char* const tipos[] = {"Inserção", "Alteração", "Exclusão"};
    TConsulta* q = DMConexao->QInsereHistoricoRegistro;
    // The insert query is shared, so it is closed before its parameters are set for this row.
    q->Close();
    q->ParamByName(QStringLiteral("codfuncionario"))
        .SetAsInteger(func->FieldByName(QStringLiteral("codfuncionario")).AsInteger());
    q->ParamByName(QStringLiteral("datahora")).SetValorQt(agora);
    q->ParamByName(QStringLiteral("modulo")).SetAsString(modulo);
    q->ParamByName(QStringLiteral("tabelabanco")).SetAsString(tabela);
    q->ParamByName(QStringLiteral("codregistro")).SetAsInteger(codigo);
    q->ParamByName(QStringLiteral("sequenciaregistro")).SetAsInteger(sequencia);
    q->ParamByName(QStringLiteral("informacoes")).SetAsString(texto);
    // The array follows the enum values: tipo 1 (thAlteracao) stores Alteração.
    q->ParamByName(QStringLiteral("tipoalteracao")).SetAsString(QString::fromUtf8(tipos[tipo]));
    q->ExecSQL();
}
