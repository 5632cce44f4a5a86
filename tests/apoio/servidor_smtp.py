#!/usr/bin/python3
"""SMTP server for the e-mail tests: TLS from the start of the connection
(SMTPS) with the certificate given, AUTH against one account, and every
message received saved in a folder as NNN.eml (the raw text) and NNN.json
(envelope, decoded subject and body, header names, raw header lines), decoded
by Python's own e-mail parser. Prints the port it listens on, then serves until
killed. The modes:
- "mudo-apos-data": keeps each message it receives and then never answers
  again on that connection (neither the end of DATA nor QUIT);
- "recusa-ecoando": refuses every login, its 535 repeating the account and
  the password it got;
- "ehlo-recusado-mudo": refuses EHLO with 554 and then never answers again
  on that connection (the HELO that follows included);
- "starttls-recusado": plain SMTP offering STARTTLS, which it refuses with 454.

    servidor_smtp.py CERT KEY FOLDER USER PASSWORD [MODE]
"""
import asyncio
import email
import email.header
import email.utils
import email.policy
import json
import os
import re
import socket
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult

cert, chave, pasta, usuario, senha = sys.argv[1:6]
modo = sys.argv[6] if len(sys.argv) > 6 else ""
mudo = modo == "mudo-apos-data"


def nome_remetente(bruto):
    """The sender's name as a mail reader shows it: RFC 2047 words decoded
    with the whitespace between adjacent words dropped (the e-mail parser of
    the default policy keeps that whitespace inside address names)."""
    cru = email.message_from_bytes(bruto, policy=email.policy.compat32)["From"] or ""
    cru = re.sub(r"\r?\n[ \t]", " ", str(cru))
    decodificado = str(email.header.make_header(email.header.decode_header(cru)))
    return email.utils.parseaddr(decodificado)[0]


class Guarda:
    def __init__(self):
        self.n = 0

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        base = os.path.join(pasta, "%03d" % self.n)
        bruto = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(bruto)
        msg = email.message_from_bytes(bruto, policy=email.policy.default)
        dados = {
            "de": envelope.mail_from,
            "para": envelope.rcpt_tos,
            "assunto": str(msg["subject"]),
            "corpo": msg.get_content(),
            "cabecalhos": list(msg.keys()),
            "to": str(msg["to"]),
            "cc": str(msg["cc"]),
            "from": str(msg["from"]),
            "nome_from": nome_remetente(bruto),
            # The header lines as they came (folded lines apart), CR LF cut.
            "linhas": bruto.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace").split("\r\n"),
        }
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(dados, f, ensure_ascii=False)
        if mudo:
            await asyncio.Event().wait()
        return "250 OK"


def autentica(server, session, envelope, mecanismo, dados):
    if modo == "recusa-ecoando":
        recebido = (dados.login + b" " + dados.password).decode("ascii", "replace")
        return AuthResult(success=False, handled=False, message="535 5.7.8 Recusado: recebi " + recebido)
    ok = dados.login == usuario.encode() and dados.password == senha.encode()
    # handled=False: the server itself answers "535" to a refused login.
    return AuthResult(success=ok, handled=False)


class Smtp(SMTP):
    async def smtp_EHLO(self, arg):
        if modo == "ehlo-recusado-mudo":
            return await self.push("554 5.7.1 EHLO recusado")
        return await super().smtp_EHLO(arg)

    async def smtp_HELO(self, arg):
        if modo == "ehlo-recusado-mudo":
            await asyncio.Event().wait()
        return await super().smtp_HELO(arg)

    async def smtp_STARTTLS(self, arg):
        if modo == "starttls-recusado":
            return await self.push("454 4.7.0 TLS indisponivel")
        return await super().smtp_STARTTLS(arg)


def main():
    warnings.simplefilter("ignore")
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(cert, chave)
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print(s.getsockname()[1], flush=True)
    guarda = Guarda()
    laco = asyncio.new_event_loop()
    asyncio.set_event_loop(laco)

    starttls = modo == "starttls-recusado"

    def protocolo():
        # With STARTTLS the connection starts plain and the server offers it.
        return Smtp(guarda, hostname="localhost", authenticator=autentica, auth_required=True,
                    auth_require_tls=False, tls_context=contexto if starttls else None)

    servidor = laco.run_until_complete(
        laco.create_server(protocolo, sock=s, ssl=None if starttls else contexto))
    try:
        laco.run_forever()
    finally:
        servidor.close()


main()
