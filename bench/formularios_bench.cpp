// Forms on a table of 100,000 cities:
// - opening the city list form, from the start of its query to the first
//   paint of its grid, against raw libpq reading the same rows into plain
//   structs;
// - a title-click sort of the name column, against std::sort of the same
//   rows over sort keys of the same collator (keys made in both);
// - a keystroke in the search form's live filter, from the key to the
//   repaint of the grid, against a plain loop over the same names with the
//   same case folding;
// - one page of the paging component (count and page), against raw libpq
//   running the same two statements.
// Prints the times and the ratios (goal: 2 or less); never fails on a slow
// result.
//
//   formularios_bench [repeticoes]   (default 5; PAVIK_PG_* select the server)
#include "bancomesas.h"
#include "componentes/dbgridc.h"
#include "componentes/modeloconsulta.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidade/dbDMCidade.h"
#include "modulos/cidade/uListaCidade.h"
#include "modulos/cidade/uPesquisaCidade.h"
#include "componentes/paginacao.h"
#include "plataforma/linhasconsulta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace bancomesas;

namespace {

// Every correctness check below compares against this count: LeBruto's return value, the list
// grid's row count and the paging totals. With 25 rows per page it also gives Cidades / 25 = 4000
// pages, the range the page numbers are drawn from.
constexpr int Cidades = 100000;

// One row of the raw libpq baseline. LeBruto fills it by column position 0..5 in this field order,
// so SelectCidade must return codcidade, nomecidade, uf, codigomunicipio, exterior and regiao in
// that order.
struct CidadePlana {
    int codcidade = 0;
    std::string nomecidade, uf;
    int codigomunicipio = 0;
    bool exterior = false;
    std::string regiao;
};

// The base schema after the program's schema history (db/base_migrada.sql,
// whose \ir lines name the files to run).
bool CriaBancoCidades(const QString& nome) {
    // The DROP's result is ignored, since there may be nothing to drop. Only a failed CREATE stops
    // the build before any schema is loaded.
    PGconn* adm = Conecta(QStringLiteral("postgres"));
    if (!adm) return false;
    Executa(adm, "DROP DATABASE IF EXISTS " + nome.toUtf8() + " WITH (FORCE)");
    const bool criou = Executa(adm, "CREATE DATABASE " + nome.toUtf8());
    PQfinish(adm);
    if (!criou) return false;
    PGconn* c = Conecta(nome);
    if (!c) return false;
    // A \ir line runs the named file from db/. Any other non-blank line not starting with "--" is
    // sent as SQL by itself, so a statement there must fit on one line. Once ok is false, the &&
    // skips every later file and line, but the loop still walks to the end.
    QFile migrada(PastaFonte() + "/db/base_migrada.sql");
    if (!migrada.open(QIODevice::ReadOnly)) return false;
    bool ok = true;
    for (const QByteArray& linha : migrada.readAll().split('\n')) {
        if (linha.startsWith("\\ir ")) {
            QFile f(PastaFonte() + "/db/" + QString::fromUtf8(linha.mid(4).trimmed()));
            ok = ok && f.open(QIODevice::ReadOnly) && Executa(c, f.readAll());
        } else if (!linha.trimmed().isEmpty() && !linha.startsWith("--")) {
            ok = ok && Executa(c, linha);
        }
    }
    const QByteArray n = QByteArray::number(Cidades);
    // PostgreSQL arrays are 1-based, hence 1 + g % k. For g = 1: prefix 'Zé', uf 'SP',
    // codigomunicipio 1000001, exterior false (1 % 50 ≠ 0), regiao 'Sudeste'. The accented and
    // lowercase prefixes ('Água', 'campo', 'árvore') exercise the collator in the sort test and
    // the case folding in the filter test.
    ok = ok && Executa(c,
                       "INSERT INTO funcionario (nome, usuario, senha) VALUES ('BENCH', 'bench', 'bench');\n"
                       "INSERT INTO cidade (nomecidade, uf, codigomunicipio, exterior, regiao)"
                       " SELECT (ARRAY['Água','Zé','São','Ébano','Ilha','Óleo','campo','Vila','árvore','Bom'])[1 + g % 10]"
                       " || ' ' || substr(md5(g::text), 1, 12),"
                       " (ARRAY['PR','SP','RJ','GO','PE','PA','RS','SC'])[1 + g % 8], 1000000 + g, g % 50 = 0,"
                       " (ARRAY['Sul','Sudeste','Norte','Nordeste','Centro-Oeste'])[1 + g % 5]"
                       " FROM generate_series(1, " + n + ") g;") &&
         Executa(c, "VACUUM ANALYZE cidade");
    // VACUUM ANALYZE has already run, so planner statistics and visibility marks are set before
    // any timing starts.
    PQfinish(c);
    return ok;
}

// Returns the number of rows read, or -1 when the query fails; main exits with 1 unless the result
// equals Cidades. Text fields are copied with PQgetlength's length. exterior tests only the first
// character of the boolean's text form ('t' or 'f').
int LeBruto(PGconn* c, std::vector<CidadePlana>& saida) {
    PGresult* r = PQexec(c, SelectCidade);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s", PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    const int n = PQntuples(r);
    // clear then resize default-constructs every element, so no field from an earlier read
    // survives.
    saida.clear();
    saida.resize(static_cast<size_t>(n));
    for (int l = 0; l < n; ++l) {
        CidadePlana& m = saida[static_cast<size_t>(l)];
        m.codcidade = std::atoi(PQgetvalue(r, l, 0));
        m.nomecidade.assign(PQgetvalue(r, l, 1), static_cast<size_t>(PQgetlength(r, l, 1)));
        m.uf.assign(PQgetvalue(r, l, 2), static_cast<size_t>(PQgetlength(r, l, 2)));
        m.codigomunicipio = std::atoi(PQgetvalue(r, l, 3));
        m.exterior = PQgetvalue(r, l, 4)[0] == 't';
        m.regiao.assign(PQgetvalue(r, l, 5), static_cast<size_t>(PQgetlength(r, l, 5)));
    }
    PQclear(r);
    return n;
}

// Waits for the first paint of a widget.
class PrimeiraPintura : public QObject {
public:
    // Set on any Paint event reaching the filtered viewport and never reset, so each measurement
    // installs a fresh instance. eventFilter returns false, so the paint itself still happens.
    bool pintou = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) pintou = true;
        return false;
    }
};

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 1. Each timing loop runs repeticoes + 1 rounds and drops round 0, so each sample
    // vector holds repeticoes values. Quantil(…, 0.5) then takes index floor(0.5 × n); with 5
    // samples that is index 2, the true middle.
    const int repeticoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString banco = QStringLiteral("bench_formularios_%1").arg(QCoreApplication::applicationPid());
    std::printf("Preparando %d cidades...\n", Cidades);
    if (!CriaBancoCidades(banco)) return 1;

    DM1 = new TDM1(&app);
    DMConexao = new TDMConexao(&app);
    TConexao* con = DMConexao->DBPostgres;
    con->SetServer(QString::fromUtf8(Variavel("PAVIK_PG_HOST", "127.0.0.1")));
    con->SetPort(Variavel("PAVIK_PG_PORTA", "5432").toInt());
    con->SetUsername(QString::fromUtf8(Variavel("PAVIK_PG_USUARIO", "postgres")));
    con->SetPassword(QString::fromUtf8(Variavel("PAVIK_PG_SENHA", "")));
    con->SetDatabase(banco);
    con->Connect();
    DMConexao->QFuncionarioLogado->ParamByName("usuario").SetAsString("bench");
    DMConexao->QFuncionarioLogado->ParamByName("senha").SetAsString("bench");
    DMConexao->QFuncionarioLogado->Open();
    cFuncoesModuloCidade::CriarDM();

    // A connection of its own, so the libpq baselines never share the ORM's connection or its
    // state.
    PGconn* bruto = Conecta(banco);
    if (!bruto) return 1;

    // ---- opening the list ----
    std::vector<double> tBruto, tLista, tDataset;
    std::vector<CidadePlana> planas;
    for (int i = 0; i < repeticoes + 1; ++i) {  // the first run of each warms up
        QElapsedTimer t;
        t.start();
        if (LeBruto(bruto, planas) != Cidades) return 1;
        if (i > 0) tBruto.push_back(ms(t));

        // The dataset is closed before timing its bare Open, then closed again, so the form's own
        // open below also starts from a closed dataset and the two times are comparable.
        DMCidade->QListaCidade->Close();
        t.start();
        DMCidade->QListaCidade->Open();
        if (i > 0) tDataset.push_back(ms(t));
        DMCidade->QListaCidade->Close();
        auto* form = new TFListaCidade;
        PrimeiraPintura pintura;
        form->DGLista->viewport()->installEventFilter(&pintura);
        t.start();
        form->show();
        while (!pintura.pintou) app.processEvents(QEventLoop::AllEvents, 5);
        if (i > 0) tLista.push_back(ms(t));
        // Guards against timing a form that showed an incomplete list.
        if (form->DGLista->Modelo()->rowCount() != Cidades) {
            std::fprintf(stderr, "a lista abriu com %d linhas\n", form->DGLista->Modelo()->rowCount());
            return 1;
        }
        // Removed while the stack-held filter is still alive, before the form is destroyed.
        form->DGLista->viewport()->removeEventFilter(&pintura);
        form->close();
        delete form;
    }
    const double mBruto = Quantil(tBruto, 0.5), mLista = Quantil(tLista, 0.5);
    std::printf("\nabrir a lista (consulta até a primeira pintura), mediana de %d:\n", repeticoes);
    std::printf("  libpq em structs ........ %8.1f ms\n", mBruto);
    std::printf("  formulário da lista ..... %8.1f ms\n", mLista);
    std::printf("  (só a consulta do dataset %7.1f ms)\n", Quantil(tDataset, 0.5));
    std::printf("  razão lista / libpq ..... %8.2f  (meta <= 2)\n", mLista / mBruto);

    // ---- title-click sort of the name column ----
    auto* form = new TFListaCidade;
    form->show();
    app.processEvents();
    TDBGridC* grade = form->DGLista;
    // The grid column bound to nomecidade is what OrdenaColuna receives.
    const int coluna = grade->Columns()->IndiceDoCampo("nomecidade");
    const QCollator& colador = ColadorOrdenacao();
    std::vector<double> tStd, tTitulo;
    std::vector<int> ordem;
    // Sort keys are rebuilt in every round, so the baseline pays for key creation as the header
    // says the grid does. Direction alternates: even i ascending, odd i descending. With 5
    // repetitions the recorded rounds 1..5 run desc, asc, desc, asc, desc.
    for (int i = 0; i < repeticoes + 1; ++i) {
        QElapsedTimer t;
        t.start();
        std::vector<QCollatorSortKey> chaves;
        chaves.reserve(planas.size());
        for (const CidadePlana& c : planas) chaves.push_back(colador.sortKey(QString::fromStdString(c.nomecidade)));
        ordem.resize(planas.size());
        for (size_t k = 0; k < ordem.size(); ++k) ordem[k] = static_cast<int>(k);
        const bool desc = i % 2 == 1;
        std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
            const int r = chaves[static_cast<size_t>(a)].compare(chaves[static_cast<size_t>(b)]);
            return desc ? r > 0 : r < 0;
        });
        if (i > 0) tStd.push_back(ms(t));

        t.start();
        grade->OrdenaColuna(coluna);
        if (i > 0) tTitulo.push_back(ms(t));
    }
    // Read after the last click, this is the dataset ordering the final click left behind.
    const QString primeiro = DMCidade->QListaCidade->IndexFieldNames();
    const double mStd = Quantil(tStd, 0.5), mTitulo = Quantil(tTitulo, 0.5);
    std::printf("\nordenar pelo título \"Cidade\" (%s por último), mediana de %d:\n", qPrintable(primeiro), repeticoes);
    std::printf("  std::sort com chaves .... %8.1f ms\n", mStd);
    std::printf("  clique no título ........ %8.1f ms\n", mTitulo);
    std::printf("  razão título / std::sort  %8.2f  (meta <= 2)\n", mTitulo / mStd);
    form->close();
    delete form;

    // ---- live filter keystroke in the search form ----
    {
        auto* pesquisa = new TFPesquisaCidade;
        pesquisa->show();
        app.processEvents();
        // The search grid is sorted by name before any filter is timed.
        pesquisa->DGLista->Ordenar("nomecidade");
        QStringList nomes;
        nomes.reserve(static_cast<int>(planas.size()));
        for (const CidadePlana& c : planas) nomes << QString::fromStdString(c.nomecidade);
        // Cycled by i % 4, so two consecutive rounds never set the same text. Each setText is
        // therefore a real change that should trigger the filter and a repaint. The baseline's
        // Qt::CaseInsensitive match lets "água 1" match names starting with 'Água'.
        const QStringList textos{"água 1", "são a", "zé 0", "vila f"};
        std::vector<double> tLaco, tFiltro;
        int achados = 0;
        for (int i = 0; i < repeticoes + 1; ++i) {
            const QString texto = textos[i % textos.size()];
            QElapsedTimer t;
            t.start();
            int n = 0;
            for (const QString& nome : nomes) n += nome.contains(texto, Qt::CaseInsensitive) ? 1 : 0;
            if (i > 0) tLaco.push_back(ms(t));
            PrimeiraPintura pintura;
            pesquisa->DGLista->viewport()->installEventFilter(&pintura);
            // Timing runs from just before setText to the grid viewport's next Paint event.
            t.start();
            pesquisa->edtPesquisaSimples->setText(texto);
            while (!pintura.pintou) app.processEvents(QEventLoop::AllEvents, 5);
            if (i > 0) tFiltro.push_back(ms(t));
            pesquisa->DGLista->viewport()->removeEventFilter(&pintura);
            // The filtered grid must show exactly as many rows as the plain loop counted;
            // otherwise the run ends with 1.
            if (pesquisa->DGLista->Modelo()->rowCount() != n) {
                std::fprintf(stderr, "filtro: %d linhas, laço: %d\n", pesquisa->DGLista->Modelo()->rowCount(), n);
                return 1;
            }
            achados = n;
        }
        const double mLaco = Quantil(tLaco, 0.5), mFiltro = Quantil(tFiltro, 0.5);
        std::printf("\ntecla no filtro da pesquisa (filtro até a pintura; %d linhas no último), mediana de %d:\n",
                    achados, repeticoes);
        std::printf("  laço com mesma caixa .... %8.1f ms\n", mLaco);
        std::printf("  filtro da pesquisa ...... %8.1f ms\n", mFiltro);
        std::printf("  razão filtro / laço ..... %8.2f  (meta <= 2)\n", mFiltro / mLaco);
        pesquisa->close();
        delete pesquisa;
    }

    // ---- one page of the paging component ----
    {
        // Both the component and the raw side order by codcidade with 25 rows per page. The
        // AbrirLista before the loop is an untimed warm-up.
        TConsulta pagina(con);
        pagina.SetSQL(QString::fromLatin1(SelectCidade));
        TPaginacao paginacao;
        paginacao.SetQuery(&pagina);
        paginacao.ItensPorPaginaDefault = 25;
        paginacao.OrdenacaoPadrao = QStringLiteral("codcidade");
        paginacao.AbrirLista();
        std::vector<double> tPg, tComp;
        for (int i = 0; i < repeticoes + 1; ++i) {
            // Pages spread over the 4000: i = 0 → 1, 1 → 998, 2 → 1995, 3 → 2992, 4 → 3989, 5 →
            // 986. Page 998 gives OFFSET 24925.
            const int p = 1 + (i * 997) % (Cidades / 25);
            const QByteArray offset = QByteArray::number((p - 1) * 25);
            QElapsedTimer t;
            t.start();
            // The raw side sends the same two statements, a count over the wrapped SELECT, then
            // ORDER BY with LIMIT and OFFSET. Copying the page into structs is inside the timed
            // span.
            PGresult* c = PQexec(bruto, QByteArray("select count(*) as totalregistros from ( ") + SelectCidade + " ) as q1");
            const int total = std::atoi(PQgetvalue(c, 0, 0));
            PQclear(c);
            PGresult* r = PQexec(bruto, QByteArray(SelectCidade) + " order by codcidade LIMIT 25 OFFSET " + offset);
            std::vector<CidadePlana> pag(static_cast<size_t>(PQntuples(r)));
            for (int l = 0; l < PQntuples(r); ++l) {
                CidadePlana& m = pag[static_cast<size_t>(l)];
                m.codcidade = std::atoi(PQgetvalue(r, l, 0));
                m.nomecidade.assign(PQgetvalue(r, l, 1), static_cast<size_t>(PQgetlength(r, l, 1)));
                m.uf.assign(PQgetvalue(r, l, 2), static_cast<size_t>(PQgetlength(r, l, 2)));
                m.codigomunicipio = std::atoi(PQgetvalue(r, l, 3));
                m.exterior = PQgetvalue(r, l, 4)[0] == 't';
                m.regiao.assign(PQgetvalue(r, l, 5), static_cast<size_t>(PQgetlength(r, l, 5)));
            }
            PQclear(r);
            if (i > 0) tPg.push_back(ms(t));
            t.start();
            paginacao.PaginaAtual = p;
            paginacao.AbrirLista();
            if (i > 0) tComp.push_back(ms(t));
            // Every reachable page is full: even p = 4000 has offset 99975, and 99975 + 25 =
            // 100000. So a RecordCount other than 25 means a real mismatch.
            if (total != Cidades || paginacao.TotalRegistros != Cidades || pagina.RecordCount() != 25) {
                std::fprintf(stderr, "paginação: %d registros, página de %d\n", paginacao.TotalRegistros,
                             pagina.RecordCount());
                return 1;
            }
        }
        const double mPg = Quantil(tPg, 0.5), mComp = Quantil(tComp, 0.5);
        std::printf("\numa página da paginação (contagem e 25 linhas), mediana de %d:\n", repeticoes);
        std::printf("  libpq, mesmos comandos .. %8.1f ms\n", mPg);
        std::printf("  componente de paginação . %8.1f ms\n", mComp);
        std::printf("  razão componente / libpq  %8.2f  (meta <= 2)\n", mComp / mPg);
    }

    PQfinish(bruto);
    // The ORM connection is closed before ApagaBanco drops the database.
    con->Disconnect();
    ApagaBanco(banco);
    return 0;
}
