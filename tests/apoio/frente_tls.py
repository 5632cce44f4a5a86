#!/usr/bin/python3
"""TLS in front of a plain TCP server on loopback, for the HTTPS tests: every
connection it accepts (TLS with the certificate given) is joined to a new
connection to 127.0.0.1:PORT, bytes copied both ways until either side ends.
Prints the port it listens on, then serves until killed.

    frente_tls.py CERT KEY PORT
"""
import asyncio
import socket
import ssl
import sys

cert, chave, destino = sys.argv[1], sys.argv[2], int(sys.argv[3])


async def copia(leitor, escritor):
    try:
        while True:
            dados = await leitor.read(65536)
            if not dados:
                break
            escritor.write(dados)
            await escritor.drain()
    except (ConnectionError, ssl.SSLError, OSError):
        pass


async def atende(cliente_le, cliente_escreve):
    try:
        servidor_le, servidor_escreve = await asyncio.open_connection("127.0.0.1", destino)
    except OSError:
        cliente_escreve.close()
        return
    idas = asyncio.ensure_future(copia(cliente_le, servidor_escreve))
    voltas = asyncio.ensure_future(copia(servidor_le, cliente_escreve))
    # Either side ending ends both (the answers close their connection).
    await asyncio.wait([idas, voltas], return_when=asyncio.FIRST_COMPLETED)
    for e in (servidor_escreve, cliente_escreve):
        try:
            e.close()
        except (ConnectionError, ssl.SSLError, OSError):
            pass
    idas.cancel()
    voltas.cancel()


def main():
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(cert, chave)
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    print(s.getsockname()[1], flush=True)
    laco = asyncio.new_event_loop()
    asyncio.set_event_loop(laco)
    # A client that refuses the certificate is no news here.
    laco.set_exception_handler(lambda laco, contexto: None)
    laco.run_until_complete(asyncio.start_server(atende, sock=s, ssl=contexto))
    laco.run_forever()


main()
