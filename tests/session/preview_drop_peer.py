#!/usr/bin/env python3
"""A preview server on 127.0.0.1:11061 whose first stream ends at once.

It prints "listening", closes the first connection it takes as soon as it is made and prints
"dropped", then takes the next one, prints "again" and keeps it open until its standard input
ends.
"""
import socket
import sys

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 11061))
server.listen(4)
print("listening", flush=True)
first, _ = server.accept()
first.close()
print("dropped", flush=True)
second, _ = server.accept()
print("again", flush=True)
sys.stdin.read()
