/*
 * Keeps the update's shared state in one function-local static and wraps the ini file and the
 * message box. Messages go to the dialog interceptor when one is installed, and to a QMessageBox
 * otherwise. Each ini read or write opens CaminhoArquivoIni() anew.
 */
#include "atualizacao/estadoatualizacao.h"

#include "plataforma/arquivoini.h"
#include "plataforma/interceptadordialogos.h"
#include "plataforma/padroes.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

#ifdef Q_OS_WIN
const QString kExtensaoExecutavel = QStringLiteral(".exe");
#else
// On other systems the extension is empty, so the path is just folder plus name.
const QString kExtensaoExecutavel;
#endif

}  // namespace

TEstadoAtualizacao& EstadoAtualizacao() {
    static TEstadoAtualizacao estado;
    return estado;
}

QString CaminhoProgramaAtualizacao(const QString& nome) {
    // No separator is inserted, so pastaPrograma must already end with one.
    return EstadoAtualizacao().pastaPrograma + nome + kExtensaoExecutavel;
}

void MostraMensagemAtualizacao(const QString& texto) {
    if (HaInterceptadorDialogos()) {
        PedidoDialogo p;
        p.origem = QStringLiteral("ShowMessage");
        p.texto = texto;
        InterceptaDialogo(p);
        return;
    }
    QMessageBox::information(nullptr, QCoreApplication::applicationName(), texto);
}

void GravaIni(const QString& secao, const QString& chave, const QString& valor) {
    TIniFile(CaminhoArquivoIni()).WriteString(secao, chave, valor);
}

QString LeIni(const QString& secao, const QString& chave) {
    return TIniFile(CaminhoArquivoIni()).ReadString(secao, chave, QString());
}

void GravaNaoTentarAtualizar(bool valor) {
    try {
        // Write failures are swallowed; LeNaoTentarAtualizar then reads the stored value or
        // defaults to false.
        TIniFile(CaminhoArquivoIni()).WriteBool("condicao", "naotentaratualizar", valor);
    } catch (...) {
    }
}

bool LeNaoTentarAtualizar() { return TIniFile(CaminhoArquivoIni()).ReadBool("condicao", "naotentaratualizar", false); }
