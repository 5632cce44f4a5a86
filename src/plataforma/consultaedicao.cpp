// The dataset: the edit state machine (browse, edit, insert), posting,
// cancelling and deleting rows, and the cached updates written to the
// update table.
#include "plataforma/consulta.h"

#include "plataforma/codificacaobanco.h"
#include "plataforma/consultainterno.h"
#include "plataforma/excecao.h"
#include "plataforma/transacao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void TConsulta::CheckBrowseMode() {
    // AtualizandoRegistro is emitted before Post or Cancel, while the buffer still holds the edit;
    // an edit is always posted, but an insert is posted only if modified and cancelled otherwise.
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) emit AtualizandoRegistro();
    if (estado_ == TDataSetState::dsEdit) {
        Post();
    } else if (estado_ == TDataSetState::dsInsert) {
        if (modificado_) Post();
        else Cancel();
    }
}

void TConsulta::Edit() {
    verificaAtivo();
    // Editing while already editing or inserting does nothing, and Edit on an empty view turns
    // into Append.
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return;
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (visao_.empty()) {
        Append();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    aplicaCatalogo(false);
    // The buffer is a copy of the current row; the row itself changes only in Post.
    buffer_ = linhaAtual()->valores;
    modificado_ = false;
    mudaEstado(TDataSetState::dsEdit);
    if (AfterEdit) AfterEdit(*this);
}

void TConsulta::Append() {
    verificaAtivo();
    CheckBrowseMode();
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert) BeforeInsert(*this);
    aplicaCatalogo(false);
    buffer_ = QVector<QVariant>(static_cast<int>(campos_.size()));
    // Insert sets insercaoPedida_ and Append uses it only once; with 5 visible rows and the cursor
    // at 2, Insert gives posInsercao_ 2, while a plain Append gives 5.
    posInsercao_ = insercaoPedida_ >= 0 ? insercaoPedida_ : static_cast<int>(visao_.size());
    insercaoPedida_ = -1;
    // LinhaExibidaInserindo is emitted before the state changes and LinhaExibidaInserida after it;
    // LinhaExibidaAlterada comes only once defaults and OnNewRecord have filled the buffer.
    emiteAntes(&TConsulta::LinhaExibidaInserindo, posInsercao_);
    estado_ = TDataSetState::dsInsert;
    emiteLinha(&TConsulta::LinhaExibidaInserida, posInsercao_);
    if (!desabilitados_) emit EstadoMudou(estado_);
    if (defaultValues_) preencheDefaults();
    if (OnNewRecord) OnNewRecord(*this);
    // modificado_ is cleared after defaults and OnNewRecord, so those values alone do not count as
    // a change, and CheckBrowseMode then cancels an untouched insert.
    modificado_ = false;
    emiteLinha(&TConsulta::LinhaExibidaAlterada, posInsercao_);
    if (AfterInsert) AfterInsert(*this);
}

void TConsulta::Insert() {
    verificaAtivo();
    // Browse mode is reached before pos_ is read, because a post or cancel here can move the
    // cursor; the second CheckBrowseMode inside Append then finds nothing to do.
    CheckBrowseMode();
    insercaoPedida_ = pos_ < 0 ? 0 : pos_;
    try {
        Append();
    } catch (...) {
        // The requested position is cleared on failure, so a later Append does not reuse it.
        insercaoPedida_ = -1;
        throw;
    }
}

void TConsulta::preencheDefaults() {
    std::vector<TCampo*> cs;
    QStringList exprs;
    for (TCampo* c : campos_) {
        if (c->padrao_.trimmed().isEmpty()) continue;
        cs.push_back(c);
        exprs << c->padrao_;
    }
    if (cs.empty()) return;
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    // All non-blank default expressions are evaluated in one "select a, b" query, with column i
    // belonging to cs[i].
    const QString sql = QStringLiteral("select ") + exprs.join(QStringLiteral(", "));
    if (q.exec(sql) && q.next()) {
        for (size_t i = 0; i < cs.size(); ++i) {
            const QVariant v = q.value(static_cast<int>(i));
            buffer_[cs[i]->indice_] = ehNulo(v) ? QVariant() : cs[i]->Normaliza(v);
        }
        return;
    }
    // When the query fails or yields no row, PostgreSQL raises the driver error, while other
    // drivers fall back to the default text itself.
    if (conexao_->EhPostgreSQL()) conexao_->LancaErroComando(q.lastError());
    // MySQL keeps some defaults as bare literals: use the text itself.
    for (TCampo* c : cs) {
        QString t = c->padrao_;
        // A quoted literal loses its quotes and doubled quotes are undone, so 'it''s' becomes
        // it's.
        if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
            t = t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        try {
            // A default that the field cannot convert leaves that buffer slot unset instead of
            // failing the insert.
            buffer_[c->indice_] = c->Normaliza(t);
        } catch (const Exception&) {
        }
    }
}

void TConsulta::Post() {
    verificaAtivo();
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    emit AtualizandoRegistro();
    if (BeforePost) BeforePost(*this);
    // The shown position and row count are taken before posting, to decide afterwards whether a
    // one-row change signal is enough.
    const int linhaAntes = LinhaExibidaAtual();
    const int exibidasAntes = LinhasExibidas();
    // Only required fields that are not read-only must hold a non-null value.
    for (TCampo* c : campos_)
        if (c->requerido_ && !c->somenteLeitura_ && ehNulo(buffer_[c->indice_]))
            throw EDatabaseError(QStringLiteral("O campo '%1' deve ter um valor.").arg(c->DisplayLabel()));
    VerificaCaracteresDoBanco();
    Linha* manter = nullptr;
    if (estado_ == TDataSetState::dsInsert) {
        auto l = std::make_shared<Linha>();
        l->valores = buffer_;
        linhasMudaram();
        // An inserted row's originais are all nulls of the same length, since there are no old
        // values.
        l->originais = QVector<QVariant>(buffer_.size());
        l->estado = Linha::Inserida;
        // Without cached updates, the row is written at once and becomes unchanged; with cached
        // updates it stays Inserida until ApplyUpdates.
        if (!cachedUpdates_) {
            gravaInsercao(*l);
            l->estado = Linha::Inalterada;
            l->originais.clear();
        }
        // Stored next to the row it was inserted before (or at the end).
        auto onde = linhas_.end();
        // posInsercao_ indexes the view, so the row shown there is found in linhas_ and the new
        // row goes before it; an index past the view appends the row.
        if (posInsercao_ >= 0 && posInsercao_ < static_cast<int>(visao_.size())) {
            const Linha* antesDe = visao_[static_cast<size_t>(posInsercao_)];
            onde = std::find_if(linhas_.begin(), linhas_.end(), [&](const auto& p) { return p.get() == antesDe; });
        }
        manter = l.get();
        linhas_.insert(onde, std::move(l));
        linhasMudaram();
    } else {
        Linha* l = linhaAtual();
        // Without cached updates, the old values travel as originais of a temporary row, and the
        // row takes that temporary's values only after the write has succeeded.
        if (!cachedUpdates_) {
            Linha temp;
            temp.valores = buffer_;
            temp.originais = l->valores;
            temp.estado = Linha::Modificada;
            gravaAlteracao(temp);
            l->valores = temp.valores;
            linhasMudaram();
        } else {
            // originais are captured only on the first real change of an unchanged row, so
            // repeated edits keep the values read from the database, and an Inserida row stays
            // Inserida.
            if (l->estado == Linha::Inalterada && buffer_ != l->valores) {
                l->originais = l->valores;
                l->estado = Linha::Modificada;
            }
            l->valores = buffer_;
            linhasMudaram();
        }
        manter = l;
    }
    buffer_.clear();
    modificado_ = false;
    posInsercao_ = -1;
    estado_ = TDataSetState::dsBrowse;
    // The view is rebuilt keeping the posted row as the current one, even if sorting or filtering
    // moved it.
    reconstroiVisao(manter);
    if (!visao_.empty()) bof_ = eof_ = false;
    if (!desabilitados_) emit EstadoMudou(estado_);
    // The row stayed where it was shown: only its values changed.
    if (linhaAtual() == manter && pos_ == linhaAntes && LinhasExibidas() == exibidasAntes)
        emiteLinha(&TConsulta::LinhaExibidaAlterada, pos_);
    else
        emiteDados();
    if (AfterPost) AfterPost(*this);
}

void TConsulta::Cancel() {
    // Cancelling outside edit or insert does nothing; a cancelled insert is reported as a removed
    // row, and a cancelled edit as a changed one, since the buffer is dropped.
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert) return;
    if (BeforeCancel) BeforeCancel(*this);
    const bool insercao = estado_ == TDataSetState::dsInsert;
    const int linha = LinhaExibidaAtual();
    if (insercao) emiteAntes(&TConsulta::LinhaExibidaRemovendo, linha);
    buffer_.clear();
    modificado_ = false;
    posInsercao_ = -1;
    estado_ = TDataSetState::dsBrowse;
    emiteLinha(insercao ? &TConsulta::LinhaExibidaRemovida : &TConsulta::LinhaExibidaAlterada, linha);
    if (!desabilitados_) emit EstadoMudou(estado_);
    if (AfterCancel) AfterCancel(*this);
}

void TConsulta::Delete() {
    verificaAtivo();
    // Delete during an insert only cancels it; an edit is cancelled first and then the current row
    // is deleted.
    if (estado_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (estado_ == TDataSetState::dsEdit) Cancel();
    if (visao_.empty()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeDelete) BeforeDelete(*this);
    aplicaCatalogo(false);
    Linha* l = linhaAtual();
    auto it = std::find_if(linhas_.begin(), linhas_.end(), [&](const auto& p) { return p.get() == l; });
    // A cached insert that was never written is dropped without any database delete; other cached
    // deletions wait in excluidas_ for ApplyUpdates or CancelUpdates.
    if (!cachedUpdates_) {
        if (l->estado != Linha::Inserida) gravaExclusao(*l);
    } else if (l->estado != Linha::Inserida) {
        excluidas_.push_back(*it);
    }
    const int pos = pos_;
    emiteAntes(&TConsulta::LinhaExibidaRemovendo, pos);
    linhas_.erase(it);
    linhasMudaram();
    // The cursor is asked back to the same view index after the row is gone, which then points at
    // the row that followed it, if any.
    pos_ = pos;
    reconstroiVisao(nullptr);
    posicionaEm(pos, false);
    bof_ = eof_ = visao_.empty();
    emiteLinha(&TConsulta::LinhaExibidaRemovida, pos);
    if (AfterDelete) AfterDelete(*this);
}


bool TConsulta::UpdatesPending() const {
    if (!excluidas_.empty()) return true;
    for (const auto& l : linhas_)
        if (l->estado != Linha::Inalterada) return true;
    // An open edit or insert also counts as pending, even before it is posted.
    return estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert;
}

void TConsulta::ApplyUpdates() {
    verificaAtivo();
    CheckBrowseMode();
    bool ha = !excluidas_.empty();
    for (const auto& l : linhas_)
        if (l->estado != Linha::Inalterada) ha = true;
    // With nothing pending, the method returns before the connection is checked.
    if (!ha) return;
    verificaConexao();
    // Work on copies so that a failure leaves the pending changes intact.
    std::vector<std::pair<Linha*, QVector<QVariant>>> resultado;
    EmTransacao(*conexao_, [&] {
        // Deletions are written first, then inserted and modified rows in linhas_ order, all in
        // one transaction; if it throws, the copied values never reach the rows.
        for (auto& l : excluidas_) gravaLinha(*l, true);
        for (auto& l : linhas_) {
            if (l->estado == Linha::Inalterada) continue;
            Linha copia = *l;
            gravaLinha(copia, false);
            resultado.push_back({l.get(), copia.valores});
        }
    });
    // The values come back as the write left them, and only then are all rows marked clean.
    for (auto& r : resultado) r.first->valores = r.second;
    linhasMudaram();
    CommitUpdates();
    emiteDados();
}

void TConsulta::CommitUpdates() {
    // Pending changes are forgotten without writing anything, keeping each row's current values.
    excluidas_.clear();
    for (auto& l : linhas_) {
        l->estado = Linha::Inalterada;
        l->originais.clear();
    }
}

void TConsulta::CancelUpdates() {
    if (!Active()) return;
    Cancel();
    // The current row is taken after Cancel, so the rebuilt view can keep the cursor on it if that
    // row survives.
    const Linha* atual = linhaAtual();
    std::vector<std::shared_ptr<Linha>> novas;
    for (auto& l : linhas_) {
        if (l->estado == Linha::Inserida) continue;
        if (l->estado == Linha::Modificada) {
            l->valores = l->originais;
            linhasMudaram();
            l->originais.clear();
            l->estado = Linha::Inalterada;
        }
        novas.push_back(l);
    }
    // Deleted rows come back at the end in deletion order: rows A, B, C with B deleted become A,
    // C, B.
    for (auto& l : excluidas_) novas.push_back(l);
    excluidas_.clear();
    linhas_ = std::move(novas);
    linhasMudaram();
    reconstroiVisao(atual);
    emiteDados();
}

void TConsulta::VerificaCaracteresDoBanco(bool comprimento) {
    // Only buffered text in edit or insert is checked.
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert) return;
    if (!conexao_) return;
    // The encoding is the session's: a lost one is opened again first.
    verificaConexao();
    const bool mysql = conexao_->EhMySQL();
    const QString codificacao = conexao_->CodificacaoBanco();
    // Outside MySQL, an empty session encoding means there is nothing to check against.
    if (codificacao.isEmpty() && !mysql) return;
    aplicaCatalogo(false);
    for (TCampo* c : campos_) {
        // Only what is written: computed and read-only fields stay here.
        if (c->somenteLeitura_ || (catalogo_ && !c->colunaAtualizavel_)) continue;
        const QVariant& v = buffer_[c->indice_];
        if (v.typeId() != QMetaType::QString) continue;
        const QString texto = v.toString();
        const TInfoColuna* col = catalogo_ ? catalogo_->Coluna(c->coluna_) : nullptr;
        // MariaDB: each text column has its own character set.
        const QString conjunto = mysql ? (col ? col->conjunto : QString()) : codificacao;
        // On MySQL, a column whose character set the catalog does not give is skipped.
        if (mysql && conjunto.isEmpty()) continue;
        const QString fora = mysql ? CaracteresForaDoConjuntoMySQL(texto, conjunto) : conexao_->ForaDoBanco(texto);
        if (!fora.isEmpty()) throw EDatabaseError(MensagemCaracteresForaDoBanco(c->DisplayLabel(), fora, conjunto));
        // The length check runs only when asked for and when the catalog gives a positive length:
        // a length of 10 against text measuring 12 in that set throws with both numbers.
        if (!comprimento || !col || col->comprimento <= 0) continue;
        const qsizetype tamanho = ComprimentoNoBanco(texto, conjunto);
        if (tamanho > col->comprimento)
            throw EDatabaseError(MensagemTextoLongoParaOBanco(c->DisplayLabel(), col->comprimento, tamanho, conjunto));
    }
}
