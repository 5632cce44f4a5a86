#pragma once
// The program folder and the two configuration files beside the executable:
// "padroes.ini", shipped with the program, holds the built-in defaults that
// must not live in the code (passwords, accounts, download addresses);
// "arquivo.ini", the installation's own file, overrides any of them.
#include <QString>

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

// Moves the program folder somewhere else (with or without the trailing
// separator); an empty text goes back to the executable's folder. Used to run
// the program's file handling against a folder of its own, as tests do.
void DefinePastaPrograma(const QString& pasta);
