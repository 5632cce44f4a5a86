#pragma once
// Which characters a database can hold, by the name of its encoding as the
// server gives it (PostgreSQL's server_encoding: "UTF8", "LATIN1",
// "WIN1252", "SQL_ASCII", ...). The program's session always speaks UTF-8
// to the server, which converts every text it receives into the database's
// encoding and refuses a statement carrying a character that has no form
// there; these rules let the program know beforehand.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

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

// The distinct characters of `texto` that a MariaDB/MySQL column of that
// character set cannot hold ("latin1", which is Windows-1252 there,
// "ascii", "utf8"/"utf8mb3", with no character beyond U+FFFF; any other set
// is taken to hold everything).
QString CaracteresForaDoConjuntoMySQL(const QString& texto, const QString& conjunto);

// The message of a value typed in a field that the database cannot hold,
// naming the field and the characters: "O campo 'Cidade' contém caracteres
// que o banco de dados (LATIN1) não aceita: ā ō".
QString MensagemCaracteresForaDoBanco(const QString& campo, const QString& caracteres, const QString& codificacao);

// How long `texto` is in a character column with a declared length
// (character varying(n), character(n)) of a database of that encoding, in
// the measure the server holds it to n: bytes on SQL_ASCII (the database
// keeps the UTF-8 bytes the session sends, "Ç" is two), characters on every
// other encoding (also in a MariaDB column, whatever its character set).
// Blanks at the end are left out: the server drops those past n instead of
// refusing the text, so the text fits when this is n or less.
qsizetype ComprimentoNoBanco(const QString& texto, const QString& codificacao);

// The message of a value typed in a field that is longer than its column
// holds: "O campo 'Cidade' aceita no máximo 41 caracteres no banco de dados
// (UTF8); o texto informado tem 45." (in bytes on SQL_ASCII).
QString MensagemTextoLongoParaOBanco(const QString& campo, int maximo, qsizetype comprimento,
                                     const QString& codificacao);

// The server's refusal of a text its database cannot hold (SQLSTATE 22P05,
// "character with byte sequence 0xc4 0x81 in encoding "UTF8" has no
// equivalent in encoding "LATIN1""), said plainly: "O texto informado contém
// caracteres que o banco de dados (LATIN1) não aceita: ā". Any other error
// comes back as it was. For a statement whose values the program did not
// check beforehand (a search typed by the user).
QString MensagemErroCodificacao(const QString& mensagem, const QString& estadoSql);

// ---- Letter case ignored whatever the server's locale ----------------------
// A database's locale decides what its upper() and ilike fold: one whose
// character type is C (the usual way to make a LATIN1 or WIN1252 database
// on a server whose locales are UTF-8) folds ASCII only, so "são paulo" and
// "SÃO PAULO" differ there. The program folds by itself instead: every
// letter is taken to one letter of its case family (the program's own
// Unicode rules, as QChar gives them), among the letters the database holds.
// On the server that is upper() followed by a translate() of what upper()
// left out (or did otherwise), worked out once per session from what the
// server's upper() makes of those letters.
// A SQL_ASCII database keeps bytes, not characters: there the server folds
// ASCII letters alone, and so does the program (soAscii), so that a word
// finds the same rows whether the server or the program compares.
// One rule per session (TConexao::DobraCaixa): the server's side (Sql,
// SqlCom) and the program's side (Texto) fold alike.
struct TDobraCaixa {
    QString de;    // characters as the server's upper() gives them
    QString para;  // the letter each one is taken to
    bool mysql = false;  // MariaDB: its upper() follows the column's character set
    bool soAscii = false;  // SQL_ASCII: only ASCII letters fold

    // SQL of the text expression `expressao` folded; `parametro` names the
    // two parameters it uses (":<parametro>_de", ":<parametro>_para"), bound
    // with Parametros (none when nothing is to be translated).
    QString Sql(const QString& expressao, const QString& parametro) const;
    QList<QPair<QString, QVariant>> Parametros(const QString& parametro) const;
    // True when the fold translates after upper() (de and para are then
    // needed in the statement).
    bool Traduz() const { return !mysql && !de.isEmpty(); }
    // The same fold with the two texts written by the caller: `sqlDe` and
    // `sqlPara` are the statement's forms of de and para (parameters or
    // literals), unused when Traduz() is false.
    QString SqlCom(const QString& expressao, const QString& sqlDe, const QString& sqlPara) const;
    // The program's side of the same fold, for what it compares itself (the
    // datasets' own filters, the live filter and Locate): DobraTexto, or
    // ASCII letters alone on SQL_ASCII.
    QString Texto(const QString& texto) const;
    bool operator==(const TDobraCaixa&) const = default;
};

// Every letter a database of that encoding holds that has a letter of
// another case there too (ASCII included), in code point order: what the
// server's upper() is asked about. None on SQL_ASCII: such a database keeps
// bytes, not characters, and its translate() would take a letter of several
// bytes apart byte by byte ("ô" and "Õ" share their first byte); only
// upper() folds there, ASCII alone.
QString LetrasComOutraCaixa(const QString& codificacao);
// The letter each of those is taken to: one letter per case family among
// those the encoding holds (the capital when it holds it).
char32_t LetraDaFamilia(const QString& codificacao, char32_t c);
// The fold of a session, from `letras` (LetrasComOutraCaixa) and what the
// server's upper() made of them, character by character (on SQL_ASCII, no
// letters: ASCII alone).
TDobraCaixa DobraCaixaDoServidor(const QString& codificacao, const QString& letras, const QString& maiusculas);

// The same rule in the program for a database that holds characters: every
// letter taken to the letter of its case family (LetraDaFamilia over every
// character). Two texts that differ only in letter case fold to the same
// text, as they do on the server. What compares for a session goes through
// its TDobraCaixa::Texto, which is this but on SQL_ASCII.
QString DobraTexto(const QString& texto);
