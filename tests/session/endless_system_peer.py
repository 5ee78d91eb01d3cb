#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1:80 whose system route ("/api/core/v1/system") answers a body
that never ends: the start of a JSON object with a name that goes on without end. It prints
"closed N" each time a client closes such an answer. Every other request is answered
"404 Not Found". It runs until its standard input ends.
"""
import socket
import sys
import threading

closed = 0
lock = threading.Lock()


def serve(peer):
    global closed
    try:
        head = b""
        while b"\r\n\r\n" not in head:
            part = peer.recv(4096)
            if not part:
                return
            head += part
        target = head.split(b" ", 2)[1]
        if not target.startswith(b"/api/core/v1/system"):
            peer.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        peer.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                     b"Content-Length: 100000000000\r\n\r\n{\"name\": \"")
        block = b"x" * (1 << 20)
        try:
            while True:
                peer.sendall(block)
        except OSError:
            pass
        with lock:
            closed += 1
            print("closed %d" % closed, flush=True)
    finally:
        peer.close()


def accept(server):
    while True:
        peer, _ = server.accept()
        threading.Thread(target=serve, args=(peer,), daemon=True).start()


server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 80))
server.listen(8)
threading.Thread(target=accept, args=(server,), daemon=True).start()
print("listening", flush=True)
sys.stdin.read()
