#include "formularios/verificacoesgravacao.h"

#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/dbmemoc.h"
#include "componentes/fontedados.h"
#include "formularios/ajudasformulario.h"
#include "formularios/funcoesformulariosinterno.h"
#include "plataforma/codificacaobanco.h"
#include "plataforma/conexao.h"
#include "utilitarios/alerta.h"
#include "utilitarios/guardaerro.h"

#include <QWidget>

using namespace FuncoesFormularios;

namespace {

bool podeReceberFoco(QWidget* w) {
    QWidget* pai = w->parentWidget();
    return !pai || (pai->isVisible() && pai->isEnabled());
}

bool camposObrigatoriosPreenchidos(QWidget* form) {
    if (TFonteDados* ds = FonteDoFormulario(form, QStringLiteral("DSTabela")); ds && !ds->Editando()) return false;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Blanks alone are no value: the duplicate check would store the
        // text without them, that is empty.
        bool vazio = false;
        if (auto* e = qobject_cast<TDBEditC*>(w)) vazio = e->_01Obrigatorio() && e->text().trimmed().isEmpty();
        else if (auto* m = qobject_cast<TDBMemoC*>(w))
            vazio = m->_01Obrigatorio() && m->toPlainText().trimmed().isEmpty();
        else if (auto* c = qobject_cast<TDBComboBoxC*>(w)) vazio = c->_01Obrigatorio() && c->TextoExibido().isEmpty();
        else if (auto* l = qobject_cast<TDBLookupComboBoxC*>(w)) vazio = l->_01Obrigatorio() && l->TextoExibido().isEmpty();
        if (!vazio) continue;
        ExibeAlerta(QStringLiteral("Verifique Os Campos Em Negrito!"), TAPressioneESC);
        if (podeReceberFoco(w)) w->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool ehTexto(const TCampo& campo) {
    const QString classe = campo.ClassName();
    return classe == QLatin1String("TStringField") || classe == QLatin1String("TMemoField");
}

// Every character QString::trimmed() takes off the ends of a text (the
// blanks of Unicode: tabs, line breaks, the non-breaking space...), so that
// the server trims a stored value by the same rule as the typed one. Only
// those the database can hold are sent (a LATIN1 database has no U+1680, a
// WIN1252 one no U+0085): no stored value carries the others.
QString brancos(const TConexao& conexao) {
    static const QString todos = [] {
        QString r;
        for (char32_t c = 1; c <= 0xFFFF; ++c)
            if (QChar::isSpace(c)) r += QChar(static_cast<char16_t>(c));
        return r;
    }();
    if (conexao.ForaDoBanco(todos).isEmpty()) return todos;
    return SoCaracteresDaCodificacao(todos, conexao.CodificacaoBanco());
}

bool emEdicao(const TCampo& campo) {
    const TConsulta* ds = campo.DataSet();
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

bool campoSemDuplicado(const QString& tabela, TCampo* campoExtra, TCampo& campoChave, TCampo& campoTestado) {
    TConsulta* q = comando();
    const QString nomeTestado = identificador(campoTestado.FieldName());
    const QString nomeChave = identificador(campoChave.FieldName());
    QString sql = QStringLiteral("select ") + nomeChave + QStringLiteral(" from ") + identificador(tabela) +
                  QStringLiteral(" where ");
    const bool texto = ehTexto(campoTestado);
    // A value with a character the database cannot hold equals no stored
    // value; the save names the field and what it cannot hold.
    TConexao* conexao = q->Connection();
    if (texto && conexao && !conexao->ForaDoBanco(campoTestado.AsString()).isEmpty()) return true;
    // A text extra column (a city's state) ignores letter case too: "pr"
    // written by another program is PR.
    const bool extraTexto = campoExtra && !campoExtra->IsNull() && ehTexto(*campoExtra);
    TDobraCaixa dobra;
    if ((texto || extraTexto) && conexao) dobra = conexao->DobraCaixa();
    if (texto) {
        // "maringa " is MARINGA: blanks at either end are no part of a name.
        // The value is kept without them, and a row stored with them
        // earlier still counts: both sides lose the same blanks.
        const QString atual = campoTestado.AsString();
        const QString aparado = atual.trimmed();
        if (aparado != atual && emEdicao(campoTestado)) campoTestado.SetAsString(aparado);
        // Letter case ignored for every letter the database holds, whatever
        // its locale: both sides folded by the session's one rule.
        if (conexao && conexao->EhMySQL())
            sql += dobra.Sql(QStringLiteral("trim(") + nomeTestado + QLatin1Char(')'), QStringLiteral("caixa")) +
                   QStringLiteral(" = ") + dobra.Sql(QStringLiteral(":valor"), QStringLiteral("caixa"));
        else
            sql += dobra.Sql(QStringLiteral("btrim(") + nomeTestado + QStringLiteral(", cast(:brancos as text))"),
                             QStringLiteral("caixa")) +
                   QStringLiteral(" = ") + dobra.Sql(QStringLiteral("cast(:valor as text)"), QStringLiteral("caixa"));
    } else {
        sql += nomeTestado + QStringLiteral(" = :valor");
    }
    // The record being edited is the stored row of its original key; a
    // new record has no stored row yet. (The key typed now may itself be
    // the value tested, and must not hide a duplicate of it.)
    const bool inserindo = campoChave.DataSet()->State() == TDataSetState::dsInsert;
    const QVariant chaveOriginal = inserindo ? QVariant() : campoChave.OldValueQt();
    const bool comChave = chaveOriginal.isValid() && !chaveOriginal.isNull();
    if (comChave) sql += QStringLiteral(" and ") + nomeChave + QStringLiteral(" <> :chave");
    if (extraTexto) {
        sql += QStringLiteral(" and ") + dobra.Sql(identificador(campoExtra->FieldName()), QStringLiteral("caixa")) +
               QStringLiteral(" = ") +
               dobra.Sql(conexao && conexao->EhMySQL() ? QStringLiteral(":extra") : QStringLiteral("cast(:extra as text)"),
                         QStringLiteral("caixa"));
    } else if (campoExtra) {
        sql += QStringLiteral(" and ") + identificador(campoExtra->FieldName()) +
               (campoExtra->IsNull() ? QStringLiteral(" is null") : QStringLiteral(" = :extra"));
    }
    q->SetSQL(sql);
    if (texto) {
        q->ParamByName(QStringLiteral("valor")).SetAsString(campoTestado.AsString().trimmed());
        if (!conexao || !conexao->EhMySQL())
            q->ParamByName(QStringLiteral("brancos")).SetAsString(conexao ? brancos(*conexao) : QString());
    } else
        q->ParamByName(QStringLiteral("valor")).SetValorQt(campoTestado.AsQVariant());
    if (texto || extraTexto)
        for (const auto& [nome, valor] : dobra.Parametros(QStringLiteral("caixa")))
            q->ParamByName(nome).SetValorQt(valor);
    if (comChave) q->ParamByName(QStringLiteral("chave")).SetValorQt(chaveOriginal);
    if (campoExtra && !campoExtra->IsNull())
        q->ParamByName(QStringLiteral("extra")).SetValorQt(campoExtra->AsQVariant());
    q->Open();
    if (q->IsEmpty()) return true;
    ExibeAlerta(campoTestado.DisplayLabel() + QLatin1Char(' ') +
                    (texto ? campoTestado.AsString().trimmed() : campoTestado.AsString()) +
                    QStringLiteral(" já Informado no ") + campoChave.DisplayLabel() + QLatin1Char(' ') +
                    q->Field(0).AsString(),
                TAPressioneESC);
    return false;
}

bool semRegistroExistente(const QString& tabela, const QString& chave, const QString& campoExtra, QWidget* form) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        TCampo* testado = nullptr;
        if (auto* e = qobject_cast<TDBEditC*>(w); e && e->_04VerificaDuplicado() && !e->text().trimmed().isEmpty())
            testado = e->Field();
        else if (auto* l = qobject_cast<TDBLookupComboBoxC*>(w);
                 l && l->_04VerificaDuplicado() && !l->TextoExibido().isEmpty())
            testado = l->Field();
        if (!testado) continue;
        TConsulta* ds = testado->DataSet();
        TCampo& campoChave = ds->FieldByName(chave);
        TCampo* extra = campoExtra.isEmpty() ? nullptr : &ds->FieldByName(campoExtra);
        if (!TestaCampoDuplicado(tabela, extra, campoChave, *testado)) {
            if (podeReceberFoco(w)) w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

}  // namespace

bool VerificaCamposObrigatorios(QWidget* form) {
    bool r = false;
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("VerificaCamposObrigatorios"),
               [&] { r = camposObrigatoriosPreenchidos(form); });
    return r;
}

bool TestaCampoDuplicado(const QString& tabela, TCampo* campoExtra, TCampo& campoChave, TCampo& campoTestado) {
    bool r = false;
    GuardaErro(kModuloDuplicado, tabela, QStringLiteral("TestaCampoDuplicado"),
               [&] { r = campoSemDuplicado(tabela, campoExtra, campoChave, campoTestado); });
    return r;
}

bool VerificaRegistroExistente(const QString& tabela, const QString& chave, const QString& campoExtra, QWidget* form) {
    bool r = false;
    GuardaErro(kModuloDuplicado, tabela, QStringLiteral("VerificaRegistroExistente"),
               [&] { r = semRegistroExistente(tabela, chave, campoExtra, form); });
    return r;
}
