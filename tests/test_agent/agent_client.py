#!/usr/bin/env python3
"""A UI test script's side of the test agent's wire, as the tests drive it.

Connects to 127.0.0.1:13370 (waiting for the program to listen), sends each request given on
the command line on the one connection, one request per round trip, and prints one JSON line
per reply. A request starting with "raw:" is sent as the bytes after the prefix and expects the
two unframed bytes "{}"; any other is a framed request: an 8-byte big-endian length, then that
many bytes of indented JSON with sorted keys.
"""
import json
import os
import socket
import struct
import sys
import time

HOST, PORT = "127.0.0.1", 13370
# How long to wait for the program: the calling test stretches it on a loaded machine.
PATIENCE_S = float(os.environ.get("AGENT_CLIENT_PATIENCE_S", "60"))


def connect(patience_s=PATIENCE_S):
    deadline = time.monotonic() + patience_s
    while True:
        try:
            return socket.create_connection((HOST, PORT), timeout=PATIENCE_S)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)


def receive_exactly(sock, count):
    data = b""
    while len(data) < count:
        piece = sock.recv(count - len(data))
        if not piece:
            break
        data += piece
    return data


def sorted_keys(body):
    ok = [True]

    def check(pairs):
        keys = [key for key, _ in pairs]
        if keys != sorted(keys):
            ok[0] = False
        return dict(pairs)

    json.loads(body, object_pairs_hook=check)
    return ok[0]


def indented_layout(text):
    # Qt's indented layout: four spaces a level, no tabs, a final line feed.
    if not text.endswith("\n"):
        return False
    for line in text.rstrip("\n").split("\n"):
        indent = len(line) - len(line.lstrip(" "))
        if indent % 4 or line.startswith("\t"):
            return False
    return True


def main(requests):
    sock = connect()
    for request in requests:
        if request.startswith("raw:"):
            sock.sendall(request[4:].encode())
            reply = receive_exactly(sock, 2)
            print(json.dumps({"request": request, "raw": reply.decode(errors="replace")}))
            continue
        sock.sendall(request.encode())
        header = receive_exactly(sock, 8)
        (length,) = struct.unpack(">Q", header)
        body = receive_exactly(sock, length)
        text = body.decode()
        print(json.dumps({
            "request": request,
            "length": length,
            "received": len(body),
            "sortedKeys": sorted_keys(text),
            "indentedLayout": indented_layout(text),
            "reply": json.loads(text),
        }))
    sock.close()


if __name__ == "__main__":
    main(sys.argv[1:])
