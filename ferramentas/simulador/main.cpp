// Command-line turnstile controller simulator. Listens, waits for the program
// to connect, plays a script of card requests and records every answer.
//
//   SimuladorCatraca [options] [CODE...]
//
// Received texts go one per line to --saida (or stdout); with --tempos, one
// line per card request: code, microseconds from request to answer ("-" when
// none came) and the answer. Exit status: 0 every request answered,
// 4 some request unanswered, 2 nobody connected, 3 overall time limit, 1 usage.
//
// --tempo-total bounds the wait for the program and the script. With
// --manter sempre the simulator then goes on answering nothing and recording
// what arrives, with no limit, until it is ended (the demo keeps the link
// this way for as long as it runs); the summary is written when the script
// ends.
#include "simuladorcatraca.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Output sink for received texts or timings: an empty path means stdout, and any other path is
// truncated. Each line is flushed at once, so the file stays current while the simulator runs,
// including under --manter sempre until it is ended.
struct Saida {
    QFile arquivo;
    QTextStream fluxo;
    bool Abre(const QString& caminho) {
        if (caminho.isEmpty()) {
            if (!arquivo.open(stdout, QIODevice::WriteOnly)) return false;
        } else {
            arquivo.setFileName(caminho);
            if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        }
        fluxo.setDevice(&arquivo);
        fluxo.setEncoding(QStringConverter::Utf8);
        return true;
    }
    void Linha(const QString& texto) {
        fluxo << texto << '\n';
        fluxo.flush();
    }
};

// One stderr stream, shared by every message and the summary.
QTextStream& Err() {
    static QTextStream fluxo(stderr);
    return fluxo;
}

// Returns the exit code so that a failure can be written as "return Erro(...)".
int Erro(const QString& texto, int codigo) {
    Err() << "SimuladorCatraca: " << texto << Qt::endl;
    return codigo;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("SimuladorCatraca"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulador do controlador da catraca (servidor TCP)."));
    p.addHelpOption();
    const QCommandLineOption oPorta(QStringLiteral("porta"), QStringLiteral("Porta de escuta (0 = livre)."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption oArqPorta(QStringLiteral("arquivo-porta"),
                                       QStringLiteral("Grava a porta escolhida neste arquivo."), QStringLiteral("arquivo"));
    const QCommandLineOption oRoteiro(QStringLiteral("roteiro"), QStringLiteral("Arquivo de roteiro."),
                                      QStringLiteral("arquivo"));
    const QCommandLineOption oSaida(QStringLiteral("saida"), QStringLiteral("Textos recebidos (padrão: stdout)."),
                                    QStringLiteral("arquivo"));
    const QCommandLineOption oTempos(QStringLiteral("tempos"), QStringLiteral("Tempo de resposta de cada cartão."),
                                     QStringLiteral("arquivo"));
    const QCommandLineOption oEsperaConexao(QStringLiteral("espera-conexao"),
                                            QStringLiteral("Espera pela conexão do programa (ms)."),
                                            QStringLiteral("ms"), QStringLiteral("30000"));
    const QCommandLineOption oTempoResposta(QStringLiteral("tempo-resposta"),
                                            QStringLiteral("Espera por cada resposta (ms)."), QStringLiteral("ms"),
                                            QStringLiteral("5000"));
    const QCommandLineOption oTempoTotal(QStringLiteral("tempo-total"), QStringLiteral("Limite geral (ms)."),
                                         QStringLiteral("ms"), QStringLiteral("300000"));
    const QCommandLineOption oIntervalo(QStringLiteral("intervalo"), QStringLiteral("Pausa entre passos (ms)."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption oRepetir(QStringLiteral("repetir"), QStringLiteral("Repete o roteiro n vezes."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption oManter(
        QStringLiteral("manter"),
        QStringLiteral("Continua recebendo após o roteiro (ms; \"sempre\": sem limite, até ser encerrado)."),
        QStringLiteral("ms|sempre"), QStringLiteral("300"));
    p.addOptions({oPorta, oArqPorta, oRoteiro, oSaida, oTempos, oEsperaConexao, oTempoResposta, oTempoTotal,
                  oIntervalo, oRepetir, oManter});
    p.addPositionalArgument(QStringLiteral("codigos"), QStringLiteral("Códigos de cartão a enviar."),
                            QStringLiteral("[codigo...]"));
    p.process(app);

    // Accepts only a whole number of zero or more; text or a negative value fails the whole option
    // check.
    auto inteiro = [&](const QCommandLineOption& o, int& destino) {
        bool ok = false;
        destino = p.value(o).toInt(&ok);
        return ok && destino >= 0;
    };
    int porta = 0, esperaConexao = 0, tempoResposta = 0, tempoTotal = 0, intervalo = 0, repetir = 0, manter = 0;
    // "sempre" is not a number, so that value skips the numeric check and leaves manter at 0.
    const bool manterSempre = p.value(oManter) == QLatin1String("sempre");
    // The port is later cast to quint16, so anything above 65535 is refused here.
    if (!inteiro(oPorta, porta) || porta > 65535 || !inteiro(oEsperaConexao, esperaConexao) ||
        !inteiro(oTempoResposta, tempoResposta) || !inteiro(oTempoTotal, tempoTotal) ||
        !inteiro(oIntervalo, intervalo) || !inteiro(oRepetir, repetir) || (!manterSempre && !inteiro(oManter, manter)))
        return Erro(QStringLiteral("opção numérica inválida"), 1);

    QStringList linhas;
    if (p.isSet(oRoteiro)) {
        QFile f(p.value(oRoteiro));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return Erro(QStringLiteral("não abriu o roteiro ") + f.fileName(), 1);
        // The whole script is read and split on '\n'; a trailing '\r' is chopped so CRLF files
        // work. The empty last piece left by a final newline is skipped by LeRoteiro as a blank
        // line.
        linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (QString& l : linhas)
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    }
    // Codes given on the command line run after the script lines, each as a card step:
    // "SimuladorCatraca 12 34" plays two requests.
    for (const QString& codigo : p.positionalArguments()) linhas << QStringLiteral("cartao ") + codigo;
    QString erroRoteiro;
    const auto roteiro = LeRoteiro(linhas, &erroRoteiro);
    if (!roteiro) return Erro(erroRoteiro, 1);

    Saida saida;
    if (!saida.Abre(p.value(oSaida))) return Erro(QStringLiteral("não abriu a saída"), 1);
    Saida tempos;
    const bool comTempos = p.isSet(oTempos);
    // An empty --tempos value writes the timings to stdout, as with --saida.
    if (comTempos && !tempos.Abre(p.value(oTempos))) return Erro(QStringLiteral("não abriu o arquivo de tempos"), 1);

    SimuladorCatraca sim;
    // Every received text goes to the output as it arrives, including texts that arrive during
    // pauses or after the script.
    QObject::connect(&sim, &SimuladorCatraca::TextoRecebido, &sim, [&](const QString& t) { saida.Linha(t); });
    // With port 0 the system picks a free port, and Porta() reports the port actually chosen.
    if (!sim.Escuta(static_cast<quint16>(porta))) return Erro(QStringLiteral("escuta: ") + sim.ErroEscuta(), 1);
    if (p.isSet(oArqPorta)) {
        // QSaveFile writes to a temporary file and renames it on commit, so a process polling this
        // file never reads a partial number.
        QSaveFile f(p.value(oArqPorta));
        if (!f.open(QIODevice::WriteOnly)) return Erro(QStringLiteral("não gravou a porta"), 1);
        f.write(QByteArray::number(sim.Porta()) + '\n');
        if (!f.commit()) return Erro(QStringLiteral("não gravou a porta"), 1);
    }
    Err() << "SimuladorCatraca: escutando em 127.0.0.1:" << sim.Porta() << Qt::endl;

    QElapsedTimer geral;
    geral.start();
    // Caps a wait by the time left in the overall limit. Example: tempoTotal 300000 with 299000 ms
    // elapsed gives resta(5000) = 1000. Once the limit has passed, the value is zero or negative,
    // and Aguarda then returns at once.
    auto resta = [&](int ms) { return static_cast<int>(std::min<qint64>(ms, tempoTotal - geral.elapsed())); };

    // Exit status 2 when nobody connected, within both the connection wait and the overall limit.
    if (!sim.AguardaConexao(resta(esperaConexao))) return Erro(QStringLiteral("o programa não conectou"), 2);

    int pedidos = 0, semResposta = 0;
    qint64 somaUs = 0;
    for (int volta = 0; volta < repetir; ++volta) {
        for (const PassoRoteiro& passo : *roteiro) {
            // Checked before every step; exiting here skips the summary and gives status 3.
            if (geral.elapsed() >= tempoTotal) return Erro(QStringLiteral("tempo total esgotado"), 3);
            // The count before the step; the answer to this step is the text at index antes. Any
            // text received earlier, asked for or not, has already been counted.
            const qsizetype antes = sim.Recebidos().size();
            switch (passo.tipo) {
            case PassoRoteiro::Tipo::Cartao: {
                const qint64 envio = sim.AgoraNs();
                sim.EnviaRequisicao(passo.texto);
                ++pedidos;
                if (sim.AguardaRecebidos(antes + 1, resta(tempoResposta))) {
                    // Both instants come from the simulator's clock; the difference in nanoseconds
                    // becomes microseconds, so 1250000 ns gives 1250.
                    const qint64 us = (sim.InstantesNs().at(antes) - envio) / 1000;
                    somaUs += us;
                    if (comTempos)
                        tempos.Linha(passo.texto + QLatin1Char('\t') + QString::number(us) + QLatin1Char('\t') +
                                     sim.Recebidos().at(antes));
                } else {
                    ++semResposta;
                    // An unanswered request is written as the code, a tab, "-" and a trailing tab.
                    if (comTempos) tempos.Linha(passo.texto + QStringLiteral("\t-\t"));
                }
                break;
            }
            case PassoRoteiro::Tipo::Texto:
                sim.EnviaTexto(passo.texto);
                break;
            case PassoRoteiro::Tipo::Hex:
                sim.EnviaBytes(passo.bytes);
                break;
            case PassoRoteiro::Tipo::Pausa:
                // A condition that never holds turns Aguarda into a pause that keeps the event
                // loop running, so answers go on being recorded.
                sim.Aguarda([] { return false; }, resta(passo.ms));
                break;
            case PassoRoteiro::Tipo::Resposta:
                // Waits for one more text, but it counts neither as a request nor as unanswered.
                sim.AguardaRecebidos(antes + 1, resta(tempoResposta));
                break;
            }
            if (intervalo > 0) sim.Aguarda([] { return false; }, resta(intervalo));
        }
    }
    auto resumo = [&] {
        Err() << "SimuladorCatraca: " << pedidos << " pedidos, " << (pedidos - semResposta) << " respondidos, "
              << sim.Recebidos().size() << " textos recebidos";
        // The average covers answered requests only, and it is skipped when none were answered.
        if (pedidos > semResposta) Err() << ", média " << somaUs / (pedidos - semResposta) << " us";
        Err() << Qt::endl;
    };
    // In this mode the exit status comes from the event loop, not from the unanswered count.
    if (manterSempre) {
        // The link stays open (and a program that reconnects is taken in)
        // until the simulator is ended.
        resumo();
        return app.exec();
    }
    // Texts received during this tail are recorded but not matched to requests; status 4 means at
    // least one card step had no answer.
    sim.Aguarda([] { return false; }, std::max(0, resta(manter)));
    resumo();
    return semResposta > 0 ? 4 : 0;
}
