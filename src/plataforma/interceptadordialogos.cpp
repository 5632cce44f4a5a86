/*
 * Keeps the single interceptor in a function-local static created on first use. Installing,
 * checking, reading and calling all go through that one object, and the file recorder is just one
 * interceptor installed through the same setter.
 */
#include "plataforma/interceptadordialogos.h"

#include <QFile>
#include <QTextStream>

namespace {
InterceptadorDialogos& atual() {
    static InterceptadorDialogos f;
    return f;
}
}  // namespace

void InstalaInterceptadorDialogos(InterceptadorDialogos interceptador) {
    atual() = std::move(interceptador);
}

bool HaInterceptadorDialogos() { return static_cast<bool>(atual()); }

InterceptadorDialogos InterceptadorDialogosInstalado() { return atual(); }

RespostaDialogo InterceptaDialogo(const PedidoDialogo& pedido) {
    if (!atual()) return {};
    return atual()(pedido);
}

void InstalaRegistroDialogosEmArquivo(const QString& caminho) {
    InstalaInterceptadorDialogos([caminho](const PedidoDialogo& p) {
        QFile f(caminho);
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QString texto = p.texto;
            // Escaping line breaks and replacing tabs keeps each dialog on one line, so the three
            // TAB-separated columns stay intact.
            texto.replace('\n', "\\n").replace('\r', "\\r").replace('\t', ' ');
            QTextStream(&f) << p.origem << '\t' << p.tipo << '\t' << texto << '\n';
        }
        return RespostaDialogo{};
    });
}
