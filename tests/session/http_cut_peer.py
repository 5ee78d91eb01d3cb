#!/usr/bin/env python3
"""The server's HTTP port as the program meets it, on 127.0.0.1:80, passing every connection on to
the loopback server's own HTTP port (the first argument), until told to cut a library edit.

Commands, a line each on standard input:
  swallow  the next PATCH request is read whole and never passed on
  drop     the next PATCH request is passed on, and the first bytes of the server's answer (the
           server has applied the edit by then) are dropped
  open     listen again; prints "listening"
A cut asked for is acknowledged with "armed". In both cuts the listener is closed before the
request's connection, so that a client sending the request again is refused, and "cut" is printed.
Each line printed ends with its number, counted from 1, so that a reader tells one from the next.
"""
import socket
import sys
import threading

lock = threading.Lock()
listener = None
mode = None  # "swallow" or "drop" while a cut is asked for
said = 0


def say(word):
    global said
    with lock:
        said += 1
        print("%s %d" % (word, said), flush=True)


def listen():
    global listener
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 80))
    server.listen(16)
    server.settimeout(0.05)
    with lock:
        listener = server
    say("listening")


def cut(client, upstream):
    global listener
    with lock:
        if listener is not None:
            listener.close()
            listener = None
    say("cut")
    # shutdown() first: a file made of the socket by another thread keeps close() from ending it.
    for end in (client, upstream):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            end.close()
        except OSError:
            pass


def read_request(reader):
    """One request's bytes (head and Content-Length body) and its method; None at the end."""
    head = b""
    while not head.endswith(b"\r\n\r\n"):
        line = reader.readline()
        if not line:
            return None, None
        head += line
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    body = reader.read(length) if length else b""
    return head + body, head.split(b" ", 1)[0]


def serve(client, port):
    global mode
    upstream = socket.create_connection(("127.0.0.1", port))
    dropping = threading.Event()

    def answers():
        try:
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                if dropping.is_set():
                    cut(client, upstream)
                    return
                client.sendall(data)
        except OSError:
            pass
        try:
            client.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    threading.Thread(target=answers, daemon=True).start()
    reader = client.makefile("rb")
    try:
        while True:
            request, method = read_request(reader)
            if request is None:
                break
            with lock:
                wanted = mode if method == b"PATCH" else None
                if wanted:
                    mode = None
            if wanted == "swallow":
                cut(client, upstream)
                return
            if wanted == "drop":
                dropping.set()
            upstream.sendall(request)
    except OSError:
        pass
    try:
        upstream.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def accept(port):
    while True:
        with lock:
            server = listener
        if server is None:
            threading.Event().wait(0.05)
            continue
        try:
            client, _ = server.accept()
        except (socket.timeout, OSError):
            continue
        client.settimeout(None)
        threading.Thread(target=serve, args=(client, port), daemon=True).start()


def main():
    global mode
    port = int(sys.argv[1])
    listen()
    threading.Thread(target=accept, args=(port,), daemon=True).start()
    for line in sys.stdin:
        command = line.strip()
        if command in ("swallow", "drop"):
            with lock:
                mode = command
            say("armed")
        elif command == "open":
            listen()


if __name__ == "__main__":
    main()
