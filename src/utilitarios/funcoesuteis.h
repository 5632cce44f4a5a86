#pragma once
// Routines the whole program calls: the error log, memory trim, the
// remote-support launcher and process terminator. The alert and the prompt
// live in alerta.h and obtercampo.h, the text routines in textos.h.
#include "utilitarios/alerta.h"
#include "utilitarios/obtercampo.h"
#include "utilitarios/textos.h"

#include <QDateTime>
#include <QString>
#include <functional>

// ---- error log ----------------------------------------------------------

// Date and time in the system's short date and long time formats.
QString TextoDataHoraSistema(const QDateTime& quando);
// File name stamp: the date-time text with "/" and ":" turned into "-" and
// blanks into "_".
QString CarimboArquivo(const QDateTime& quando);
// The error log: the executable's path with the extension ".log", in the
// program folder.
QString CaminhoLogErro();
// The eight lines of one entry, each ending in CR LF.
QString EntradaLogErro(const QDateTime& quando, const QString& pastaPrograma, const QString& modulo,
                       const QString& tabela, const QString& rotina, const QString& mensagem);
// Appends one entry to the error log (creating the "LOG" folder beside it)
// and, with `mostra`, shows the message in an alert (TAPressioneESC). When
// the "LOG" folder cannot be created or the log cannot be written the message
// is still shown (with `mostra`) and then EInOutError reports the failure.
void GravaLogErro(const QString& modulo, const QString& tabela, const QString& rotina, const QString& mensagem,
                  bool mostra);
// Clock of the error log; an empty function goes back to the system clock.
void DefineRelogioLogErro(std::function<QDateTime()> relogio);

// ---- memory ------------------------------------------------------------

// Gives unused heap memory back to the system and processes pending events.
void LiberaMemoria();

// ---- processes and the remote-support tool -----------------------------

// Ends every process whose executable file name or full path equals `nome`
// (ignoring case). Result of the last attempt; false when none matched.
bool FinalizaProcesso(const QString& nome);

// Ends the running remote-support tool and starts it again from the program
// folder, first fetching and unpacking its archive when the archive is not
// there. The download address comes from the configuration ([suporte] url);
// a downloaded archive is kept only when it came over verified HTTPS or
// matches the configured SHA-256 ([suporte] sha256), and is unpacked only
// inside the program folder. Both the download and the unpacking are capped
// in size (LimiteDownloadSuporte, LimiteDescompactacao). The download runs
// off the window's thread with a progress window and "Cancelar"
// (BaixaHttpComProgresso); a cancelled download keeps nothing. A call made
// while a download is running returns at once.
void ExecutaSuporte();

// Most bytes of the tool's archive kept in memory while it is fetched:
// [suporte] limitedownloadmb megabytes (256 when missing, not a whole number
// or not above 0). A larger answer is dropped and counts as a failed fetch.
qint64 LimiteDownloadSuporte();

// File names of the tool in the program folder ("PavikSuporte" here, the
// Windows name "PavikSuporte.exe" also accepted) and of its archive.
QString NomeExecutavelSuporte();
QString NomeArquivoSuporte();
