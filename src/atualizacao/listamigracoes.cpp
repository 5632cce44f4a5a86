/*
 * Builds the program's schema history from a compile-time manifest. Each manifest entry gives a
 * position and, optionally, a resource file name. carregaLista turns the entries into TSql items
 * in manifest order, reading each named file's lines from the Qt resource tree. Static asserts tie
 * the manifest's size to QuantidadeVersoesBanco and require numbering from zero without gaps, so
 * an item's index is its version. ListaMigracoesPrograma registers the resource bundle and loads
 * the list on its first call; later calls share that same object.
 */
#include "atualizacao/listamigracoes.h"

#include "plataforma/excecao.h"

#include <QFile>
#include <iterator>

namespace {

struct ItemManifesto {
    int posicao;
    const char* arquivo;
};

constexpr ItemManifesto kManifesto[] = {
#include "atualizacao/migracoes/manifesto.inc"
};

constexpr bool numeracaoContinua() {
    for (int i = 0; i < static_cast<int>(std::size(kManifesto)); ++i)
        if (kManifesto[i].posicao != i) return false;
    return true;
}

static_assert(std::size(kManifesto) == QuantidadeVersoesBanco,
              "the schema history must have exactly 1764 versions");
static_assert(numeracaoContinua(), "the schema history must be numbered 0, 1, 2, ... without gaps");

QStringList linhasDoRecurso(const QString& nome) {
    QFile f(QStringLiteral(":/migracoes/") + nome);
    if (!f.open(QIODevice::ReadOnly)) throw Exception("Script de atualização ausente: " + nome);
    QString texto = QString::fromUtf8(f.readAll());
    // Windows line ends are normalised and one trailing newline is dropped, so a file holding
    // "a\nb\n" gives two lines rather than a third empty one.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto.split(u'\n');
}

TAtualizacaoBanco carregaLista() {
    TAtualizacaoBanco lista;
    for (const auto& item : kManifesto) {
        TSql& sql = lista.ListaAtualizacoes.Add();
        // A null file name leaves the item with an empty SQL list, but the item is still added so
        // that positions stay equal to versions.
        if (item.arquivo) sql.SetSQL(linhasDoRecurso(QString::fromLatin1(item.arquivo)));
    }
    return lista;
}

}  // namespace

const TSql& TSqlS::SQLBanco(int indice) const {
    if (indice < 0 || indice >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(indice));
    return itens_[static_cast<size_t>(indice)];
}

TSql& TSqlS::SQLBanco(int indice) {
    if (indice < 0 || indice >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(indice));
    return itens_[static_cast<size_t>(indice)];
}

QStringList TAtualizacaoBanco::TotasAtualizacoes() const {
    QStringList todas;
    for (int i = 0; i < ListaAtualizacoes.Count(); ++i)
        todas << ListaAtualizacoes[i].SQL().join(u'\n');
    return todas;
}

static void iniciaRecursosMigracoes() { Q_INIT_RESOURCE(migracoes); }

const TAtualizacaoBanco& ListaMigracoesPrograma() {
    static const TAtualizacaoBanco lista = [] {
        // The function-local static runs this lambda once. The resource bundle must be registered
        // before carregaLista opens any ":/migracoes/" path.
        iniciaRecursosMigracoes();
        return carregaLista();
    }();
    return lista;
}
