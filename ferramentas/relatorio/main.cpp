// RelatorioPdf: writes a saved report of a company database to a PDF file,
// the way the program prints it, with the filters answered by their default
// values. The demo uses it to show a report without a display.
//
//   RelatorioPdf --host H --porta P --banco B --usuario U --senha S
//                --relatorio CODE --sql "module SELECT" --saida file.pdf
//                [--valores "field=Sim;Não"]...   (display values of yes/no fields)
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"
#include "relatorios/definicao.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/impressao.h"
#include "relatorios/pintor.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    const QStringList opcoes{"host", "porta", "banco", "usuario", "senha", "relatorio", "sql", "saida"};
    for (const QString& o : opcoes) p.addOption(QCommandLineOption(o, o, o));
    p.addOption(QCommandLineOption("valores", "valores", "valores"));
    p.process(app);
    for (const QString& o : opcoes)
        if (!p.isSet(o)) {
            std::fprintf(stderr, "falta --%s\n", qPrintable(o));
            return 2;
        }
    try {
        TConexao con;
        con.SetServer(p.value("host"));
        con.SetPort(p.value("porta").toInt());
        con.SetDatabase(p.value("banco"));
        con.SetUsername(p.value("usuario"));
        con.SetPassword(p.value("senha"));
        con.Connect();
        TConsulta modulo(&con);
        modulo.SetSQL(p.value("sql"));
        for (const QString& v : p.values("valores")) {
            const qsizetype igual = v.indexOf(QLatin1Char('='));
            if (igual > 0) modulo.DeclaraCampo(v.left(igual)).SetDisplayValues(v.mid(igual + 1));
        }
        modulo.Open();
        const TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(con, p.value("relatorio").toInt());
        if (d.codigo <= 0) throw Exception(QStringLiteral("Relatório inexistente."));
        auto consulta = PreparaConsultaRelatorio(d, modulo, [](const std::vector<TFiltroDefinicao>& filtros) {
            QStringList respostas;
            for (const TFiltroDefinicao& f : filtros) respostas << f.valorpadrao;
            return std::optional<QStringList>(respostas);
        });
        const QString empresa = con.ExecuteScalar(QStringLiteral("select razaosocial from emitente order by codemitente limit 1")).ParaTexto();
        for (const QString& aviso : FormulasInvalidas(d)) std::fprintf(stderr, "%s\n", qPrintable(aviso));
        TLinhasConsulta linhas(*consulta);
        GravaPdf(DispoeRelatorio(ModeloRelatorio(d, empresa, QDateTime::currentDateTime()), linhas), p.value("saida"));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
