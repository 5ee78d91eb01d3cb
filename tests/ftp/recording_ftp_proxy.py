#!/usr/bin/env python3
"""A control-connection proxy that prints every line a client sends to the server, as
"> LINE", before forwarding it.

    recording_ftp_proxy.py SERVER_PORT [LISTEN_PORT]

Prints "ready PORT" once it listens on 127.0.0.1, then serves until its standard input ends.
Data connections go straight to the server: its passive replies name 127.0.0.1.
"""
import socket
import sys
import threading

UPSTREAM = int(sys.argv[1])


def pump_replies(server, client):
    try:
        while True:
            chunk = server.recv(65536)
            if not chunk:
                break
            client.sendall(chunk)
    except OSError:
        pass
    try:
        client.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def serve(client):
    server = socket.create_connection(("127.0.0.1", UPSTREAM))
    threading.Thread(target=pump_replies, args=(server, client), daemon=True).start()
    buffered = b""
    try:
        while True:
            chunk = client.recv(65536)
            if not chunk:
                break
            buffered += chunk
            while b"\n" in buffered:
                line, buffered = buffered.split(b"\n", 1)
                print("> " + line.decode(errors="replace").rstrip("\r"), flush=True)
                server.sendall(line + b"\n")
    except OSError:
        pass
    try:
        server.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0))
    listener.listen(16)
    print("ready %d" % listener.getsockname()[1], flush=True)

    def accept():
        while True:
            client, _ = listener.accept()
            threading.Thread(target=serve, args=(client,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
