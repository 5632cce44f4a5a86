// Serialisation throughput: a 300-row TMesa page and a 20-item TPedido (with
// extras, options and payments) written as JSON by the JSON layer, next to a
// hand-written writer of the very same text (the floor) and to Qt's
// QJsonDocument; the page's text parsed by the layer's reader next to
// QJsonDocument::fromJson; and the gzip road (CompactaTextoGzip) next to raw
// zlib at level 9 plus Base64. No database is needed.
//
//   json_bench [segundos]   (time per measurement, default 0.4)
#include "entidades/Mesa.h"
#include "orm/json/jsonbr.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"
#include "compactacao/zlibframework.h"
#include "utilitarios/textos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Seconds spent on each measurement. main replaces it with the first command-line argument, never
// below 0.05. Mede splits it into five batches of about a fifth each.
double segundosPorMedida = 0.4;

// Median time of one call, over five batches of about segundosPorMedida / 5.
double Mede(const std::function<void()>& f) {
    // The first call is timed on its own. It warms caches and allocators and gives the per-call
    // estimate used to size every batch that follows.
    QElapsedTimer t;
    t.start();
    f();  // warm up and size the batch
    // The floor of 1e-7 s keeps the division on the next line finite when the warm-up call
    // measures as zero nanoseconds.
    const double uma = std::max(t.nsecsElapsed() / 1e9, 1e-7);
    // Batch size makes each of the five batches last about a fifth of segundosPorMedida. For
    // example, 0.4 s and a 2 ms warm-up call give 0.4 / 5 / 0.002 = 40 calls per batch. A call
    // slower than the whole budget still runs once per batch, so a measurement can take longer
    // than asked.
    const int lote = std::max(1, static_cast<int>(segundosPorMedida / 5 / uma));
    std::vector<double> tempos;
    for (int r = 0; r < 5; ++r) {
        t.restart();
        for (int i = 0; i < lote; ++i) f();
        // Each entry is the average time of one call within its batch, in seconds.
        tempos.push_back(t.nsecsElapsed() / 1e9 / lote);
    }
    std::sort(tempos.begin(), tempos.end());
    // After sorting the five batch averages, index 2 is the median. One slow batch, from a context
    // switch for instance, therefore does not move the result.
    return tempos[2];
}

// ---- the floor: the same text, member by member, with the layer's own
// primitives for strings and numbers ---------------------------------------

void Texto(QString& s, const QString& t) {
    // A value spelled null, in any letter case, is written as the bare JSON literal instead of a
    // quoted string. main compares this writer's text with the layer's character by character, so
    // this rule has to match the layer's output. Every other string goes through the layer's own
    // escaping, so quotes and accented letters come out the same in both texts.
    if (t.size() == 4 && t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) s.append(QLatin1String("null"));
    else JsonAcrescentaTexto(s, t);
}

// Turns a numeric date-time into "yyyy-MM-dd" when the value is a whole number, or "yyyy-MM-dd
// HH:mm:ss" otherwise. It fills a fixed 19-unit buffer digit by digit instead of formatting
// through QString. Example: the value for 1 May 2024 19:30:12 gives "2024-05-01 19:30:12".
QString TextoIso(double v) {
    QDate d;
    QTime h;
    // ParaDataEHora splits the number into the date and time-of-day parts read below.
    ParaDataEHora(v, d, h);
    char16_t b[19];
    // Writes n as two zero-padded digits at pos and pos + 1, so n must lie in 0..99. For example,
    // month 5 becomes "05" and minute 30 becomes "30".
    auto dois = [&](int pos, int n) {
        b[pos] = static_cast<char16_t>(u'0' + n / 10);
        b[pos + 1] = static_cast<char16_t>(u'0' + n % 10);
    };
    // The year is written as four digits. For 2024: 2024 / 1000 = 2, 2024 / 100 % 10 = 0, then
    // dois writes 24.
    b[0] = static_cast<char16_t>(u'0' + d.year() / 1000);
    b[1] = static_cast<char16_t>(u'0' + d.year() / 100 % 10);
    dois(2, d.year() % 100);
    b[4] = u'-';
    dois(5, d.month());
    b[7] = u'-';
    dois(8, d.day());
    // A whole number carries no time of day, so only the first 10 units, the date, are returned.
    // The time slots of the buffer are then never written.
    if (v == std::trunc(v)) return QString(reinterpret_cast<const QChar*>(b), 10);
    b[10] = u' ';
    dois(11, h.hour());
    b[13] = u':';
    dois(14, h.minute());
    b[16] = u':';
    dois(17, h.second());
    return QString(reinterpret_cast<const QChar*>(b), 19);
}

// Zero stands for an empty date and becomes the null literal. Any other value becomes the ISO
// text, quoted and escaped by the layer.
void Data(QString& s, double v) {
    if (v == 0.0) s.append(QLatin1String("null"));
    else JsonAcrescentaTexto(s, TextoIso(v));
}

// Handles three cases. No value gives null. A held zero is passed to JsonAcrescentaTexto as an
// empty QString rather than written as null, unlike Data. Any other value gives the ISO text.
void DataNulavel(QString& s, const Nullable<TDateTime>& n) {
    if (!n.GetHasValue()) s.append(QLatin1String("null"));
    else JsonAcrescentaTexto(s, n.GetValue().valor == 0.0 ? QString() : TextoIso(n.GetValue().valor));
}

// Writes a list member. A null list pointer gives null; otherwise a bracketed array whose items
// are joined by ", ". An empty list gives [] and a one-item list has no separator. escreve is one
// of the Escreve writers below.
template <class T, class F>
void Lista(QString& s, const TObjectList<T>* l, F escreve) {
    if (!l) {
        s.append(QLatin1String("null"));
        return;
    }
    s.append(QLatin1Char('['));
    bool primeiro = true;
    for (const auto& item : *l) {
        if (!primeiro) s.append(QLatin1String(", "));
        primeiro = false;
        // Items are always written as nested objects, so their own members are joined by ", "
        // whatever the caller's aninhado was.
        escreve(s, *item, true);
    }
    s.append(QLatin1Char(']'));
}

// Declared ahead so the writers can refer to one another, as EscreveMesa does with EscrevePedido
// and the list members do through Lista, regardless of definition order.
void EscreveAcrescimo(QString& s, const TAcrescimo& e, bool aninhado);
void EscreveOpcoesItens(QString& s, const TOpcoesItens& e, bool aninhado);
void EscrevePagamentoParcial(QString& s, const TPagamentoParcial& e, bool aninhado);
void EscreveProdutoPedido(QString& s, const TProdutoPedido& e, bool aninhado);
void EscrevePedido(QString& s, const TPedido& e, bool aninhado);

// TAcrescimo, member by member.
void EscreveAcrescimo(QString& s, const TAcrescimo& e, bool aninhado) {
    // Member order and key spelling must stay identical to the layer's output for TAcrescimo,
    // because main checks the two texts for equality. Adding, renaming or moving a member here
    // without the same change in the layer makes that check print its warning.
    s.append(QLatin1Char('{'));
    // Members of a top-level object are joined by "," and those of a nested object by ", ". A mesa
    // in the page is top level, while its pedido and every list item are nested.
    const QLatin1String sep = aninhado ? QLatin1String(", ") : QLatin1String(",");
    s.append(QLatin1String("\"codproduto\":"));
    // Integers and reals use the layer's own primitives, so number formatting cannot differ
    // between the floor and the layer.
    JsonAcrescentaInteiro(s, e.Codproduto);
    s.append(sep); s.append(QLatin1String("\"descricao\":"));
    Texto(s, e.Descricao);
    s.append(sep); s.append(QLatin1String("\"preco\":"));
    JsonAcrescentaReal(s, e.Preco);
    s.append(sep); s.append(QLatin1String("\"quantidade\":"));
    JsonAcrescentaReal(s, e.Quantidade);
    s.append(sep); s.append(QLatin1String("\"total\":"));
    JsonAcrescentaReal(s, e.Total);
    s.append(sep); s.append(QLatin1String("\"inativo\":"));
    // Booleans are written as the bare literals true and false.
    s.append(e.Inativo ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"tipo\":"));
    Texto(s, e.Tipo);
    s.append(QLatin1Char('}'));
}

// TOpcoesItens, member by member.
void EscreveOpcoesItens(QString& s, const TOpcoesItens& e, bool aninhado) {
    // Only three members, two integer codes and a description, with the same separator rule as the
    // other writers.
    s.append(QLatin1Char('{'));
    const QLatin1String sep = aninhado ? QLatin1String(", ") : QLatin1String(",");
    s.append(QLatin1String("\"codopcoesitens\":"));
    JsonAcrescentaInteiro(s, e.Codopcoesitens);
    s.append(sep); s.append(QLatin1String("\"codgrupoopcoes\":"));
    JsonAcrescentaInteiro(s, e.Codgrupoopcoes);
    s.append(sep); s.append(QLatin1String("\"descricao\":"));
    Texto(s, e.Descricao);
    s.append(QLatin1Char('}'));
}

// TPagamentoParcial, member by member.
void EscrevePagamentoParcial(QString& s, const TPagamentoParcial& e, bool aninhado) {
    // The longest writer. Every pay_ and pix_ member is a string passed through Texto, so each can
    // come out as null when its text is spelled null.
    s.append(QLatin1Char('{'));
    const QLatin1String sep = aninhado ? QLatin1String(", ") : QLatin1String(",");
    s.append(QLatin1String("\"codpagamentoparcial\":"));
    JsonAcrescentaInteiro(s, e.Codpagamentoparcial);
    s.append(sep); s.append(QLatin1String("\"codpedido\":"));
    JsonAcrescentaInteiro(s, e.Codpedido);
    s.append(sep); s.append(QLatin1String("\"codformapagamento\":"));
    JsonAcrescentaInteiro(s, e.Codformapagamento);
    s.append(sep); s.append(QLatin1String("\"valorpago\":"));
    JsonAcrescentaReal(s, e.Valorpago);
    s.append(sep); s.append(QLatin1String("\"nomepagador\":"));
    Texto(s, e.Nomepagador);
    s.append(sep); s.append(QLatin1String("\"descformapgto\":"));
    Texto(s, e.Descformapgto);
    s.append(sep); s.append(QLatin1String("\"horapagamento\":"));
    // Horapagamento goes through Data, so zero becomes null. In the generated order, only its time
    // of day is set.
    Data(s, e.Horapagamento.valor);
    s.append(sep); s.append(QLatin1String("\"troco\":"));
    JsonAcrescentaReal(s, e.Troco);
    s.append(sep); s.append(QLatin1String("\"codentrega\":"));
    JsonAcrescentaInteiro(s, e.Codentrega);
    s.append(sep); s.append(QLatin1String("\"datahorainsercao\":"));
    // Same zero-as-null rule as Horapagamento.
    Data(s, e.Datahorainsercao.valor);
    s.append(sep); s.append(QLatin1String("\"cancelado\":"));
    s.append(e.Cancelado ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"codmovimentoacumulado\":"));
    JsonAcrescentaInteiro(s, e.Codmovimentoacumulado);
    s.append(sep); s.append(QLatin1String("\"codcaixa\":"));
    JsonAcrescentaInteiro(s, e.Codcaixa);
    s.append(sep); s.append(QLatin1String("\"imei\":"));
    Texto(s, e.Imei);
    s.append(sep); s.append(QLatin1String("\"codapp\":"));
    JsonAcrescentaInteiro(s, e.Codapp);
    s.append(sep); s.append(QLatin1String("\"codmovimentoapp\":"));
    JsonAcrescentaInteiro(s, e.Codmovimentoapp);
    s.append(sep); s.append(QLatin1String("\"pay_cnpj\":"));
    Texto(s, e.Pay_cnpj);
    s.append(sep); s.append(QLatin1String("\"pay_bandeira\":"));
    Texto(s, e.Pay_bandeira);
    s.append(sep); s.append(QLatin1String("\"pay_cartao\":"));
    Texto(s, e.Pay_cartao);
    s.append(sep); s.append(QLatin1String("\"pay_operacao\":"));
    Texto(s, e.Pay_operacao);
    s.append(sep); s.append(QLatin1String("\"pay_valor\":"));
    // Pay_valor is written as a JSON string, not a number, because it goes through Texto.
    Texto(s, e.Pay_valor);
    s.append(sep); s.append(QLatin1String("\"pay_tipo\":"));
    Texto(s, e.Pay_tipo);
    s.append(sep); s.append(QLatin1String("\"pay_data\":"));
    Texto(s, e.Pay_data);
    s.append(sep); s.append(QLatin1String("\"pay_hora\":"));
    Texto(s, e.Pay_hora);
    s.append(sep); s.append(QLatin1String("\"pay_nsu\":"));
    Texto(s, e.Pay_nsu);
    s.append(sep); s.append(QLatin1String("\"pay_aid\":"));
    Texto(s, e.Pay_aid);
    s.append(sep); s.append(QLatin1String("\"pay_ns\":"));
    Texto(s, e.Pay_ns);
    s.append(sep); s.append(QLatin1String("\"pay_parcelas\":"));
    Texto(s, e.Pay_parcelas);
    s.append(sep); s.append(QLatin1String("\"pay_tipo_operacao\":"));
    Texto(s, e.Pay_tipo_operacao);
    s.append(sep); s.append(QLatin1String("\"vendrelpay_tipo\":"));
    Texto(s, e.Vendrelpay_tipo);
    s.append(sep); s.append(QLatin1String("\"pix_psp\":"));
    Texto(s, e.Pix_psp);
    s.append(sep); s.append(QLatin1String("\"pix_chave\":"));
    Texto(s, e.Pix_chave);
    s.append(sep); s.append(QLatin1String("\"pix_pagador\":"));
    Texto(s, e.Pix_pagador);
    s.append(sep); s.append(QLatin1String("\"pix_pagador_documento\":"));
    Texto(s, e.Pix_pagador_documento);
    s.append(sep); s.append(QLatin1String("\"pix_endtoendid\":"));
    Texto(s, e.Pix_endtoendid);
    s.append(sep); s.append(QLatin1String("\"pix_txid\":"));
    Texto(s, e.Pix_txid);
    s.append(sep); s.append(QLatin1String("\"sequenciaapp\":"));
    JsonAcrescentaInteiro(s, e.Sequenciaapp);
    s.append(sep); s.append(QLatin1String("\"pay_atk\":"));
    Texto(s, e.Pay_atk);
    s.append(sep); s.append(QLatin1String("\"restlivrocaixa\":"));
    s.append(e.RestLivroCaixa ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"codplanodecontascaixa\":"));
    JsonAcrescentaInteiro(s, e.CodPlanoDeContasCaixa);
    s.append(sep); s.append(QLatin1String("\"codrespostatef\":"));
    JsonAcrescentaInteiro(s, e.CodRespostaTef);
    s.append(sep); s.append(QLatin1String("\"tef\":"));
    // Tef and Vinculado are plain booleans, never null.
    s.append(e.Tef ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"vinculado\":"));
    s.append(e.Vinculado ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"pay_documentovinculado\":"));
    Texto(s, e.Pay_DocumentoVinculado);
    s.append(QLatin1Char('}'));
}

// TProdutoPedido, member by member.
void EscreveProdutoPedido(QString& s, const TProdutoPedido& e, bool aninhado) {
    // Writes one product of an order. It is reached through Lista from EscrevePedido, so in this
    // program it always runs nested.
    s.append(QLatin1Char('{'));
    const QLatin1String sep = aninhado ? QLatin1String(", ") : QLatin1String(",");
    s.append(QLatin1String("\"sequencia\":"));
    JsonAcrescentaInteiro(s, e.Sequencia);
    s.append(sep); s.append(QLatin1String("\"codproduto\":"));
    JsonAcrescentaInteiro(s, e.Codproduto);
    s.append(sep); s.append(QLatin1String("\"codpedido\":"));
    JsonAcrescentaInteiro(s, e.Codpedido);
    s.append(sep); s.append(QLatin1String("\"acrescimo\":"));
    JsonAcrescentaReal(s, e.Acrescimo);
    s.append(sep); s.append(QLatin1String("\"codmesaorigem\":"));
    JsonAcrescentaInteiro(s, e.Codmesaorigem);
    s.append(sep); s.append(QLatin1String("\"codprodutopedido\":"));
    JsonAcrescentaInteiro(s, e.Codprodutopedido);
    s.append(sep); s.append(QLatin1String("\"codvendedor\":"));
    JsonAcrescentaInteiro(s, e.Codvendedor);
    s.append(sep); s.append(QLatin1String("\"datahoraimpressao\":"));
    // Both date members go through Data: zero means null.
    Data(s, e.Datahoraimpressao.valor);
    s.append(sep); s.append(QLatin1String("\"datahorainsercao\":"));
    Data(s, e.Datahorainsercao.valor);
    s.append(sep); s.append(QLatin1String("\"desconto\":"));
    JsonAcrescentaReal(s, e.Desconto);
    s.append(sep); s.append(QLatin1String("\"imei\":"));
    Texto(s, e.Imei);
    s.append(sep); s.append(QLatin1String("\"observacoes\":"));
    Texto(s, e.Observacoes);
    s.append(sep); s.append(QLatin1String("\"prioridade\":"));
    Texto(s, e.Prioridade);
    s.append(sep); s.append(QLatin1String("\"quantidade\":"));
    JsonAcrescentaReal(s, e.Quantidade);
    s.append(sep); s.append(QLatin1String("\"referencia\":"));
    Texto(s, e.Referencia);
    s.append(sep); s.append(QLatin1String("\"sequenciaapp\":"));
    JsonAcrescentaInteiro(s, e.Sequenciaapp);
    s.append(sep); s.append(QLatin1String("\"situacao\":"));
    Texto(s, e.Situacao);
    s.append(sep); s.append(QLatin1String("\"totalproduto\":"));
    JsonAcrescentaReal(s, e.Totalproduto);
    s.append(sep); s.append(QLatin1String("\"valortotal\":"));
    JsonAcrescentaReal(s, e.Valortotal);
    s.append(sep); s.append(QLatin1String("\"valorunitario\":"));
    JsonAcrescentaReal(s, e.Valorunitario);
    s.append(sep); s.append(QLatin1String("\"sequenciaacrescimo\":"));
    JsonAcrescentaInteiro(s, e.Sequenciaacrescimo);
    s.append(sep); s.append(QLatin1String("\"garcon\":"));
    Texto(s, e.Garcon);
    s.append(sep); s.append(QLatin1String("\"descricao\":"));
    Texto(s, e.Descricao);
    s.append(sep); s.append(QLatin1String("\"tipo\":"));
    Texto(s, e.Tipo);
    s.append(sep); s.append(QLatin1String("\"naocobrartaxa\":"));
    s.append(e.NaoCobrarTaxa ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"acrescimos\":"));
    // The two child lists are nested arrays written through Lista. A null list pointer becomes
    // null, an empty list becomes [], and each extra or option is written nested.
    Lista(s, e.Acrescimos.get(), EscreveAcrescimo);
    s.append(sep); s.append(QLatin1String("\"opcoes\":"));
    Lista(s, e.Opcoes.get(), EscreveOpcoesItens);
    s.append(sep); s.append(QLatin1String("\"impressao\":"));
    // The key and the member are both spelled impressao in lower case, unlike most members here.
    Texto(s, e.impressao);
    s.append(sep); s.append(QLatin1String("\"motivocancelamento\":"));
    Texto(s, e.MotivoCancelamento);
    s.append(sep); s.append(QLatin1String("\"rodizio\":"));
    s.append(e.Rodizio ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"baixouestoque\":"));
    s.append(e.BaixouEstoque ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"codproducao\":"));
    JsonAcrescentaInteiro(s, e.CodProducao);
    s.append(sep); s.append(QLatin1String("\"quantidadeproduto\":"));
    JsonAcrescentaReal(s, e.QuantidadeProduto);
    s.append(sep); s.append(QLatin1String("\"codbaixar\":"));
    JsonAcrescentaInteiro(s, e.CodBaixar);
    s.append(sep); s.append(QLatin1String("\"voltouestoque\":"));
    s.append(e.VoltouEstoque ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"versaoapp\":"));
    Texto(s, e.VersaoApp);
    s.append(sep); s.append(QLatin1String("\"indicadorrodizio\":"));
    s.append(e.IndicadorRodizio ? QLatin1String("true") : QLatin1String("false"));
    s.append(QLatin1Char('}'));
}

// TPedido, member by member.
void EscrevePedido(QString& s, const TPedido& e, bool aninhado) {
    // Called top level from main for the order check and its timing, and nested from EscreveMesa
    // when a mesa holds a pedido.
    s.append(QLatin1Char('{'));
    const QLatin1String sep = aninhado ? QLatin1String(", ") : QLatin1String(",");
    s.append(QLatin1String("\"codpedido\":"));
    JsonAcrescentaInteiro(s, e.CodPedido);
    s.append(sep); s.append(QLatin1String("\"acrescimo\":"));
    JsonAcrescentaReal(s, e.Acrescimo);
    s.append(sep); s.append(QLatin1String("\"acrescimopedido\":"));
    JsonAcrescentaReal(s, e.Acrescimopedido);
    s.append(sep); s.append(QLatin1String("\"cancelado\":"));
    s.append(e.Cancelado ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"codmesa\":"));
    JsonAcrescentaInteiro(s, e.Codmesa);
    s.append(sep); s.append(QLatin1String("\"codvendedor\":"));
    JsonAcrescentaInteiro(s, e.Codvendedor);
    s.append(sep); s.append(QLatin1String("\"dataemisao\":"));
    // Four date members in a row, each written through Data, so zero means null.
    Data(s, e.Dataemisao.valor);
    s.append(sep); s.append(QLatin1String("\"datahoraabertura\":"));
    Data(s, e.Datahoraabertura.valor);
    s.append(sep); s.append(QLatin1String("\"datahorafechamento\":"));
    Data(s, e.Datahorafechamento.valor);
    s.append(sep); s.append(QLatin1String("\"datasaida\":"));
    Data(s, e.Datasaida.valor);
    s.append(sep); s.append(QLatin1String("\"descontopedido\":"));
    JsonAcrescentaReal(s, e.Descontopedido);
    s.append(sep); s.append(QLatin1String("\"exportado\":"));
    s.append(e.Exportado ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"fechado\":"));
    s.append(e.Fechado ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"horasaida\":"));
    Texto(s, e.Horasaida);
    s.append(sep); s.append(QLatin1String("\"localizacao\":"));
    Texto(s, e.Localizacao);
    s.append(sep); s.append(QLatin1String("\"numpessoas\":"));
    JsonAcrescentaInteiro(s, e.Numpessoas);
    s.append(sep); s.append(QLatin1String("\"troco\":"));
    JsonAcrescentaReal(s, e.Troco);
    s.append(sep); s.append(QLatin1String("\"valortotalcomissao\":"));
    JsonAcrescentaReal(s, e.Valortotalcomissao);
    s.append(sep); s.append(QLatin1String("\"valortotalnf\":"));
    JsonAcrescentaReal(s, e.Valortotalnf);
    s.append(sep); s.append(QLatin1String("\"valortotalproduto\":"));
    JsonAcrescentaReal(s, e.Valortotalproduto);
    s.append(sep); s.append(QLatin1String("\"valortotalprod\":"));
    JsonAcrescentaReal(s, e.ValortotalProd);
    s.append(sep); s.append(QLatin1String("\"zerarcomissao\":"));
    s.append(e.Zerarcomissao ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"valortotalgeral\":"));
    JsonAcrescentaReal(s, e.ValorTotalGeral);
    s.append(sep); s.append(QLatin1String("\"produtos\":"));
    // Products and payments are written through Lista. Each product in turn writes its own extras
    // and options lists, so this call produces the deepest part of the order's text.
    Lista(s, e.Produtos.get(), EscreveProdutoPedido);
    s.append(sep); s.append(QLatin1String("\"pagamentos\":"));
    Lista(s, e.Pagamentos.get(), EscrevePagamentoParcial);
    s.append(sep); s.append(QLatin1String("\"situacao\":"));
    Texto(s, e.Situacao);
    s.append(sep); s.append(QLatin1String("\"motivocancelamentopedido\":"));
    Texto(s, e.MotivoCancelamentoPedido);
    s.append(sep); s.append(QLatin1String("\"nomemesacliente\":"));
    Texto(s, e.NomeMesaCliente);
    s.append(sep); s.append(QLatin1String("\"codcliente\":"));
    JsonAcrescentaInteiro(s, e.CodCliente);
    s.append(sep); s.append(QLatin1String("\"codvenda\":"));
    JsonAcrescentaInteiro(s, e.CodVenda);
    s.append(sep); s.append(QLatin1String("\"cnpjcpf\":"));
    Texto(s, e.CnpjCpf);
    s.append(sep); s.append(QLatin1String("\"razaosocialnome\":"));
    Texto(s, e.RazaoSocialNome);
    s.append(sep); s.append(QLatin1String("\"numeronf\":"));
    JsonAcrescentaInteiro(s, e.NumeroNf);
    s.append(sep); s.append(QLatin1String("\"dfe_status\":"));
    Texto(s, e.Dfe_Status);
    s.append(sep); s.append(QLatin1String("\"telefone\":"));
    Texto(s, e.Telefone);
    s.append(sep); s.append(QLatin1String("\"email\":"));
    Texto(s, e.Email);
    s.append(sep); s.append(QLatin1String("\"codcupomdesconto\":"));
    JsonAcrescentaInteiro(s, e.CodCupomDesconto);
    s.append(sep); s.append(QLatin1String("\"valorcupomdesconto\":"));
    JsonAcrescentaReal(s, e.ValorCupomDesconto);
    s.append(sep); s.append(QLatin1String("\"telefonecliente\":"));
    Texto(s, e.TelefoneCliente);
    s.append(sep); s.append(QLatin1String("\"qtdrodizio\":"));
    JsonAcrescentaInteiro(s, e.QtdRodizio);
    s.append(sep); s.append(QLatin1String("\"nomecliente2\":"));
    Texto(s, e.NomeCliente2);
    s.append(QLatin1Char('}'));
}

// TMesa, member by member.
void EscreveMesa(QString& s, const TMesa& e, bool aninhado) {
    // Writes one element of the page array. main calls it with aninhado false, so its members are
    // joined by ",", while the array joins mesas with ", ".
    s.append(QLatin1Char('{'));
    const QLatin1String sep = aninhado ? QLatin1String(", ") : QLatin1String(",");
    s.append(QLatin1String("\"codmesa\":"));
    JsonAcrescentaInteiro(s, e.Codmesa);
    s.append(sep); s.append(QLatin1String("\"nome\":"));
    Texto(s, e.Nome);
    s.append(sep); s.append(QLatin1String("\"status\":"));
    Texto(s, e.Status);
    s.append(sep); s.append(QLatin1String("\"nomecliente\":"));
    Texto(s, e.Nomecliente);
    s.append(sep); s.append(QLatin1String("\"fecharmesa\":"));
    s.append(e.Fecharmesa ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"codpedido\":"));
    JsonAcrescentaInteiro(s, e.Codpedido);
    s.append(sep); s.append(QLatin1String("\"numpessoas\":"));
    JsonAcrescentaInteiro(s, e.Numpessoas);
    s.append(sep); s.append(QLatin1String("\"garcom\":"));
    Texto(s, e.Garcom);
    s.append(sep); s.append(QLatin1String("\"pedido\":"));
    // A mesa without a pedido writes null. With one, the whole order is embedded as a nested
    // object with ", " separators.
    if (e.Pedido) EscrevePedido(s, *e.Pedido, true); else s.append(QLatin1String("null"));
    s.append(sep); s.append(QLatin1String("\"producaopendente\":"));
    s.append(e.ProducaoPendente ? QLatin1String("true") : QLatin1String("false"));
    s.append(sep); s.append(QLatin1String("\"codvendedor\":"));
    JsonAcrescentaInteiro(s, e.CodVendedor);
    s.append(sep); s.append(QLatin1String("\"valortotalgeral\":"));
    JsonAcrescentaReal(s, e.ValorTotalGeral);
    s.append(sep); s.append(QLatin1String("\"totalpago\":"));
    JsonAcrescentaReal(s, e.TotalPago);
    s.append(sep); s.append(QLatin1String("\"dataultimoitem\":"));
    // DataUltimoItem is the only nullable date here, so it takes DataNulavel. In the generated
    // page, even-numbered mesas hold no value and come out as null.
    DataNulavel(s, e.DataUltimoItem);
    s.append(sep); s.append(QLatin1String("\"telefonecliente\":"));
    Texto(s, e.TelefoneCliente);
    s.append(sep); s.append(QLatin1String("\"nomecliente2\":"));
    Texto(s, e.NomeCliente2);
    s.append(sep); s.append(QLatin1String("\"qtdrodizio\":"));
    JsonAcrescentaInteiro(s, e.QtdRodizio);
    s.append(QLatin1Char('}'));
}

// ---- QJsonDocument: objects built from the members, then its text ---------

QJsonValue ValorData(double v) { return v == 0.0 ? QJsonValue() : QJsonValue(TextoIso(v)); }

// Plays the part of Lista for the QJsonDocument path. A null list pointer gives a null QJsonValue;
// otherwise a QJsonArray of the objects built by objeto, so an empty list gives an empty array.
template <class T, class F>
QJsonValue ArrayDe(const TObjectList<T>* l, F objeto) {
    if (!l) return QJsonValue();
    QJsonArray a;
    for (const auto& item : *l) a.append(objeto(*item));
    return a;
}

// Declared ahead so the object builders can pass one another to ArrayDe, regardless of definition
// order.
QJsonObject ObjetoAcrescimo(const TAcrescimo& e);
QJsonObject ObjetoOpcoesItens(const TOpcoesItens& e);
QJsonObject ObjetoPagamentoParcial(const TPagamentoParcial& e);
QJsonObject ObjetoProdutoPedido(const TProdutoPedido& e);
QJsonObject ObjetoPedido(const TPedido& e);

// Builds the same members as EscreveAcrescimo into a QJsonObject. QJsonObject keeps its keys
// sorted, so toJson's text has a different member order from the layer's. It is used only for
// timing and never compared.
QJsonObject ObjetoAcrescimo(const TAcrescimo& e) {
    QJsonObject o;
    // The object is built afresh on every measured call, so the cost of building it counts in the
    // QJsonDocument timings alongside toJson itself.
    o.insert(QLatin1String("codproduto"), e.Codproduto);
    o.insert(QLatin1String("descricao"), e.Descricao);
    o.insert(QLatin1String("preco"), e.Preco);
    o.insert(QLatin1String("quantidade"), e.Quantidade);
    o.insert(QLatin1String("total"), e.Total);
    o.insert(QLatin1String("inativo"), e.Inativo);
    o.insert(QLatin1String("tipo"), e.Tipo);
    return o;
}

QJsonObject ObjetoOpcoesItens(const TOpcoesItens& e) {
    QJsonObject o;
    o.insert(QLatin1String("codopcoesitens"), e.Codopcoesitens);
    o.insert(QLatin1String("codgrupoopcoes"), e.Codgrupoopcoes);
    o.insert(QLatin1String("descricao"), e.Descricao);
    return o;
}

// Same members as EscrevePagamentoParcial. Both dates go through ValorData, so zero becomes a null
// value as in the floor.
QJsonObject ObjetoPagamentoParcial(const TPagamentoParcial& e) {
    QJsonObject o;
    o.insert(QLatin1String("codpagamentoparcial"), e.Codpagamentoparcial);
    o.insert(QLatin1String("codpedido"), e.Codpedido);
    o.insert(QLatin1String("codformapagamento"), e.Codformapagamento);
    o.insert(QLatin1String("valorpago"), e.Valorpago);
    o.insert(QLatin1String("nomepagador"), e.Nomepagador);
    o.insert(QLatin1String("descformapgto"), e.Descformapgto);
    o.insert(QLatin1String("horapagamento"), ValorData(e.Horapagamento.valor));
    o.insert(QLatin1String("troco"), e.Troco);
    o.insert(QLatin1String("codentrega"), e.Codentrega);
    o.insert(QLatin1String("datahorainsercao"), ValorData(e.Datahorainsercao.valor));
    o.insert(QLatin1String("cancelado"), e.Cancelado);
    o.insert(QLatin1String("codmovimentoacumulado"), e.Codmovimentoacumulado);
    o.insert(QLatin1String("codcaixa"), e.Codcaixa);
    o.insert(QLatin1String("imei"), e.Imei);
    o.insert(QLatin1String("codapp"), e.Codapp);
    o.insert(QLatin1String("codmovimentoapp"), e.Codmovimentoapp);
    o.insert(QLatin1String("pay_cnpj"), e.Pay_cnpj);
    o.insert(QLatin1String("pay_bandeira"), e.Pay_bandeira);
    o.insert(QLatin1String("pay_cartao"), e.Pay_cartao);
    o.insert(QLatin1String("pay_operacao"), e.Pay_operacao);
    o.insert(QLatin1String("pay_valor"), e.Pay_valor);
    o.insert(QLatin1String("pay_tipo"), e.Pay_tipo);
    o.insert(QLatin1String("pay_data"), e.Pay_data);
    o.insert(QLatin1String("pay_hora"), e.Pay_hora);
    o.insert(QLatin1String("pay_nsu"), e.Pay_nsu);
    o.insert(QLatin1String("pay_aid"), e.Pay_aid);
    o.insert(QLatin1String("pay_ns"), e.Pay_ns);
    o.insert(QLatin1String("pay_parcelas"), e.Pay_parcelas);
    o.insert(QLatin1String("pay_tipo_operacao"), e.Pay_tipo_operacao);
    o.insert(QLatin1String("vendrelpay_tipo"), e.Vendrelpay_tipo);
    o.insert(QLatin1String("pix_psp"), e.Pix_psp);
    o.insert(QLatin1String("pix_chave"), e.Pix_chave);
    o.insert(QLatin1String("pix_pagador"), e.Pix_pagador);
    o.insert(QLatin1String("pix_pagador_documento"), e.Pix_pagador_documento);
    o.insert(QLatin1String("pix_endtoendid"), e.Pix_endtoendid);
    o.insert(QLatin1String("pix_txid"), e.Pix_txid);
    o.insert(QLatin1String("sequenciaapp"), e.Sequenciaapp);
    o.insert(QLatin1String("pay_atk"), e.Pay_atk);
    o.insert(QLatin1String("restlivrocaixa"), e.RestLivroCaixa);
    o.insert(QLatin1String("codplanodecontascaixa"), e.CodPlanoDeContasCaixa);
    o.insert(QLatin1String("codrespostatef"), e.CodRespostaTef);
    o.insert(QLatin1String("tef"), e.Tef);
    o.insert(QLatin1String("vinculado"), e.Vinculado);
    o.insert(QLatin1String("pay_documentovinculado"), e.Pay_DocumentoVinculado);
    return o;
}

// Child lists go through ArrayDe. The nested objects are copied into the product's object before
// the product is appended to the order's array.
QJsonObject ObjetoProdutoPedido(const TProdutoPedido& e) {
    QJsonObject o;
    o.insert(QLatin1String("sequencia"), e.Sequencia);
    o.insert(QLatin1String("codproduto"), e.Codproduto);
    o.insert(QLatin1String("codpedido"), e.Codpedido);
    o.insert(QLatin1String("acrescimo"), e.Acrescimo);
    o.insert(QLatin1String("codmesaorigem"), e.Codmesaorigem);
    o.insert(QLatin1String("codprodutopedido"), e.Codprodutopedido);
    o.insert(QLatin1String("codvendedor"), e.Codvendedor);
    o.insert(QLatin1String("datahoraimpressao"), ValorData(e.Datahoraimpressao.valor));
    o.insert(QLatin1String("datahorainsercao"), ValorData(e.Datahorainsercao.valor));
    o.insert(QLatin1String("desconto"), e.Desconto);
    o.insert(QLatin1String("imei"), e.Imei);
    o.insert(QLatin1String("observacoes"), e.Observacoes);
    o.insert(QLatin1String("prioridade"), e.Prioridade);
    o.insert(QLatin1String("quantidade"), e.Quantidade);
    o.insert(QLatin1String("referencia"), e.Referencia);
    o.insert(QLatin1String("sequenciaapp"), e.Sequenciaapp);
    o.insert(QLatin1String("situacao"), e.Situacao);
    o.insert(QLatin1String("totalproduto"), e.Totalproduto);
    o.insert(QLatin1String("valortotal"), e.Valortotal);
    o.insert(QLatin1String("valorunitario"), e.Valorunitario);
    o.insert(QLatin1String("sequenciaacrescimo"), e.Sequenciaacrescimo);
    o.insert(QLatin1String("garcon"), e.Garcon);
    o.insert(QLatin1String("descricao"), e.Descricao);
    o.insert(QLatin1String("tipo"), e.Tipo);
    o.insert(QLatin1String("naocobrartaxa"), e.NaoCobrarTaxa);
    o.insert(QLatin1String("acrescimos"), ArrayDe(e.Acrescimos.get(), ObjetoAcrescimo));
    o.insert(QLatin1String("opcoes"), ArrayDe(e.Opcoes.get(), ObjetoOpcoesItens));
    o.insert(QLatin1String("impressao"), e.impressao);
    o.insert(QLatin1String("motivocancelamento"), e.MotivoCancelamento);
    o.insert(QLatin1String("rodizio"), e.Rodizio);
    o.insert(QLatin1String("baixouestoque"), e.BaixouEstoque);
    o.insert(QLatin1String("codproducao"), e.CodProducao);
    o.insert(QLatin1String("quantidadeproduto"), e.QuantidadeProduto);
    o.insert(QLatin1String("codbaixar"), e.CodBaixar);
    o.insert(QLatin1String("voltouestoque"), e.VoltouEstoque);
    o.insert(QLatin1String("versaoapp"), e.VersaoApp);
    o.insert(QLatin1String("indicadorrodizio"), e.IndicadorRodizio);
    return o;
}

// The order's object. Products and payments are built first and then inserted, so the whole tree
// is materialised before any text exists.
QJsonObject ObjetoPedido(const TPedido& e) {
    QJsonObject o;
    o.insert(QLatin1String("codpedido"), e.CodPedido);
    o.insert(QLatin1String("acrescimo"), e.Acrescimo);
    o.insert(QLatin1String("acrescimopedido"), e.Acrescimopedido);
    o.insert(QLatin1String("cancelado"), e.Cancelado);
    o.insert(QLatin1String("codmesa"), e.Codmesa);
    o.insert(QLatin1String("codvendedor"), e.Codvendedor);
    o.insert(QLatin1String("dataemisao"), ValorData(e.Dataemisao.valor));
    o.insert(QLatin1String("datahoraabertura"), ValorData(e.Datahoraabertura.valor));
    o.insert(QLatin1String("datahorafechamento"), ValorData(e.Datahorafechamento.valor));
    o.insert(QLatin1String("datasaida"), ValorData(e.Datasaida.valor));
    o.insert(QLatin1String("descontopedido"), e.Descontopedido);
    o.insert(QLatin1String("exportado"), e.Exportado);
    o.insert(QLatin1String("fechado"), e.Fechado);
    o.insert(QLatin1String("horasaida"), e.Horasaida);
    o.insert(QLatin1String("localizacao"), e.Localizacao);
    o.insert(QLatin1String("numpessoas"), e.Numpessoas);
    o.insert(QLatin1String("troco"), e.Troco);
    o.insert(QLatin1String("valortotalcomissao"), e.Valortotalcomissao);
    o.insert(QLatin1String("valortotalnf"), e.Valortotalnf);
    o.insert(QLatin1String("valortotalproduto"), e.Valortotalproduto);
    o.insert(QLatin1String("valortotalprod"), e.ValortotalProd);
    o.insert(QLatin1String("zerarcomissao"), e.Zerarcomissao);
    o.insert(QLatin1String("valortotalgeral"), e.ValorTotalGeral);
    o.insert(QLatin1String("produtos"), ArrayDe(e.Produtos.get(), ObjetoProdutoPedido));
    o.insert(QLatin1String("pagamentos"), ArrayDe(e.Pagamentos.get(), ObjetoPagamentoParcial));
    o.insert(QLatin1String("situacao"), e.Situacao);
    o.insert(QLatin1String("motivocancelamentopedido"), e.MotivoCancelamentoPedido);
    o.insert(QLatin1String("nomemesacliente"), e.NomeMesaCliente);
    o.insert(QLatin1String("codcliente"), e.CodCliente);
    o.insert(QLatin1String("codvenda"), e.CodVenda);
    o.insert(QLatin1String("cnpjcpf"), e.CnpjCpf);
    o.insert(QLatin1String("razaosocialnome"), e.RazaoSocialNome);
    o.insert(QLatin1String("numeronf"), e.NumeroNf);
    o.insert(QLatin1String("dfe_status"), e.Dfe_Status);
    o.insert(QLatin1String("telefone"), e.Telefone);
    o.insert(QLatin1String("email"), e.Email);
    o.insert(QLatin1String("codcupomdesconto"), e.CodCupomDesconto);
    o.insert(QLatin1String("valorcupomdesconto"), e.ValorCupomDesconto);
    o.insert(QLatin1String("telefonecliente"), e.TelefoneCliente);
    o.insert(QLatin1String("qtdrodizio"), e.QtdRodizio);
    o.insert(QLatin1String("nomecliente2"), e.NomeCliente2);
    return o;
}

// One element of the page array in the Qt path. The array is built in main's timing lambda and
// serialised compactly.
QJsonObject ObjetoMesa(const TMesa& e) {
    QJsonObject o;
    o.insert(QLatin1String("codmesa"), e.Codmesa);
    o.insert(QLatin1String("nome"), e.Nome);
    o.insert(QLatin1String("status"), e.Status);
    o.insert(QLatin1String("nomecliente"), e.Nomecliente);
    o.insert(QLatin1String("fecharmesa"), e.Fecharmesa);
    o.insert(QLatin1String("codpedido"), e.Codpedido);
    o.insert(QLatin1String("numpessoas"), e.Numpessoas);
    o.insert(QLatin1String("garcom"), e.Garcom);
    // The pedido is built and embedded only when the mesa has one; otherwise the value is null.
    o.insert(QLatin1String("pedido"), e.Pedido ? QJsonValue(ObjetoPedido(*e.Pedido)) : QJsonValue());
    o.insert(QLatin1String("producaopendente"), e.ProducaoPendente);
    o.insert(QLatin1String("codvendedor"), e.CodVendedor);
    o.insert(QLatin1String("valortotalgeral"), e.ValorTotalGeral);
    o.insert(QLatin1String("totalpago"), e.TotalPago);
    // No value gives null. Any held value, zero included, gives TextoIso's text here, whereas
    // DataNulavel passes a held zero as an empty string.
    o.insert(QLatin1String("dataultimoitem"), e.DataUltimoItem.GetHasValue() ? QJsonValue(TextoIso(e.DataUltimoItem.GetValue().valor)) : QJsonValue());
    o.insert(QLatin1String("telefonecliente"), e.TelefoneCliente);
    o.insert(QLatin1String("nomecliente2"), e.NomeCliente2);
    o.insert(QLatin1String("qtdrodizio"), e.QtdRodizio);
    return o;
}

// ---- data ---------------------------------------------------------------------

double Quando(int a, int m, int d, int h, int n, int s) { return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s)); }

// Builds 300 mesas whose members depend only on the row number, so every run writes the same text
// and sizes match across runs.
std::unique_ptr<TObjectList<TMesa>> Pagina() {
    auto l = std::make_unique<TObjectList<TMesa>>();
    for (int i = 1; i <= 300; ++i) {
        TMesa* m = l->AdicionaNovo();
        m->Codmesa = i;
        m->Nome = QString::number(i);
        // Every third mesa (i = 3, 6, …) is LIVRE with Codpedido 0. The others are OCUPADA with
        // Codpedido 1000 + i; for example, i = 4 gives 1004.
        m->Status = i % 3 ? QStringLiteral("OCUPADA") : QStringLiteral("LIVRE");
        // Accented letters here, and a double quote inside Garcom below, make every writer and
        // reader handle escaping and non-ASCII text.
        m->Nomecliente = QStringLiteral("Cliente Conceição %1").arg(i);
        m->Codpedido = i % 3 ? 1000 + i : 0;
        m->Numpessoas = i % 7;
        m->Garcom = QStringLiteral("Garçom \"%1\"").arg(i % 11);
        m->CodVendedor = i % 11;
        m->ValorTotalGeral = i * 12.35;
        m->TotalPago = i * 3.1;
        // Only odd rows get DataUltimoItem, so half the page writes null for it. The day 1 + i %
        // 28 stays within 1..28, and hour and minute stay in range; for example, i = 1 gives
        // 2024-05-02 01:01:07.
        if (i % 2) m->DataUltimoItem = TDateTime(Quando(2024, 5, 1 + i % 28, i % 24, i % 60, 7));
        // For example, i = 1 gives "(11) 910000001".
        m->TelefoneCliente = QStringLiteral("(11) 9%1").arg(10000000 + i);
        m->QtdRodizio = i % 4;
    }
    return l;
}

// One order with 20 products, each holding one extra and one option, and three partial payments.
// That makes 64 entities, the count main uses for the order's rates.
std::unique_ptr<TPedido> Pedido() {
    auto p = std::make_unique<TPedido>();
    p->CodPedido = 4242;
    p->Codmesa = 12;
    p->Dataemisao = TDate(Quando(2024, 5, 1, 0, 0, 0));
    p->Datahoraabertura = TDateTime(Quando(2024, 5, 1, 19, 30, 12));
    p->ValorTotalGeral = 458.9;
    p->Situacao = QStringLiteral("ABERTO");
    p->NomeMesaCliente = QStringLiteral("Mesa 12");
    // The order's two lists are created here before items are added.
    p->Produtos = std::make_shared<TObjectList<TProdutoPedido>>();
    p->Pagamentos = std::make_shared<TObjectList<TPagamentoParcial>>();
    for (int i = 1; i <= 20; ++i) {
        TProdutoPedido* it = p->Produtos->AdicionaNovo();
        it->Sequencia = i;
        it->Codproduto = 500 + i;
        it->Codpedido = 4242;
        // Quantity cycles 2, 3, 1 as i grows. For example, i = 1 gives quantity 2, a unit price of
        // 8.5 and Valortotal 17.
        it->Quantidade = 1 + i % 3;
        it->Valorunitario = 7.5 + i;
        it->Valortotal = it->Quantidade * it->Valorunitario;
        // Insertion time advances one minute per item, from 19:31 to 19:50, so each product's date
        // text differs.
        it->Datahorainsercao = TDateTime(Quando(2024, 5, 1, 19, 30 + i, 0));
        it->Observacoes = QStringLiteral("sem cebola, bem passado");
        it->Descricao = QStringLiteral("Produto nº %1").arg(i);
        it->Garcon = QStringLiteral("Zé");
        TAcrescimo* a = it->Acrescimos->AdicionaNovo();
        a->Codproduto = 900 + i;
        a->Descricao = QStringLiteral("Bacon");
        a->Preco = 4.5;
        a->Quantidade = 1;
        TOpcoesItens* o = it->Opcoes->AdicionaNovo();
        o->Codopcoesitens = i;
        o->Descricao = QStringLiteral("Ao ponto");
    }
    for (int i = 1; i <= 3; ++i) {
        TPagamentoParcial* pg = p->Pagamentos->AdicionaNovo();
        pg->Codpagamentoparcial = i;
        pg->Codpedido = 4242;
        // Payments are 100.25, 200.25 and 300.25, so the reals written have a fractional part.
        pg->Valorpago = 100.0 * i + 0.25;
        // Only the time of day varies: 20:01, 20:02 and 20:03, on the fixed date 1899-12-30.
        pg->Horapagamento = TTime(Quando(1899, 12, 30, 20, i, 0));
        pg->Datahorainsercao = TDateTime(Quando(2024, 5, 1, 20, i, 0));
        // The product is computed in 64 bits. For i = 3 it is 2962962963, beyond the 32-bit int
        // maximum of 2147483647.
        pg->Pix_txid = QStringLiteral("E%1").arg(qint64(i) * 987654321);
    }
    return p;
}

// gzip at level 9 and Base64 straight from zlib.
QString GzipCru(const QString& texto) {
    // The text is compressed as UTF-8 bytes, so accented characters take two bytes each.
    const QByteArray utf8 = texto.toUtf8();
    z_stream z{};
    // Window bits 31 is 15 plus 16, which asks zlib for a gzip header and trailer instead of the
    // zlib wrapper. Memory level 8 and the default strategy are zlib's usual settings.
    deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper bound on the compressed size for this input length. A single
    // deflate call with Z_FINISH can therefore write the whole stream into this buffer.
    QByteArray saida(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(utf8.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(utf8.constData()));
    z.avail_in = static_cast<uInt>(utf8.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes deflate actually wrote.
    saida.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    // Base64 output is plain ASCII, so converting it from Latin-1 to QString keeps every
    // character.
    return QString::fromLatin1(saida.toBase64());
}

// Turns seconds per call into a rate. For example, 300 mesas written in 1.5 ms per call print
// 200000 entidades/s. The name is left-aligned in 52 columns so the rates line up.
void Linha(const char* nome, double entidadesPorVez, double segundos) {
    std::printf("  %-52s %12.0f entidades/s\n", nome, entidadesPorVez / segundos);
}

}  // namespace

int main(int argc, char** argv) {
    // The QCoreApplication exists before any Qt or JSON layer work below.
    QCoreApplication app(argc, argv);
    // atof returns 0 for a non-numeric argument, which the floor then raises to 0.05 s per
    // measurement.
    if (argc > 1) segundosPorMedida = std::max(0.05, std::atof(argv[1]));
    // The JSON layer is initialised before any entity is written or read.
    IniciaCamadaJson();
    // Resets the shared format settings to a default-constructed TFormatSettings before any text
    // is written, so every measurement in this run uses the same settings.
    FormatSettings() = TFormatSettings();

    const auto pagina = Pagina();
    const auto pedido = Pedido();
    // Counts failed consistency checks. The exit status is 1 when any check fails; the ratio goals
    // printed below never affect it.
    int erros = 0;

    // The floor must write the very same text.
    QString piso;
    // Builds the floor's page text the way the layer writes a list: brackets, ", " between mesas,
    // and each mesa as a top-level object.
    piso.append(QLatin1Char('['));
    for (qsizetype i = 0; i < pagina->Count(); ++i) {
        if (i) piso.append(QLatin1String(", "));
        EscreveMesa(piso, (*pagina)[i], false);
    }
    piso.append(QLatin1Char(']'));
    const QString textoPagina = TJsonBr::ObjectListToJsonString(*pagina);
    QString pisoPedido;
    EscrevePedido(pisoPedido, *pedido, false);
    const QString textoPedido = pedido->ToJSON();
    // Both the page and the order must match exactly. A mismatch only prints a warning and counts
    // an error; every measurement still runs.
    if (piso != textoPagina || pisoPedido != textoPedido) {
        std::printf("ATENÇÃO: o escritor de referência não escreve o mesmo texto que a camada JSON\n");
        ++erros;
    }
    // 1 order + 20 products + 20 extras + 20 options + 3 payments = 64 entities per call, used in
    // every rate for the order.
    const int itensPedido = 1 + 20 * 3 + 3;  // the order, its items, extras, options, payments

    std::printf("Escrita JSON (%d mesas numa página; um pedido com 20 itens, %d entidades):\n", 300, itensPedido);
    // Storing the size in a volatile stops the compiler from discarding a call whose result is
    // otherwise unused. Every measured lambda here does the same.
    const double tPaginaJson = Mede([&] { volatile auto n = TJsonBr::ObjectListToJsonString(*pagina).size(); (void)n; });
    // Same loop as the check above, now timed. reserve(512) only sets the starting capacity; the
    // string still grows as the page is written.
    const double tPaginaPiso = Mede([&] {
        QString s;
        s.reserve(512);
        s.append(QLatin1Char('['));
        for (qsizetype i = 0; i < pagina->Count(); ++i) {
            if (i) s.append(QLatin1String(", "));
            EscreveMesa(s, (*pagina)[i], false);
        }
        s.append(QLatin1Char(']'));
        volatile auto n = s.size();
        (void)n;
    });
    // The Qt path pays for building every QJsonObject from the entities as well as for serialising
    // them compactly.
    const double tPaginaQt = Mede([&] {
        QJsonArray a;
        for (const auto& m : *pagina) a.append(ObjetoMesa(*m));
        volatile auto n = QJsonDocument(a).toJson(QJsonDocument::Compact).size();
        (void)n;
    });
    Linha("página, camada JSON (ObjectListToJsonString)", 300, tPaginaJson);
    Linha("página, escritor de referência (o piso)", 300, tPaginaPiso);
    Linha("página, QJsonDocument (objetos montados + toJson)", 300, tPaginaQt);
    // ToJSON writes the order as a top-level object, the same text EscrevePedido was checked
    // against above.
    const double tPedidoJson = Mede([&] { volatile auto n = pedido->ToJSON().size(); (void)n; });
    const double tPedidoPiso = Mede([&] {
        QString s;
        s.reserve(512);
        EscrevePedido(s, *pedido, false);
        volatile auto n = s.size();
        (void)n;
    });
    const double tPedidoQt = Mede([&] {
        volatile auto n = QJsonDocument(ObjetoPedido(*pedido)).toJson(QJsonDocument::Compact).size();
        (void)n;
    });
    Linha("pedido, camada JSON (ToJSON)", itensPedido, tPedidoJson);
    Linha("pedido, escritor de referência (o piso)", itensPedido, tPedidoPiso);
    Linha("pedido, QJsonDocument (objetos montados + toJson)", itensPedido, tPedidoQt);
    // A ratio above 1 means the layer is slower than the compared writer. The goals in brackets
    // are only printed, never checked.
    std::printf("  razão camada / piso, página:                    %6.2f   (meta <= 1.5)\n", tPaginaJson / tPaginaPiso);
    std::printf("  razão camada / piso, pedido:                    %6.2f   (meta <= 1.5)\n", tPedidoJson / tPedidoPiso);
    std::printf("  razão camada / QJsonDocument, página:           %6.2f\n", tPaginaJson / tPaginaQt);
    std::printf("  razão camada / QJsonDocument, pedido:           %6.2f\n", tPedidoJson / tPedidoQt);

    std::printf("\nLeitura JSON (o texto da página, %lld caracteres):\n", static_cast<long long>(textoPagina.size()));
    // Converted once, outside any timing, because QJsonDocument::fromJson takes UTF-8 bytes rather
    // than a QString.
    const QByteArray utf8Pagina = textoPagina.toUtf8();
    // The layer parses the QString already in memory, so no decoding is included in this
    // measurement.
    const double tLeCamada = Mede([&] { volatile int n = TJsonData(textoPagina).Count(); (void)n; });
    const double tLeQt = Mede([&] { volatile auto n = QJsonDocument::fromJson(utf8Pagina).array().size(); (void)n; });
    // Includes decoding UTF-8 into a QString, which puts the layer on the same input as
    // QJsonDocument::fromJson.
    const double tLeUtf8 = Mede([&] { volatile int n = TJsonData(QString::fromUtf8(utf8Pagina)).Count(); (void)n; });
    // Goes further than parsing by filling a list of TMesa entities. A null result counts as zero
    // mesas.
    const double tLeEntidades = Mede([&] {
        auto l = TJsonBr::JsonToObjectList<TMesa>(textoPagina);
        volatile auto n = l ? l->Count() : 0;
        (void)n;
    });
    Linha("documento da camada (TJsonData)", 300, tLeCamada);
    Linha("QJsonDocument::fromJson (UTF-8)", 300, tLeQt);
    Linha("documento da camada a partir de UTF-8", 300, tLeUtf8);
    Linha("entidades preenchidas (JsonToObjectList<TMesa>)", 300, tLeEntidades);
    std::printf("  razão camada / QJsonDocument::fromJson:         %6.2f   (meta <= 1.5)\n", tLeCamada / tLeQt);
    auto lidas = TJsonBr::JsonToObjectList<TMesa>(textoPagina);
    // Round trip: the page read back into entities must write exactly the same text again. A null
    // list also counts as an error.
    if (!lidas || TJsonBr::ObjectListToJsonString(*lidas) != textoPagina) {
        std::printf("ATENÇÃO: a página lida não escreve o mesmo texto\n");
        ++erros;
    }

    std::printf("\nTexto gzip (o texto da página):\n");
    // CompactaTextoGzip's output, decompressed through the zlib Base64 framework with the gzip
    // format, must give back the page's JSON exactly.
    if (NovoZLibBase64()->Decompress().GZip().Text(CompactaTextoGzip(textoPagina))->AsString() != textoPagina) {
        std::printf("ATENÇÃO: o texto gzip não volta ao JSON\n");
        ++erros;
    }
    const double tGzip = Mede([&] { volatile auto n = CompactaTextoGzip(textoPagina).size(); (void)n; });
    // Raw zlib at level 9 plus Base64 serves as the reference the layer's gzip road is compared
    // with.
    const double tCru = Mede([&] { volatile auto n = GzipCru(textoPagina).size(); (void)n; });
    Linha("CompactaTextoGzip (com os MD5)", 300, tGzip);
    Linha("zlib nível 9 + Base64", 300, tCru);
    std::printf("  razão CompactaTextoGzip / zlib cru:             %6.2f   (meta <= 1.2)\n", tGzip / tCru);
    // ToGzip covers both writing the order's JSON and compressing it, so this rate is not
    // comparable with the page's gzip rates above.
    const double tToGzip = Mede([&] { volatile auto n = pedido->ToGzip().size(); (void)n; });
    Linha("pedido, ToGzip (JSON + gzip)", itensPedido, tToGzip);
    // Returns 1 when any of the four consistency checks failed, and 0 otherwise, whatever the
    // measured ratios were.
    return erros ? 1 : 0;
}
