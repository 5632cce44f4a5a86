#pragma once
// The program folder and the two configuration files beside the executable:
// "padroes.ini", shipped with the program, holds the built-in defaults that
// must not live in the code (passwords, accounts, download addresses);
// "arquivo.ini", the installation's own file, overrides any of them.
#include <QString>
#include <QtGlobal>

#include <optional>

// Full path of the running executable.
QString CaminhoExecutavel();
// Folder of the executable, with the trailing separator.
QString PastaPrograma();
// PastaPrograma() + "arquivo.ini".
QString CaminhoArquivoIni();
// PastaPrograma() + "padroes.ini".
QString CaminhoArquivoPadroes();

// The value of padroes.ini, or seAusente when the file or the key is missing.
QString ValorPadrao(const QString& secao, const QString& chave, const QString& seAusente = QString());
// The value of arquivo.ini when the key is there, else ValorPadrao().
QString ValorConfiguracao(const QString& secao, const QString& chave, const QString& seAusente = QString());

// The whole number a text holds (decimal digits, an optional sign; blanks at
// the ends ignored) when it lies within minimo..maximo; none for an empty
// text, anything else, or a number out of those bounds.
std::optional<qint64> InteiroDeTexto(const QString& texto, qint64 minimo, qint64 maximo);
// The whole number of a setting: InteiroDeTexto of ValorConfiguracao (so a
// key that arquivo.ini holds empty hides padroes.ini's value); none when the
// key is missing, empty, not a whole number or out of bounds: the caller's
// default then applies.
std::optional<qint64> InteiroConfiguracao(const QString& secao, const QString& chave, qint64 minimo, qint64 maximo);
// A size limit set in MiB, in bytes: a whole number of MiB from 1 up
// (InteiroConfiguracao), else `padraoMiB`.
qint64 LimiteConfiguracaoMiB(const QString& secao, const QString& chave, qint64 padraoMiB);

// Moves the program folder somewhere else (with or without the trailing
// separator); an empty text goes back to the executable's folder. Used to run
// the program's file handling against a folder of its own, as tests do.
void DefinePastaPrograma(const QString& pasta);
