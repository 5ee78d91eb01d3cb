#!/usr/bin/env python3
"""A patch-link server that misbehaves on purpose, on 127.0.0.1:11060.

It takes one connection, reads the client's first line (its "get"), answers with a small scene
and prints "scene". Then it waits for a line on its standard input and sends what the mode
asks for, prints "sent", and keeps the connection open until its standard input ends.

Modes:
  same N      N replaces of one player's name ("n0" ... ), then the name "last"
  distinct N  N replaces, each of a property path of its own
  skeleton    removals of the scene's fixed objects and of paths that name nothing, then the
              player's name "after"
  odd         values nested 100,000 deep, numbers beyond every machine type, lines that are no
              JSON, then the player's name "after"
"""
import socket
import sys


def line(ops):
    return ("[" + ",".join(ops) + "]\n").encode()


def replace(path, value):
    return '{"op":"replace","path":"%s","value":%s}' % (path, value)


NAME = "/device/players/0/properties/name"


def main():
    mode = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 11060))
    server.listen(1)
    print("listening", flush=True)
    peer, _ = server.accept()
    reader = peer.makefile("rb")
    reader.readline()
    peer.sendall(line(['{"op":"add","path":"/device/players/0","value":{}}',
                       replace(NAME, '"start"')]))
    print("scene", flush=True)
    sys.stdin.readline()
    try:
        if mode == "same":
            chunk = []
            for i in range(count):
                chunk.append(line([replace(NAME, '"n%d"' % i)]))
                if len(chunk) == 1000:
                    peer.sendall(b"".join(chunk))
                    chunk = []
            chunk.append(line([replace(NAME, '"last"')]))
            peer.sendall(b"".join(chunk))
        elif mode == "distinct":
            chunk = []
            for i in range(count):
                chunk.append(line([replace("/device/players/0/properties/p%d" % i, str(i))]))
                if len(chunk) == 1000:
                    peer.sendall(b"".join(chunk))
                    chunk = []
            peer.sendall(b"".join(chunk))
        elif mode == "odd":
            # Values no server sends: nesting far deeper than any scene, numbers beyond every
            # machine type, and lines that are no JSON; then the player's name "after".
            deep = "[" * 100000 + "]" * 100000
            deep_object = '{"a":' * 100000 + "1" + "}" * 100000
            values = [deep, deep_object, "1e999", "-1e999", "9" * 400, "1" + "0" * 100000,
                      '"\\ud800"', '"' + "\\u0000" * 10 + '"']
            for value in values:
                peer.sendall(line([replace(NAME, value)]))
            for text in ["{", "[{]", "]", "[" * 100000, '[{"op":"replace","path":' + deep + "}]",
                         '[{"op":"add","path":"/device/players/0/properties/' + "x" * 100000 +
                         '","value":1}]']:
                peer.sendall((text + "\n").encode())
            peer.sendall(line([replace(NAME, '"after"')]))
        elif mode == "skeleton":
            paths = ["", "/", "/device", "/device/players", "/device/system",
                     "/device/system/gpus", "/device/system/discovery", "/device/timecodes",
                     "/device/timecodes/sources", "/device/showConfiguration", "/nothing/here",
                     "/device/players/7", "/device/players/0/properties/name"]
            for path in paths:
                peer.sendall(line(['{"op":"remove","path":"%s"}' % path]))
            peer.sendall(line([replace(NAME, '"after"')]))
    except OSError:
        # The client dropped the link: what this peer is here to show.
        pass
    print("sent", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
