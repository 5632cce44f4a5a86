// The dataset: the current row, the moves over the shown rows, Locate and
// Lookup, and the signals that tell bound controls about them.
#include "plataforma/consulta.h"

#include "plataforma/codificacaobanco.h"
#include "plataforma/consultainterno.h"
#include "plataforma/excecao.h"
#include "plataforma/linhasconsulta.h"

#include <algorithm>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// Current row, view, navigation
// ---------------------------------------------------------------------------

TConsulta::Linha* TConsulta::linhaAtual() const {
    // The view holds pointers to the shown rows in order; pos_ is -1 when there is none. Any index
    // outside the view gives null rather than reading past the end.
    if (pos_ < 0 || pos_ >= static_cast<int>(visao_.size())) return nullptr;
    return visao_[static_cast<size_t>(pos_)];
}

// The value comes from the first source that applies: the row being evaluated (avaliando_), then
// the edit buffer while editing or inserting, then the current row. With no row it returns the
// shared static null, so the returned reference stays valid.
const QVariant& TConsulta::valorCampo(int indice) const {
    if (avaliando_) return avaliando_->valores[indice];
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return buffer_[indice];
    Linha* l = linhaAtual();
    return l ? l->valores[indice] : nulo();
}

// The checks run in this order: field bound to a column, dataset in edit or insert, field
// writable. Only after all three pass is the normalised value written into buffer_; the stored row
// is left untouched. While controls are disabled the change signal is dropped without setting
// dadosPendentes_.
void TConsulta::defineValorCampo(TCampo& c, const QVariant& v) {
    if (c.indice_ < 0) erroCampoNaoEncontrado(c.nome_);
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (c.somenteLeitura_) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(c.DisplayLabel()));
    buffer_[c.indice_] = c.Normaliza(v);
    modificado_ = true;
    if (!desabilitados_) emit CampoAlterado(&c);
}


// While controls are disabled the notice only sets dadosPendentes_. EnableControls then sends one
// full data refresh in its place, and the AfterScroll handler is not run for the deferred move.
void TConsulta::emiteRolagem() {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit LinhaAtualMudou();
    if (AfterScroll) AfterScroll(*this);
}

void TConsulta::emiteDados() {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit DadosAtualizados();
    emit LinhaAtualMudou();
}

// sinal points to a dataset signal that takes a row number. It is followed by a row-change notice,
// or deferred as a whole like the other emitters.
void TConsulta::emiteLinha(void (TConsulta::*sinal)(int), int linha) {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit (this->*sinal)(linha);
    emit LinhaAtualMudou();
}

// A notice sent before a change is dropped while controls are disabled and does not set
// dadosPendentes_.
void TConsulta::emiteAntes(void (TConsulta::*sinal)(int), int linha) {
    if (!desabilitados_) emit (this->*sinal)(linha);
}

// Setting the same state again does nothing. A state change made while controls are disabled is
// not recorded as pending; EnableControls re-emits the current state only when data is pending.
void TConsulta::mudaEstado(TDataSetState e) {
    if (estado_ == e) return;
    estado_ = e;
    if (!desabilitados_) emit EstadoMudou(e);
}

// The position is clamped into the view. For example, with 5 rows a pos of 7 gives 4 and a pos of
// -3 gives 0; an empty view gives -1. A scroll notice is sent only when asked for and when the row
// actually changed.
void TConsulta::posicionaEm(int pos, bool emitir) {
    const int antes = pos_;
    pos_ = visao_.empty() ? -1 : std::clamp(pos, 0, static_cast<int>(visao_.size()) - 1);
    if (emitir && pos_ != antes) emiteRolagem();
}

// Counts the shown rows (after filtering), and 0 while the dataset is inactive.
int TConsulta::RecordCount() const { return Active() ? static_cast<int>(visao_.size()) : 0; }
// RecNo is 1-based, and 0 when there is no current row.
int TConsulta::RecNo() const { return pos_ < 0 ? 0 : pos_ + 1; }

// The clamping in posicionaEm puts an out-of-range n on the first or last row. Both flags are true
// only for an empty view.
void TConsulta::SetRecNo(int n) {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(n - 1);
    bof_ = eof_ = visao_.empty();
}

void TConsulta::First() {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(0);
    // bof is set even when the dataset was already on the first row.
    bof_ = true;
    eof_ = visao_.empty();
}

void TConsulta::Last() {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(static_cast<int>(visao_.size()) - 1);
    eof_ = true;
    bof_ = visao_.empty();
}

void TConsulta::Next() {
    verificaAtivo();
    CheckBrowseMode();
    // At the last row the position stays where it is and only eof is set; bof keeps its value.
    if (pos_ + 1 < static_cast<int>(visao_.size())) {
        posicionaEm(pos_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void TConsulta::Prior() {
    verificaAtivo();
    CheckBrowseMode();
    if (pos_ > 0) {
        posicionaEm(pos_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void TConsulta::MoveBy(int n) {
    verificaAtivo();
    CheckBrowseMode();
    // The flags come from the unclamped target. For example, with 3 rows at position 1, MoveBy(5)
    // targets 6: the row becomes 2, eof is true and bof is false.
    const int alvo = pos_ + n;
    posicionaEm(alvo);
    bof_ = alvo < 0 || visao_.empty();
    eof_ = alvo >= static_cast<int>(visao_.size()) || visao_.empty();
}

bool TConsulta::Locate(const QString& campos, const QList<Variant>& valores, int opcoes) {
    verificaAtivo();
    CheckBrowseMode();
    // Names are split on ';' or ',', and each name needs one value in the same order; an unknown
    // name throws from FieldByName.
    const QStringList nomes = separaNomes(campos);
    if (nomes.size() != valores.size())
        throw EDatabaseError(QStringLiteral("Locate: número de campos e de valores diferente"));
    std::vector<TCampo*> cs;
    std::vector<QVariant> alvos;
    for (int i = 0; i < nomes.size(); ++i) {
        TCampo& c = FieldByName(nomes[i]);
        cs.push_back(&c);
        QVariant v;
        // An empty or null value stays an invalid QVariant, which below matches only null cells.
        if (!valores[i].VazioOuNulo()) {
            try {
                v = ehTexto(c.tipo_) ? QVariant(valores[i].ParaTexto()) : c.Normaliza(valores[i].ParaQVariant());
            } catch (const Exception&) {
                return false;  // a value that the field cannot hold matches nothing
            }
        }
        alvos.push_back(v);
    }
    // opcoes is a bit set: loCaseInsensitive and loPartialKey may be combined.
    const bool ic = opcoes & loCaseInsensitive;
    const TDobraCaixa dobra = ic ? dobraDaSessao() : TDobraCaixa();
    const bool parcial = opcoes & loPartialKey;
    for (size_t r = 0; r < visao_.size(); ++r) {
        const Linha* l = visao_[r];
        bool ok = true;
        for (size_t k = 0; k < cs.size() && ok; ++k) {
            const QVariant& v = l->valores[cs[k]->indice_];
            if (ehNulo(alvos[k]) || ehNulo(v)) {
                ok = ehNulo(alvos[k]) && ehNulo(v);
            } else if (ehTexto(cs[k]->tipo_)) {
                // letter case ignored by the session's rule
                const QString s = ic ? dobra.Texto(v.toString()) : v.toString();
                const QString a = ic ? dobra.Texto(alvos[k].toString()) : alvos[k].toString();
                // A partial key is a prefix match; for example "Ana" finds "Ana Maria".
                ok = parcial ? s.startsWith(a) : s == a;
            } else {
                // Non-text fields are compared by field type with letter case counted, so
                // loPartialKey has no effect on them.
                ok = ComparaValoresCampo(cs[k]->tipo_, v, alvos[k], false) == 0;
            }
        }
        if (ok) {
            // Rows are scanned in view order, so the first match becomes current and a scroll
            // notice goes out. When nothing matches, the position and the flags stay as they were.
            posicionaEm(static_cast<int>(r));
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Uses Locate to find the row and read the result field, then puts the current row back without a
// scroll notice. Bound controls therefore see no move, and the result is Null when no row matches.
Variant TConsulta::Lookup(const QString& camposChave, const QList<Variant>& valores, const QString& campoResultado) {
    const int pos = pos_;
    // Records whether controls were already disabled on entry, before DisableControls adds its own
    // level.
    const bool desab = desabilitados_ > 0;
    DisableControls();
    Variant r = Variant::Null();
    try {
        if (Locate(camposChave, valores)) r = FieldByName(campoResultado).AsVariant();
    } catch (...) {
        // On any failure the position is restored and the disabling undone before the exception is
        // rethrown.
        posicionaEm(pos, false);
        EnableControls();
        throw;
    }
    posicionaEm(pos, false);
    // If controls were enabled on entry, the pending mark that Locate's move set is dropped, since
    // the row is back where it was. If an outer caller had them disabled, the mark is kept for
    // that caller's EnableControls.
    dadosPendentes_ = desab ? dadosPendentes_ : false;
    EnableControls();
    return r;
}
