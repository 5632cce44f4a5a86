// The dataset: reading the rows again (Refresh) and the current row alone
// (RefreshRecord), keeping the current row by key.
#include "plataforma/consulta.h"

#include "plataforma/consultainterno.h"
#include "plataforma/excecao.h"
#include "plataforma/textosql.h"

#include <QSqlQuery>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// Refresh
// ---------------------------------------------------------------------------

void TConsulta::Refresh() {
    verificaAtivo();
    CheckBrowseMode();
    // Remember the current row by key: the key fields given, else the update
    // table's primary key (asked of the catalog cache when the dataset has
    // not read it; not inside a transaction, where a failing catalog query
    // would end it). Without a key, by position.
    QStringList ks = chaves();
    if (ks.isEmpty() && linhaAtual() && !somenteLeitura_ && !conexao_->InTransaction()) {
        const QString tabela = tabelaAtualizacao();
        if (!tabela.isEmpty()) {
            try {
                ks = conexao_->InfoTabelaCompartilhada(tabela)->chavePrimaria;
            } catch (const Exception&) {
                ks.clear();
            }
        }
    }
    QStringList camposDaChave;
    QList<Variant> chave;
    bool porChave = false;
    if (linhaAtual() && !ks.isEmpty()) {
        porChave = true;
        for (const QString& k : ks) {
            TCampo* c = campoChave(k);
            if (!c) {
                porChave = false;
                break;
            }
            camposDaChave << c->FieldName();
            chave << c->AsVariant();
        }
    }
    const int pos = pos_;
    const bool desab = desabilitados_ > 0;
    ++desabilitados_;
    auto antesAberto = AfterOpen;
    AfterOpen = nullptr;
    try {
        estado_ = TDataSetState::dsInactive;  // reopen without the close events
        for (TCampo* c : campos_) c->indice_ = -1;
        campos_.clear();
        Open();
    } catch (...) {
        AfterOpen = antesAberto;
        --desabilitados_;
        throw;
    }
    AfterOpen = antesAberto;
    if (!(porChave && Locate(camposDaChave.join(QLatin1Char(';')), chave))) posicionaEm(pos, false);
    if (!visao_.empty()) bof_ = eof_ = false;
    --desabilitados_;
    dadosPendentes_ = desab;
    emiteDados();
}

void TConsulta::RefreshRecord() {
    verificaAtivo();
    CheckBrowseMode();
    Linha* l = linhaAtual();
    if (!l) return;
    aplicaCatalogo(false);
    const QStringList ks = chaves();
    if (ks.isEmpty()) throw EDatabaseError(QStringLiteral("Sem campos-chave para reler o registro"));
    const TextoSQL::TabelaFrom from = TextoSQL::PrimeiraTabela(sql_);
    const QString qual = from.alias.isEmpty() ? tabelaCatalogo_ : from.alias;
    QString sql = sql_;
    QList<QPair<QString, QVariant>> params;
    for (const auto& p : params_) params.append({p->Name(), p->ValorQt()});
    for (int i = 0; i < ks.size(); ++i) {
        const QString nome = QStringLiteral("pavik_chave_%1").arg(i);
        sql = TextoSQL::AdicionaWhere(sql, QStringLiteral("%1.%2 = :%3").arg(qual, ks[i], nome));
        TCampo* c = campoChave(ks[i]);
        if (!c) erroCampoNaoEncontrado(ks[i]);
        params.append({nome, c->AsQVariant()});
    }
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    if (!q.next()) return;
    for (TCampo* c : campos_) {
        const QVariant v = q.value(c->indice_);
        l->valores[c->indice_] = ehNulo(v) ? QVariant() : c->Normaliza(v);
        linhasMudaram();
    }
    emiteDados();
}
