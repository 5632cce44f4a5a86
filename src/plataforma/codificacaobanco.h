#pragma once
// Which characters a database can hold, by the name of its encoding as the
// server gives it (PostgreSQL's server_encoding: "UTF8", "LATIN1",
// "WIN1252", "SQL_ASCII", ...). The program's session always speaks UTF-8
// to the server, which converts every text it receives into the database's
// encoding and refuses a statement carrying a character that has no form
// there; these rules let the program know beforehand.
#include <QString>

// True when a database of that encoding can hold the character. Known:
// UTF8 (any character), SQL_ASCII (any, stored as its UTF-8 bytes), LATIN1
// (U+0001-U+00FF), WIN1252 (U+0001-U+007F, U+00A0-U+00FF and the 27
// printable characters Windows places at 0x80-0x9F). NUL fits none of them.
// An encoding the program does not know is taken to hold every character
// (the server still has the last word).
bool CodificacaoGuarda(const QString& codificacao, char32_t c);

// The distinct characters of `texto` that a database of that encoding
// cannot hold, in order of first appearance (empty: the text fits).
QString CaracteresForaDaCodificacao(const QString& texto, const QString& codificacao);

// `texto` without the characters a database of that encoding cannot hold.
QString SoCaracteresDaCodificacao(const QString& texto, const QString& codificacao);

// The message of a value typed in a field that the database cannot hold,
// naming the field and the characters: "O campo 'Cidade' contém caracteres
// que o banco de dados (LATIN1) não aceita: ā ō".
QString MensagemCaracteresForaDoBanco(const QString& campo, const QString& caracteres, const QString& codificacao);

// The server's refusal of a text its database cannot hold (SQLSTATE 22P05,
// "character with byte sequence 0xc4 0x81 in encoding "UTF8" has no
// equivalent in encoding "LATIN1""), said plainly: "O texto informado contém
// caracteres que o banco de dados (LATIN1) não aceita: ā". Any other error
// comes back as it was. For a statement whose values the program did not
// check beforehand (a search typed by the user).
QString MensagemErroCodificacao(const QString& mensagem, const QString& estadoSql);
