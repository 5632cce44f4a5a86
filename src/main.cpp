// Start-up and end of the program: data modules, login, main window.
#include "InicioAtualizacao.h"
#include "ULogin.h"
#include "UPrincipal.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "dados/dbDMListasBancos.h"
#include "formularios/entradasformularios.h"
#include "modulos/sugestao.h"
#include "relatorios/cFuncoesModuloRelatorio.h"
#include "plataforma/datahora.h"
#include "orm/json/jsonbr.h"
#include "plataforma/erropadrao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/interceptadordialogos.h"
#include "plataforma/traducoes.h"

#include "OcupacaoTeste.h"
#include "TerminoPorSinal.h"
#include "ThreadCatraca.h"

#include <cstdlib>

#ifdef PAVIK_DEMO
#include "DemoTelas.h"
#endif

int main(int argc, char** argv) {
    FixaFusoHorarioDoSistema();
    TAplicacao app(argc, argv);
    app.setApplicationName(QStringLiteral("PavikXXX"));
    app.setQuitOnLastWindowClosed(true);
    // Socket errors and Qt's own dialog texts in Portuguese.
    CarregaTraducoesQt();
    IniciaCamadaJson();
    // SIGTERM ends the program as its own close does, the link first, and
    // without asking (exit, not quit: quit would ask each window to close).
    const auto encerraPorSinal = [] {
        if (FPrincipal) FPrincipal->EncerraPorSinal();
        QCoreApplication::exit(0);
    };
    InstalaTerminoPorSinal(encerraPorSinal);

    // Test hook: the end-to-end tests run the real program and read every
    // dialog it would show from this file instead of a modal window.
    const QString registroDialogos = qEnvironmentVariable("PAVIK_REGISTRO_DIALOGOS");
    if (!registroDialogos.isEmpty()) InstalaRegistroDialogosEmArquivo(registroDialogos);

    // The lists' "Contato" opens the suggestion form, "Relatório" (F7) the
    // module's saved reports.
    EntradasFormularios().ChamaSugestao = ChamaSugestao;
    EntradasFormularios().ChamaListaRelatorio = CFuncoesModuloRelatorio::ChamaListaRelatorio;

    DM1 = new TDM1(&app);
    DMListaBancos = new TDMListaBancos(&app);
    DMConexao = new TDMConexao(&app);
    FLogin = new TFLogin;
    FLogin->setWindowTitle(QApplication::applicationName());

    // A SIGTERM at the login or during the migrations ends the program
    // here, without the main window.
    const bool entra = ExecutaModal(FLogin) == QDialog::Accepted && !FLogin->TerminarAplicacao();
    if (entra && !TerminoPorSinalPedido()) ExecutaMigracoes();
    if (entra && !TerminoPorSinalPedido()) {
        delete FLogin;
        FLogin = nullptr;
        FPrincipal = new TFPrincipal;
        FPrincipal->setAttribute(Qt::WA_DeleteOnClose);
        FPrincipal->show();
#ifdef PAVIK_DEMO
        // Demo build only (ferramentas/demo): scripts/demo has the city
        // forms pictured on request.
        const QString demoTelas = qEnvironmentVariable("PAVIK_DEMO_TELAS");
        if (!demoTelas.isEmpty()) InstalaDemoTelas(FPrincipal, demoTelas);
#endif
        // Test hook: the end-to-end tests keep the window busy on request.
        const QString testeJanela = qEnvironmentVariable("PAVIK_TESTE_JANELA");
        if (!testeJanela.isEmpty()) InstalaOcupacaoTeste(FPrincipal, testeJanela);
        // One taken while the window was being built: exit() did nothing
        // then, so the loop ends as soon as it runs.
        if (TerminoPorSinalPedido()) QMetaObject::invokeMethod(&app, encerraPorSinal, Qt::QueuedConnection);
        const int r = app.exec();
        // A link thread that did not end in time (stuck connecting to a
        // stalled server) must not hold the exit nor be torn down while it
        // runs: the process ends here.
        if (TThreadCatraca::Abandonadas() > 0) std::_Exit(r);
        return r;
    }

    delete FLogin;
    FLogin = nullptr;
    delete DMListaBancos;
    DMListaBancos = nullptr;
    delete DMConexao;
    DMConexao = nullptr;
    return 0;
}
