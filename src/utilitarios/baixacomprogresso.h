#pragma once
// A download a window waits for: BaixaHttp runs as a background task
// (TTarefaFundo) while the window's thread keeps its event loop going (the
// windows stay painted). When the transfer takes more than a moment, a
// progress window ("FProgressoDownload") shows how much has come, with
// "Cancelar"; while it is shown the other windows take no input.
#include <QString>
#include <QtGlobal>

// Declared in servicos/baixahttp.h, which a caller includes to use the
// result: this header does not hand the services' headers on to whoever
// includes it.
struct TResultadoBaixa;

// Same arguments and results as BaixaHttp; `texto` is the line the progress
// window shows. "Cancelar" (or Esc) stops the transfer: EBaixaCancelada is
// raised once the transfer has let go. Nothing is written anywhere: the
// caller keeps the bytes only when the whole body came.
TResultadoBaixa BaixaHttpComProgresso(const QString& url, const QString& texto, int tempoLimiteSegundos = 120,
                                      qint64 tamanhoMaximo = 0);

// How long a transfer runs before its progress window shows (milliseconds).
inline constexpr int EsperaJanelaDownloadMs = 400;
