#pragma once
// One seam for every modal dialog of the program (alerts, prompts, the
// default error display). Normally empty: each dialog shows itself. Tests
// install a recorder that answers from a script, so nothing waits on a modal
// loop.
#include <QString>
#include <QStringList>
#include <functional>

struct PedidoDialogo {
    QString origem;       // "ExibeAlerta", "ErroPadrao", "ObterValorCampo", ...
    QString texto;        // message or title shown
    int tipo = 0;         // kind of dialog (TTipoAlerta, TCOperacaoCampo, ...)
    QStringList botoes;   // captions of the buttons offered, when any
    QString valor;        // initial value of a prompt
};

struct RespostaDialogo {
    bool confirmou = false;  // confirm button (or OK) chosen
    QString valor;           // value typed into a prompt
};

using InterceptadorDialogos = std::function<RespostaDialogo(const PedidoDialogo&)>;

// Installs (or, with an empty function, removes) the interceptor.
void InstalaInterceptadorDialogos(InterceptadorDialogos interceptador);
bool HaInterceptadorDialogos();
// The interceptor installed now (empty when none), for one that wraps it for
// a while and puts it back.
InterceptadorDialogos InterceptadorDialogosInstalado();
// Hands the request to the interceptor; only call when one is installed.
RespostaDialogo InterceptaDialogo(const PedidoDialogo& pedido);

// Installs an interceptor that appends every dialog to a text file (one line
// per dialog: origem, tipo and texto separated by TAB) and answers "not
// confirmed". The end-to-end tests use it through the program's test hook.
void InstalaRegistroDialogosEmArquivo(const QString& caminho);
