#pragma once
// What the program does with a text received from the turnstile controller:
// which lines go to the status log, whether it is an access request, and the
// card code to decide on. Pure code: no sockets, no database.
#include <QString>
#include <QStringList>

#include <optional>

namespace catraca {

// Answers sent to the controller.
inline const QString TextoAcessoLiberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");
inline const QString TextoAcessoNegado = QStringLiteral("01+REON+00+30]5]Acesso Negado]");

// The link's status lines: catraca/errossocket.h.

}  // namespace catraca

// True when the text is an access request: from its third character on it
// begins with "+REON+00+0" or "+REON+000+0" (exact case; the first two
// characters are not looked at).
bool EhRequisicaoAcesso(const QString& texto);

// The second field of the text split at every "]"; empty without a "]".
QString ObterCodigoAcesso(const QString& texto);

// Removes leading "0" characters, always keeping the last character:
// "00123" -> "123", "000" -> "0", "" -> "".
QString RemoveZerosEsquerda(const QString& texto);

// True when the text holds only characters with codes 0 to 32 (or nothing).
bool SoBrancos(const QString& texto);

// True when the text holds a control character (codes 0 to 31 and 127 to
// 159). No tab is named with one, so such a card code is never a real card.
bool TemCaractereControle(const QString& texto);

// Characters of a received text the status log shows; a longer text is shown
// cut, followed by its length: "…(65535 caracteres)". The log is bounded in
// bytes as well as in lines, whatever the controller sends.
constexpr qsizetype MaxTextoStatus = 256;
QString TextoParaStatus(const QString& texto);

// What to do with one received text.
struct TratamentoTexto {
    QStringList linhasLog;          // added to the status log, in order
    std::optional<QString> codigo;  // set: this card code is answered
    // With a code: deny it without asking the access decision (the code
    // holds a control character, so it can match no tab).
    bool negado = false;
};

// The text is logged (cut when long, see TextoParaStatus) followed by an
// empty line; the whole text is what is decided on. A request with a card code
// that is not blank asks for a decision on the code without leading zeros
// (untrimmed), or is denied outright when the code holds a control
// character; anything else gets no answer.
TratamentoTexto TrataTextoRecebido(const QString& texto);
