#pragma once
// Qt's own texts (socket errors, standard dialog buttons and captions) in
// Brazilian Portuguese, like the rest of the program.

class QTranslator;

// Loads Qt's pt_BR translations (Debian's qt6-translations-l10n) from Qt's
// translations folder and installs them in the application. Returns the
// installed translator (owned by the application; deleting it uninstalls
// it), or nullptr when the translations are not there.
QTranslator* CarregaTraducoesQt();
