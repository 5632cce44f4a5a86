#include "OcupacaoTeste.h"

#include "UPrincipal.h"
#include "modulos/sugestao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/interceptadordialogos.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/layout.h"
#include "relatorios/pintor.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// A report of 10,000 cities, laid out and printed to a PDF file.
void imprimeRelatorio(const QString& caminho) {
    std::vector<std::vector<QVariant>> dados;
    dados.reserve(10000);
    for (int i = 1; i <= 10000; ++i)
        dados.push_back({i, QStringLiteral("Cidade %1").arg(i), QStringLiteral("PR"), 4100000 + i});
    TModeloLayout m;
    m.titulo = QStringLiteral("Cidades");
    m.empresa = QStringLiteral("EMPRESA");
    m.data = QStringLiteral("01/01/2024");
    m.hora = QStringLiteral("12:00:00");
    const auto coluna = [](const QString& titulo, const QString& campo, double largura) {
        TColunaLayout c;
        c.titulo = titulo;
        c.campo = campo;
        c.largura = largura;
        return c;
    };
    m.colunas = {coluna(QStringLiteral("Código"), QStringLiteral("codcidade"), 60),
                 coluna(QStringLiteral("Cidade"), QStringLiteral("nomecidade"), 260),
                 coluna(QStringLiteral("UF"), QStringLiteral("uf"), 40),
                 coluna(QStringLiteral("Código IBGE"), QStringLiteral("codigomunicipio"), 110)};
    TLinhasMemoria fonte({QStringLiteral("codcidade"), QStringLiteral("nomecidade"), QStringLiteral("uf"),
                          QStringLiteral("codigomunicipio")},
                         std::move(dados));
    GravaPdf(DispoeRelatorio(m, fonte), caminho);
}

// Closes the program as the operator does: menu "Sair", then "Sim" to the
// question. Only that question is answered "Sim", and only meanwhile; every
// dialog still reaches the interceptor that was there (the test's recorder).
// The file "saindo" marks the moment the close begins.
void fechaPeloMenu(TFPrincipal* janela, const QString& pasta) {
    const InterceptadorDialogos anterior = InterceptadorDialogosInstalado();
    InstalaInterceptadorDialogos([anterior](const PedidoDialogo& p) {
        RespostaDialogo r = anterior ? anterior(p) : RespostaDialogo{};
        if (p.origem == QLatin1String("ExibeAlerta") && p.texto == QStringLiteral("Você deseja fechar o Programa?"))
            r.confirmou = true;
        return r;
    });
    QFile marca(pasta + QStringLiteral("/saindo"));
    if (marca.open(QIODevice::WriteOnly)) marca.close();
    janela->Sair1->trigger();
    InstalaInterceptadorDialogos(anterior);
}

void ocupa(TFPrincipal* janela, const QString& trabalho, const QString& pasta) {
    if (trabalho == QLatin1String("cidade")) {
        InstalaCondutorModal([](QDialog* f) { QTimer::singleShot(0, f, [f] { f->reject(); }); });
        janela->Cidade1->trigger();
    } else if (trabalho == QLatin1String("relatorio")) {
        imprimeRelatorio(pasta + QStringLiteral("/relatorio.pdf"));
    } else if (trabalho == QLatin1String("sugestao")) {
        // Filled in and sent from inside the form's own loop, then closed.
        QTimer::singleShot(0, janela, [] {
            TFSugestao* s = FSugestao;
            if (!s) return;
            s->Edit1->setText(QStringLiteral("Operador"));
            s->MSugestao->setPlainText(QStringLiteral("Mensagem de teste"));
            if (s->ComboBox1->currentText().isEmpty() && s->ComboBox1->count() > 0) s->ComboBox1->setCurrentIndex(0);
            s->BitBtn1->click();
            // Closed once the send has ended (it may run off this thread;
            // the button is offered again then).
            auto* vigia = new QTimer(s);
            QObject::connect(vigia, &QTimer::timeout, s, [s] {
                if (s->BitBtn1->isEnabled()) s->reject();
            });
            vigia->start(50);
        });
        ChamaSugestao();
    } else if (trabalho == QLatin1String("sair")) {
        fechaPeloMenu(janela, pasta);
    }
    InstalaCondutorModal({});
}

}  // namespace

void InstalaOcupacaoTeste(TFPrincipal* janela, const QString& pasta) {
    auto* vigia = new QTimer(janela);
    vigia->setInterval(100);
    QObject::connect(vigia, &QTimer::timeout, janela, [janela, vigia, pasta] {
        QFile pedido(pasta + QStringLiteral("/pedido"));
        if (!pedido.exists() || !pedido.open(QIODevice::ReadOnly)) return;
        const QStringList partes = QString::fromUtf8(pedido.readAll()).simplified().split(QLatin1Char(' '));
        pedido.close();
        pedido.remove();
        vigia->stop();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < std::max(1, partes.value(1).toInt()); ++i) ocupa(janela, partes.value(0), pasta);
        // Written whole before it appears under its name: the test reads it
        // as soon as it exists.
        QFile feito(pasta + QStringLiteral("/feito.tmp"));
        if (feito.open(QIODevice::WriteOnly)) feito.write(QByteArray::number(t.elapsed()));
        feito.close();
        feito.rename(pasta + QStringLiteral("/feito"));
        vigia->start();
    });
    vigia->start();
}
