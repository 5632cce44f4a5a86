/*
 * Compares stored field values by type and builds the dataset's view. reconstroiVisao first
 * filters the rows, then sorts a permutation of them with stable_sort, then puts the cursor back.
 * The compiled filter is kept in filtroCompilado_ and reused while set. A plain substring search
 * instead scans per-row texts cached in cacheBusca_ and keyed by the row generation. Text sort
 * keys come from the shared collator and are computed once per row before sorting.
 */
#include "plataforma/linhasconsulta.h"

#include "plataforma/codificacaobanco.h"
#include "plataforma/consultainterno.h"
#include "plataforma/filtroconsulta.h"
#include "plataforma/textoexibicao.h"

#include <algorithm>
#include <utility>

using namespace ConsultaInterno;

// Compares two stored values of one field type: <0, 0, >0 (null first).
int ComparaValoresCampo(TTipoCampo tipo, const QVariant& a, const QVariant& b, bool ignoraCaixa) {
    const bool na = ehNulo(a), nb = ehNulo(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (ehTexto(tipo)) {
        const QString sa = a.toString(), sb = b.toString();
        int c = sa.compare(sb, Qt::CaseInsensitive);
        // For example, "a" and "A" tie without regard to case, so they give 0 when ignoraCaixa is
        // true. Otherwise the case-sensitive compare orders them.
        if (c == 0 && !ignoraCaixa) c = sa.compare(sb, Qt::CaseSensitive);
        return c;
    }
    switch (tipo) {
        case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: case TTipoCampo::ftLargeint: {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency: {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case TTipoCampo::ftBoolean: return int(a.toBool()) - int(b.toBool());
        case TTipoCampo::ftDate: case TTipoCampo::ftTime: case TTipoCampo::ftDateTime: {
            // QVariant::compare gives Unordered for values it cannot order. That result and
            // Equivalent both map to 0.
            const QPartialOrdering o = QVariant::compare(a, b);
            return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
        }
        case TTipoCampo::ftBlob: {
            const QByteArray x = a.toByteArray(), y = b.toByteArray();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default: return a.toString().compare(b.toString());
    }
}

// Built once on first call and shared by every sort. It is case-sensitive, so texts differing only
// in case do not collate as equal.
const QCollator& ColadorOrdenacao() {
    static const QCollator colador = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return colador;
}

// ---------------------------------------------------------------------------
// The view: filtered and sorted rows
// ---------------------------------------------------------------------------

TDobraCaixa TConsulta::dobraDaSessao() const {
    // Case folding follows the open connection. With no connection, or a closed one, a default
    // TDobraCaixa is used.
    TConexao* c = conexao_.data();
    return c && c->Connected() ? c->DobraCaixa() : TDobraCaixa();
}

bool TConsulta::passaFiltro(Linha* l) {
    // avaliando_ marks the row under test during both checks. The guard's destructor clears it on
    // every exit, including an exception from OnFilterRecord.
    avaliando_ = l;
    struct Restaura {
        TConsulta* d;
        ~Restaura() { d->avaliando_ = nullptr; }
    } restaura{this};
    if (filtroCompilado_ && !filtroCompilado_->Avalia(l->valores)) return false;
    if (OnFilterRecord && !OnFilterRecord(*this)) return false;
    return true;
}

void TConsulta::reconstroiVisao(const Linha* manter) {
    const Linha* atual = manter ? manter : linhaAtual();
    const int posAntiga = pos_;
    std::vector<Linha*> nova;
    nova.reserve(linhas_.size());
    // With filtering off, or with neither non-blank filter text nor a handler, every row passes in
    // linhas_ order.
    const bool filtrar = filtrado_ && (!filtro_.trimmed().isEmpty() || OnFilterRecord);
    // The filter is compiled lazily from the current fields' names, types and display values, then
    // stays cached for later rebuilds.
    if (filtrar && !filtro_.trimmed().isEmpty() && !filtroCompilado_) {
        QVector<TColunaFiltro> colunas;
        colunas.reserve(static_cast<int>(campos_.size()));
        for (const TCampo* c : campos_) colunas.append({c->FieldName(), c->DataType(), c->DisplayValues()});
        filtroCompilado_ = std::make_shared<TFiltroConsulta>(filtro_, colunas, opcoesFiltro_ & foCaseInsensitive,
                                                             dobraDaSessao());
    }
    int campoBusca = -1;
    QString textoBusca;
    Qt::CaseSensitivity caixaBusca = Qt::CaseSensitive;
    // This path never calls passaFiltro, so it is taken only without OnFilterRecord. BuscaSimples
    // fills the field, the needle and the case mode.
    if (filtrar && !OnFilterRecord && filtroCompilado_ &&
        filtroCompilado_->BuscaSimples(campoBusca, textoBusca, caixaBusca)) {
        // The live filter's plain search runs at every keystroke over the
        // whole list: the column's texts are kept side by side (folded once
        // when case is ignored) until the rows change.
        const bool dobrar = caixaBusca == Qt::CaseInsensitive;
        const TDobraCaixa& dobra = filtroCompilado_->Dobra();
        TCacheBusca& cb = cacheBusca_;
        // Any change of column, case mode, ASCII-only folding, row generation or row count
        // rebuilds the cache for every row.
        if (cb.campo != campoBusca || cb.dobrado != dobrar || cb.soAscii != dobra.soAscii ||
            cb.geracao != geracaoLinhas_ || cb.textos.size() != linhas_.size()) {
            cb.campo = campoBusca;
            cb.dobrado = dobrar;
            cb.soAscii = dobra.soAscii;
            cb.geracao = geracaoLinhas_;
            cb.textos.assign(linhas_.size(), QString());
            cb.ehTexto.assign(linhas_.size(), 0);
            // The texts the grid shows (display values, money, dates).
            const TFormatoExibicao formato = campos_[static_cast<size_t>(campoBusca)]->FormatoExibicao();
            for (size_t k = 0; k < linhas_.size(); ++k) {
                const QVariant& v = linhas_[k]->valores[campoBusca];
                // A null leaves ehTexto at 0, so that row falls back to the full filter below.
                if (ehNulo(v)) continue;
                // A stored QString is used in place. Other types are formatted as the grid shows
                // them, so the search matches displayed text.
                if (v.typeId() == QMetaType::QString) {
                    const QString& t = *static_cast<const QString*>(v.constData());
                    cb.textos[k] = dobrar ? dobra.Texto(t) : t;
                } else {
                    const QString t = TextoExibicao(formato, v);
                    cb.textos[k] = dobrar ? dobra.Texto(t) : t;
                }
                cb.ehTexto[k] = 1;
            }
        }
        const QString& agulha = textoBusca;  // folded already when case is ignored
        for (size_t k = 0; k < linhas_.size(); ++k) {
            // The compare is case-sensitive because both the cached text and the needle are
            // already folded when case is ignored.
            const bool passa = cb.ehTexto[k] ? cb.textos[k].contains(agulha, Qt::CaseSensitive)
                                             : filtroCompilado_->Avalia(linhas_[k]->valores);
            if (passa) nova.push_back(linhas_[k].get());
        }
    } else {
        for (auto& l : linhas_)
            if (!filtrar || passaFiltro(l.get())) nova.push_back(l.get());
    }
    if (!indice_.trimmed().isEmpty()) {
        struct Chave {
            int campo;
            TTipoCampo tipo;
            bool desc;
            // Per row of `nova`: texts sort by their collation key; other
            // types compare their stored values.
            std::vector<QCollatorSortKey> textos;
            std::vector<char> nulos;
            std::vector<const QVariant*> valores;
        };
        std::vector<Chave> chs;
        QStringList mantidas;  // parts kept by a tolerant list
        const QStringList partes = separaNomes(indice_);
        const QList<TCampoOrdem> campos = SeparaOrdem(indice_);  // one per part
        for (qsizetype i = 0; i < campos.size(); ++i) {
            TCampo* achado = FindField(campos[i].nome);
            if (!achado) {
                if (indiceTolerante_) continue;
                erroCampoNaoEncontrado(campos[i].nome);
            }
            const TCampo* chave = achado;
            // A field with ordenaPor_ sorts by that other field's values when it exists and has a
            // column index. The direction still comes from this part.
            if (!achado->ordenaPor_.isEmpty())
                if (const TCampo* outro = FindField(achado->ordenaPor_); outro && outro->indice_ >= 0) chave = outro;
            chs.push_back({chave->indice_, chave->tipo_, campos[i].decrescente, {}, {}, {}});
            mantidas << partes[i];
        }
        // A tolerant index rewrites indice_ without the dropped parts. For example, "a,x,b" with
        // unknown x becomes "a,b".
        if (indiceTolerante_ && mantidas.size() != partes.size()) indice_ = mantidas.join(QLatin1Char(','));
        const QCollator& colador = ColadorOrdenacao();
        for (Chave& k : chs) {
            // Text keys keep one collation key and one null flag per row of nova. Other types keep
            // pointers to the stored values, compared by ComparaValoresCampo.
            if (ehTexto(k.tipo)) {
                k.textos.reserve(nova.size());
                k.nulos.reserve(nova.size());
                for (const Linha* l : nova) {
                    const QVariant& v = std::as_const(l->valores)[k.campo];
                    k.nulos.push_back(ehNulo(v));
                    k.textos.push_back(colador.sortKey(v.toString()));
                }
            } else {
                k.valores.reserve(nova.size());
                for (const Linha* l : nova) k.valores.push_back(&std::as_const(l->valores)[k.campo]);
            }
        }
        // Sorting indices lets every key vector be addressed by the row's position in nova. The
        // stable sort keeps filter order for ties.
        std::vector<int> ordem(nova.size());
        for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = static_cast<int>(i);
        std::stable_sort(ordem.begin(), ordem.end(), [&chs](int a, int b) {
            const size_t ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
            for (const Chave& k : chs) {
                int c;
                if (!k.textos.empty()) {
                    const bool na = k.nulos[ia], nb = k.nulos[ib];
                    c = (na || nb) ? (na == nb ? 0 : (na ? -1 : 1)) : k.textos[ia].compare(k.textos[ib]);
                } else {
                    c = ComparaValoresCampo(k.tipo, *k.valores[ia], *k.valores[ib], false);
                }
                // The first nonzero key decides, and a descending key flips only its own result.
                // All keys equal returns false.
                if (c != 0) return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<Linha*> ordenada;
        ordenada.reserve(nova.size());
        for (int i : ordem) ordenada.push_back(nova[static_cast<size_t>(i)]);
        nova = std::move(ordenada);
    }
    visao_ = std::move(nova);
    auto it = std::find(visao_.begin(), visao_.end(), atual);
    // The kept row keeps the cursor if it survived the filter. Otherwise the old position is
    // clamped: position 7 in a 5-row view becomes 4, and an empty view gives -1.
    if (atual && it != visao_.end()) pos_ = static_cast<int>(it - visao_.begin());
    else pos_ = visao_.empty() ? -1 : std::clamp(posAntiga, 0, static_cast<int>(visao_.size()) - 1);
    bof_ = eof_ = visao_.empty();
}
