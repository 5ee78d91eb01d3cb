#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1:80 whose media library change stream never ends an event.

Each request for the change stream ("/api/core/dev/sse") is answered with a stream that sends
one "data:" field longer than the client's limit (the size given in MiB as the first argument)
without ever ending it, and prints "stream N" once it has sent it all. Every other request is
answered "404 Not Found". It runs until its standard input ends.
"""
import socket
import sys
import threading

size = int(sys.argv[1]) << 20
streams = 0
lock = threading.Lock()


def serve(peer):
    global streams
    try:
        head = b""
        while b"\r\n\r\n" not in head:
            part = peer.recv(4096)
            if not part:
                return
            head += part
        target = head.split(b" ", 2)[1]
        if not target.startswith(b"/api/core/dev/sse"):
            peer.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        peer.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                     b"Cache-Control: no-cache\r\n\r\ndata: ")
        block = b"x" * (1 << 20)
        sent = 0
        try:
            while sent < size:
                peer.sendall(block)
                sent += len(block)
        except OSError:
            # The client gave the stream up before its end.
            pass
        with lock:
            streams += 1
            print("stream %d" % streams, flush=True)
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
