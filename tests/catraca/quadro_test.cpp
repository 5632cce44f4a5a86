// Frame writer and frame cutter.
#include "catraca/quadro.h"
#include "catraca/requisicao.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QStringList Textos(const std::vector<ItemRecebido>& itens) {
    QStringList t;
    for (const auto& i : itens)
        if (i.tipo == ItemRecebido::Tipo::Texto) t << i.texto;
    return t;
}

qsizetype Descartados(const std::vector<ItemRecebido>& itens) {
    qsizetype n = 0;
    for (const auto& i : itens)
        if (i.tipo == ItemRecebido::Tipo::Descarte) n += i.total;
    return n;
}

}  // namespace

TEST(Quadro, FramesByteForByte) {
    EXPECT_EQ(stringToBytes(QStringLiteral("abc")), Hex("0203006162636303"));
    EXPECT_EQ(stringToBytes(QString()), Hex("0200000003"));

    const QByteArray liberado = stringToBytes(catraca::TextoAcessoLiberado);
    ASSERT_EQ(liberado.size(), 36);
    EXPECT_EQ(liberado, Hex("021F00") + catraca::TextoAcessoLiberado.toLatin1() + Hex("6F03"));

    const QByteArray negado = stringToBytes(catraca::TextoAcessoNegado);
    ASSERT_EQ(negado.size(), 35);
    EXPECT_EQ(negado, Hex("021E00") + catraca::TextoAcessoNegado.toLatin1() + Hex("6703"));
}

TEST(Quadro, CharacterAboveLatin1IsItsLowByteAndCountsOnce) {
    // U+20AC goes out as 0xAC; U+0100 as 0x00. Checksum 61^AC^02^00 = CF.
    EXPECT_EQ(stringToBytes(QStringLiteral("a\u20AC")), Hex("02020061ACCF03"));
    EXPECT_EQ(stringToBytes(QStringLiteral("\u0100")), Hex("020100000103"));
}

TEST(Quadro, CountKeepsOnlySixteenBits) {
    const QString longo(65536 + 3, QLatin1Char('a'));
    const QByteArray q = stringToBytes(longo);
    ASSERT_EQ(q.size(), longo.size() + 5);
    EXPECT_EQ(q.left(3), Hex("020300"));
    // XOR of an odd number of 'a' is 'a'; then the count bytes 03 and 00.
    EXPECT_EQ(q.right(2), Hex("6203"));
}

TEST(DecodificadorQuadros, TwoFramesInOneReadGiveTwoTextsInOrder) {
    DecodificadorQuadros d;
    const auto itens = d.Alimenta(stringToBytes(QStringLiteral("primeiro")) + stringToBytes(QStringLiteral("segundo")));
    EXPECT_EQ(Textos(itens), QStringList({QStringLiteral("primeiro"), QStringLiteral("segundo")}));
    EXPECT_EQ(Descartados(itens), 0);
    EXPECT_EQ(d.Pendentes(), 0);
}

TEST(DecodificadorQuadros, SplitFrameComesOutOnceComplete) {
    const QByteArray quadro = stringToBytes(QStringLiteral("01+REON+00+0]123]"));
    for (qsizetype corte = 1; corte < quadro.size(); ++corte) {
        DecodificadorQuadros d;
        EXPECT_TRUE(d.Alimenta(quadro.left(corte)).empty()) << "corte " << corte;
        EXPECT_EQ(Textos(d.Alimenta(quadro.mid(corte))), QStringList{QStringLiteral("01+REON+00+0]123]")})
            << "corte " << corte;
    }
    // Byte by byte, two frames.
    DecodificadorQuadros d;
    QStringList saida;
    for (char b : quadro + stringToBytes(QStringLiteral("x"))) saida << Textos(d.Alimenta(QByteArray(1, b)));
    EXPECT_EQ(saida, QStringList({QStringLiteral("01+REON+00+0]123]"), QStringLiteral("x")}));
}

TEST(DecodificadorQuadros, PayloadBytesAreLatin1Characters) {
    DecodificadorQuadros d;
    const auto itens = d.Alimenta(Hex("020300E90041") + QByteArray(1, char(0xE9 ^ 0x41 ^ 0x03)) + Hex("03"));
    ASSERT_EQ(Textos(itens).size(), 1);
    EXPECT_EQ(Textos(itens).at(0), QString(QChar(0xE9)) + QChar(0) + QLatin1Char('A'));
}

TEST(DecodificadorQuadros, NoiseIsReportedAndSkipped) {
    const QByteArray a = stringToBytes(QStringLiteral("a"));
    const QByteArray b = stringToBytes(QStringLiteral("b"));
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QStringList textos;
        qsizetype descartados;
    } casos[] = {
        {"lixo antes", QByteArray("xyz") + a, {QStringLiteral("a")}, 3},
        {"lixo entre", a + QByteArray("\x03\x03", 2) + b, {QStringLiteral("a"), QStringLiteral("b")}, 2},
        // Wrong end byte: only the start byte goes, the following frame survives.
        {"fim errado", Hex("0201006161") + QByteArray("Z") + a, {QStringLiteral("a")}, 6},
        {"so lixo", QByteArray("sem inicio"), {}, 10},
        // A count far above any text: the start byte is noise at once.
        {"contagem enorme", Hex("02FFFF") + a, {QStringLiteral("a")}, 3},
        // A count that could be real but is followed by a whole good frame.
        {"contagem falsa", Hex("02E803") + a, {QStringLiteral("a")}, 3},
        {"texto vazio", Hex("0200000003"), {QString()}, 0},
    };
    for (const Caso& c : casos) {
        DecodificadorQuadros d;
        const auto itens = d.Alimenta(c.bytes);
        EXPECT_EQ(Textos(itens), c.textos) << c.nome;
        EXPECT_EQ(Descartados(itens), c.descartados) << c.nome;
        EXPECT_EQ(d.Pendentes(), 0) << c.nome;
    }
}

TEST(DecodificadorQuadros, NoiseNoteKeepsOrderAndIsShort) {
    DecodificadorQuadros d;
    const auto itens = d.Alimenta(QByteArray(1000, 'A') + stringToBytes(QStringLiteral("ok")) + QByteArray("BC"));
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].tipo, ItemRecebido::Tipo::Descarte);
    EXPECT_EQ(itens[0].total, 1000);
    EXPECT_EQ(itens[0].bytes.size(), DecodificadorQuadros::MaxBytesNota);
    EXPECT_EQ(itens[1].texto, QStringLiteral("ok"));
    EXPECT_EQ(TextoDescarte(itens[2]), QStringLiteral("Bytes descartados (2): 42 43"));
    EXPECT_TRUE(TextoDescarte(itens[0]).startsWith(QStringLiteral("Bytes descartados (1000): 41 41")));
    EXPECT_TRUE(TextoDescarte(itens[0]).endsWith(QStringLiteral(" ...")));
}

TEST(DecodificadorQuadros, BogusCountKeepsBufferBoundedAndLaterFramesFlow) {
    DecodificadorQuadros d;
    // A plausible count whose frame never completes: it waits...
    EXPECT_TRUE(d.Alimenta(Hex("02F401") + QByteArray(100, 'x')).empty());
    // ...until a whole good frame is behind it, which comes out at once.
    EXPECT_EQ(Textos(d.Alimenta(stringToBytes(QStringLiteral("depois")))), QStringList{QStringLiteral("depois")});
    EXPECT_EQ(d.Pendentes(), 0);

    // A flood of start bytes and noise never holds more than one frame's worth.
    QByteArray ruido;
    QRandomGenerator gerador(1234);
    for (int i = 0; i < 200000; ++i) ruido.append(static_cast<char>(i % 7 == 0 ? 0x02 : gerador.bounded(256)));
    for (qsizetype i = 0; i < ruido.size(); i += 4096) {
        d.Alimenta(ruido.mid(i, 4096));
        ASSERT_LE(d.Pendentes(), d.MaxTexto() + 4);
    }
    QStringList depois;
    for (int i = 0; i < 3 && depois.isEmpty(); ++i) depois = Textos(d.Alimenta(stringToBytes(QStringLiteral("vivo"))));
    EXPECT_TRUE(depois.contains(QStringLiteral("vivo")));
}

// The count carries up to 65,535 characters and no smaller limit applies: a
// long text comes through whole, in whatever reads it arrives, and the buffer
// never holds more than that one frame.
TEST(DecodificadorQuadros, AnyCountTheFrameCarriesIsAccepted) {
    const QString pedido = QStringLiteral("01+REON+00+0]123]");
    for (const qsizetype n : {qsizetype(1025), qsizetype(40000), qsizetype(0xFFFF)}) {
        const QString texto = pedido + QString(n - pedido.size(), QLatin1Char('x'));
        const QByteArray fluxo = stringToBytes(texto) + stringToBytes(QStringLiteral("depois"));
        DecodificadorQuadros d;
        QStringList recebidos;
        for (qsizetype i = 0; i < fluxo.size(); i += 1500) {
            recebidos << Textos(d.Alimenta(fluxo.mid(i, 1500)));
            ASSERT_LE(d.Pendentes(), 0xFFFF + 4) << n;
        }
        ASSERT_EQ(recebidos.size(), 2) << n;
        EXPECT_EQ(recebidos[0], texto) << n;
        EXPECT_EQ(recebidos[1], QStringLiteral("depois")) << n;
        EXPECT_EQ(TrataTextoRecebido(recebidos[0]).codigo, QStringLiteral("123")) << n;
    }
}

// The controller's texts are printable (Latin-1 range); control bytes inside a
// text could look like a frame of their own while the text is still incomplete.
TEST(DecodificadorQuadros, RandomTextsInRandomChunksRoundTrip) {
    QRandomGenerator gerador(42);
    auto* g = &gerador;
    QStringList enviados;
    QByteArray fluxo;
    for (int i = 0; i < 300; ++i) {
        QString t;
        const int n = g->bounded(80);
        for (int k = 0; k < n; ++k) t.append(QChar(static_cast<char16_t>(g->bounded(0x20, 0x100))));
        enviados << t;
        fluxo += stringToBytes(t);
    }
    DecodificadorQuadros d;
    QStringList recebidos;
    for (qsizetype i = 0; i < fluxo.size();) {
        const qsizetype pedaco = 1 + g->bounded(120);
        recebidos << Textos(d.Alimenta(fluxo.mid(i, pedaco)));
        i += pedaco;
    }
    EXPECT_EQ(recebidos, enviados);
}

// Noise whose count and a stray 0x03 make it look like a whole frame must not
// swallow the good frame inside it: a frame with a wrong checksum yields to a
// frame with a right one that begins inside it. With none there, the wrong
// checksum is let through (a controller that gets checksums wrong is still
// answered).
TEST(DecodificadorQuadros, WrongChecksumYieldsToARightFrameInsideIt) {
    const QString pedido = QStringLiteral("01+REON+00+0]123]");
    const QByteArray bom = stringToBytes(pedido);
    // A frame of the same text with its checksum spoilt.
    QByteArray somaErrada = bom;
    somaErrada[somaErrada.size() - 2] = static_cast<char>(somaErrada.at(somaErrada.size() - 2) ^ 0x55);
    // A truncated frame whose count reaches exactly the good frame's end.
    const QByteArray truncado = QByteArray(1, 0x02) + QByteArray(1, static_cast<char>(bom.size() + 3)) +
                                QByteArray(1, 0) + QByteArray("abcde");
    struct Caso {
        const char* nome;
        QList<QByteArray> leituras;
        QStringList textos;
    } casos[] = {
        {"600 bytes 0x02 e o pedido", {QByteArray(600, 0x02) + bom}, {pedido}},
        {"600 bytes 0x02, o pedido depois", {QByteArray(600, 0x02), bom}, {pedido}},
        {"quadro truncado e o pedido", {truncado + bom}, {pedido}},
        {"quadro truncado, o pedido depois", {truncado, bom}, {pedido}},
        {"soma errada sozinha", {somaErrada}, {pedido}},
        {"soma errada seguida de um bom", {somaErrada + bom}, {pedido, pedido}},
        {"soma errada em pedacos", {somaErrada.left(5), somaErrada.mid(5)}, {pedido}},
    };
    for (const Caso& c : casos) {
        DecodificadorQuadros d;
        QStringList textos;
        for (const QByteArray& leitura : c.leituras) textos << Textos(d.Alimenta(leitura));
        EXPECT_EQ(textos, c.textos) << c.nome;
        EXPECT_EQ(d.Pendentes(), 0) << c.nome;
    }
    // The case above is the one that matters: the truncated frame's count
    // does end on the good frame's 0x03.
    ASSERT_EQ(truncado.size() + bom.size(), static_cast<quint8>(truncado.at(1)) + 5);
}

// Every frame carries the arrival of its own first byte: a frame that begins
// in a later read takes that read's instant, never an earlier frame's, however
// the reads cut the stream.
TEST(DecodificadorQuadros, EachFrameCarriesTheArrivalOfItsFirstByte) {
    using Instante = DecodificadorQuadros::Instante;
    const auto t = [](int ms) { return Instante(std::chrono::milliseconds(ms)); };
    QByteArray fluxo;
    QList<qsizetype> inicios;
    for (int i = 0; i < 40; ++i) {
        inicios << fluxo.size();
        fluxo += stringToBytes(QStringLiteral("01+REON+00+0]%1]").arg(100 + i));
    }
    const qsizetype tamanhoQuadro = stringToBytes(QStringLiteral("01+REON+00+0]100]")).size();
    for (const qsizetype pedaco : {tamanhoQuadro - 1, tamanhoQuadro + 1, qsizetype(1), qsizetype(7)}) {
        DecodificadorQuadros d;
        std::vector<Instante> chegadas;
        int leitura = 0;
        std::vector<Instante> esperadas(inicios.size());
        for (qsizetype de = 0; de < fluxo.size(); de += pedaco, ++leitura) {
            for (int k = 0; k < inicios.size(); ++k)
                if (inicios[k] >= de && inicios[k] < de + pedaco) esperadas[k] = t(leitura * 100);
            for (const ItemRecebido& item : d.Alimenta(fluxo.mid(de, pedaco), t(leitura * 100)))
                if (item.tipo == ItemRecebido::Tipo::Texto) chegadas.push_back(item.chegada);
        }
        EXPECT_EQ(chegadas, esperadas) << "pedaços de " << pedaco;
    }

    // Noise before a frame in the same buffer does not lend the frame its
    // older instant.
    DecodificadorQuadros d;
    EXPECT_TRUE(d.Alimenta(Hex("0250"), t(1)).empty());
    const auto itens = d.Alimenta(QByteArray("xx") + stringToBytes(QStringLiteral("ok")), t(2));
    ASSERT_EQ(Textos(itens), QStringList{QStringLiteral("ok")});
    for (const auto& i : itens) {
        if (i.tipo == ItemRecebido::Tipo::Texto) {
            EXPECT_EQ(i.chegada, t(2));
        }
    }
}
