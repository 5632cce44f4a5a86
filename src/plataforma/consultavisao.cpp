// The dataset: the client-side filter and sort settings and the glue of the
// bound controls (disabling them, the rows as a grid shows them).
#include "plataforma/consulta.h"

#include "plataforma/consultainterno.h"
#include "plataforma/filtroconsulta.h"

#include <QRegularExpression>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// Filter, index, controls
// ---------------------------------------------------------------------------

void TConsulta::SetFilter(const QString& f) {
    // Changing the text discards the compiled filter, so the next rebuild compiles it again. If
    // rebuilding with the new text throws, the old text is restored and the view rebuilt, so the
    // view again matches filtro_.
    if (f == filtro_) return;
    const QString antigo = filtro_;
    filtro_ = f;
    filtroCompilado_.reset();
    // While the dataset is inactive or filtering is off, the text is only stored for later use.
    if (Active() && filtrado_) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            filtro_ = antigo;
            filtroCompilado_.reset();
            reconstroiVisao();
            throw;
        }
        // After a rebuild the first shown row becomes current without a scroll notice; the full
        // data notice covers the move.
        posicionaEm(0, false);
        emiteDados();
    }
}

void TConsulta::SetFiltered(bool f) {
    if (f == filtrado_) return;
    filtrado_ = f;
    if (Active()) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            // Restores the previous flag (the opposite of f) and rebuilds the view to match it, so
            // rows and flag agree after the throw.
            filtrado_ = !f;
            reconstroiVisao();
            throw;
        }
        posicionaEm(0, false);
        emiteDados();
    }
}

void TConsulta::SetFilterOptions(int o) {
    if (o == opcoesFiltro_) return;
    // Options change how the text compiles, so the compiled filter is dropped. Unlike SetFilter, a
    // failing rebuild here is not rolled back.
    opcoesFiltro_ = o;
    filtroCompilado_.reset();
    if (Active() && filtrado_) {
        CheckBrowseMode();
        reconstroiVisao();
        posicionaEm(0, false);
        emiteDados();
    }
}

// Functions cannot be compared, so setting a handler always rebuilds the view when the dataset is
// active and filtered, even if it is the same handler.
void TConsulta::SetOnFilterRecord(std::function<bool(TConsulta&)> f) {
    OnFilterRecord = std::move(f);
    if (Active() && filtrado_) {
        CheckBrowseMode();
        reconstroiVisao();
        posicionaEm(0, false);
        emiteDados();
    }
}

// Sets the tolerant mode, which SetIndexFieldNames clears again. Neither setter moves to the first
// row after re-sorting, and this one has no rollback on failure.
void TConsulta::SetIndexFieldNamesTolerante(const QString& i) {
    indice_ = i;
    indiceTolerante_ = true;
    if (Active()) {
        CheckBrowseMode();
        reconstroiVisao();
        emiteDados();
    }
}

void TConsulta::UpdateRecord() {
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) emit AtualizandoRegistro();
}

// A trailing ASC or DESC is taken as the direction only when the part has more than one word. For
// example, "Nome DESC; Cidade" gives Nome descending with a direction and Cidade ascending without
// one, while a part that is just "DESC" is read as a field name.
QList<TCampoOrdem> TConsulta::SeparaOrdem(const QString& lista) {
    QList<TCampoOrdem> r;
    for (const QString& parte : separaNomes(lista)) {
        static const QRegularExpression brancos(QStringLiteral("\\s+"));
        QStringList palavras = parte.split(brancos, Qt::SkipEmptyParts);
        TCampoOrdem c;
        if (palavras.size() > 1) {
            const QString ultima = palavras.last();
            c.decrescente = ultima.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            c.comDirecao = c.decrescente || ultima.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0;
            if (c.comDirecao) palavras.removeLast();
        }
        c.nome = palavras.join(QLatin1Char(' '));
        r << c;
    }
    return r;
}

void TConsulta::SetIndexFieldNames(const QString& i) {
    const QString antigo = indice_;
    indiceTolerante_ = false;
    indice_ = i;
    if (Active()) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            indice_ = antigo;
            reconstroiVisao();
            throw;
        }
        emiteDados();
    }
}

void TConsulta::DisableControls() { ++desabilitados_; }

// Calling this more often than DisableControls does not drive the counter below zero. When the
// last level is released with data pending, the current state and a full data refresh are sent.
void TConsulta::EnableControls() {
    if (desabilitados_ > 0) --desabilitados_;
    if (desabilitados_ == 0 && dadosPendentes_) {
        dadosPendentes_ = false;
        emit EstadoMudou(estado_);
        emiteDados();
    }
}

// While inserting, the grid shows one extra row, the insert buffer at posInsercao_.
int TConsulta::LinhasExibidas() const {
    if (!Active()) return 0;
    return static_cast<int>(visao_.size()) + (estado_ == TDataSetState::dsInsert ? 1 : 0);
}

int TConsulta::LinhaExibidaAtual() const {
    if (!Active()) return -1;
    if (estado_ == TDataSetState::dsInsert) return posInsercao_;
    return pos_;
}

// Maps a grid row to a stored row. For example, with posInsercao_ 2, grid row 2 reads the insert
// buffer and grid row 3 reads visao_[2]. In edit mode the current row shows the buffer instead.
QVariant TConsulta::ValorExibido(int linha, int campo) const {
    if (!Active() || campo < 0 || campo >= static_cast<int>(campos_.size())) return QVariant();
    int l = linha;
    if (estado_ == TDataSetState::dsInsert) {
        if (linha == posInsercao_) return buffer_[campo];
        if (linha > posInsercao_) --l;
    } else if (estado_ == TDataSetState::dsEdit && linha == pos_) {
        return buffer_[campo];
    }
    if (l < 0 || l >= static_cast<int>(visao_.size())) return QVariant();
    return visao_[static_cast<size_t>(l)]->valores[campo];
}
