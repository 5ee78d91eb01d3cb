#!/usr/bin/env python3
"""An FTP peer that says what real servers do not: odd greetings and replies, refused EPSV,
DOS listings, error lines in listings, ABOR answered 426 then 226, a close with commands
queued, a download that ends short of its announced size, an upload refused in words that
look like markup, a data connection that never opens, a passive address naming another host,
listed names that lead out of their folder, a folder tree whose names would lead a download
out of its destination.

    scripted_ftp_peer.py SCENARIO [--ipv6]

Prints "ready PORT" once it listens on 127.0.0.1 (or ::1), then serves one client after
another until its standard input ends. Every line a client sends is printed as "> LINE".
"""
import socket
import socketserver
import sys
import threading
import time

SCENARIO = sys.argv[1]
IPV6 = "--ipv6" in sys.argv
HOST = "::1" if IPV6 else "127.0.0.1"


class Session:
    def __init__(self, handler):
        self.handler = handler
        self.data_listener = None
        self.stalled = []

    def send(self, text):
        self.handler.wfile.write(text.encode())
        self.handler.wfile.flush()

    def line(self):
        raw = self.handler.rfile.readline()
        if not raw:
            return None
        text = raw.decode(errors="replace").rstrip("\r\n")
        print("> " + text, flush=True)
        return text

    def passive(self, named_host=None):
        family = socket.AF_INET6 if IPV6 else socket.AF_INET
        self.data_listener = socket.socket(family, socket.SOCK_STREAM)
        self.data_listener.bind((HOST, 0))
        self.data_listener.listen(1)
        port = self.data_listener.getsockname()[1]
        host = named_host or "127,0,0,1"
        self.send("227 Entering Passive Mode (%s,%d,%d)\r\n" % (host, port // 256, port % 256))

    def never_opening_passive(self):
        # A listener whose accept queue is full: the kernel drops further connection requests.
        self.data_listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.data_listener.bind((HOST, 0))
        self.data_listener.listen(0)
        port = self.data_listener.getsockname()[1]
        for _ in range(3):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect((HOST, port))
            except BlockingIOError:
                pass
            self.stalled.append(filler)
        self.send("227 Entering Passive Mode (127,0,0,1,%d,%d)\r\n" % (port // 256, port % 256))

    def data(self):
        self.data_listener.settimeout(10)
        connection, _ = self.data_listener.accept()
        self.data_listener.close()
        return connection

    def serve(self, replies):
        """Answers commands by their first word until QUIT or the end of the connection."""
        while True:
            text = self.line()
            if text is None:
                return
            verb = text.split(" ")[0].upper()
            answer = replies.get(verb)
            if callable(answer):
                if answer(self, text) == "stop":
                    return
            elif answer is not None:
                self.send(answer)
            elif verb == "QUIT":
                self.send("221 Bye\r\n")
                return
            else:
                self.send("500 Unknown command\r\n")


LOGIN = {"USER": "331 Password please\r\n", "PASS": "230 Logged in\r\n", "TYPE": "200 Type set\r\n",
         "NOOP": "200 Zzz\r\n"}


def listing(lines):
    def answer(session, text):
        connection = session.data()
        session.send("150 Here it comes\r\n")
        connection.sendall("".join(lines).encode())
        connection.close()
        session.send("226 Done\r\n")
    return answer


def scenario_greeting120(session):
    session.send("120 Service ready in a moment\r\n")
    time.sleep(0.2)
    session.send("220 Ready\r\n")
    session.serve(LOGIN)


def scenario_multiline(session):
    session.send("220-first text\r\n  middle line\r\n220 last text\r\n")
    replies = dict(LOGIN)
    replies["PASS"] = "230-Welcome\r\n230-to the\r\n230 peer\r\n"
    session.serve(replies)


def scenario_epsv_refused(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["EPSV"] = "500 EPSV not understood\r\n"
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 a.mov\r\n"])
    session.serve(replies)


def scenario_dos(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(["04-15-23  09:05PM       <DIR>          Media\r\n",
                               "12-31-99  11:59AM                 1024 setup.EXE\r\n"])
    session.serve(replies)


def scenario_no_such_file(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(["ls: /missing: No such file or directory\r\n"])
    session.serve(replies)


def scenario_abort(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["SIZE"] = "213 10000000\r\n"

    def retr(s, t):
        connection = s.data()
        s.send("150 Sending\r\n")
        connection.sendall(b"x" * 65536)
        # Waits for ABOR, then answers it as many servers do: 426 for the transfer, 226 for
        # the abort itself.
        while True:
            text = s.line()
            if text is None:
                return "stop"
            if text.upper().startswith("ABOR"):
                connection.close()
                s.send("426 Transfer aborted\r\n")
                s.send("226 Abort successful\r\n")
                return
    replies["RETR"] = retr
    session.serve(replies)


def scenario_close_with_queue(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["TYPE"] = lambda s, t: "stop"
    session.serve(replies)


def scenario_data_never_opens(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.never_opening_passive()
    session.serve(replies)


def scenario_other_host(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive(named_host="127,0,0,2")
    replies["LIST"] = listing(["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 a.mov\r\n"])
    session.serve(replies)


def scenario_escaping_names(session):
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 ../../etc/passwd\r\n",
                               "-rw-r--r--   1 ftp ftp 5 Jan 12  2021 a/b.mov\r\n",
                               "drwxr-xr-x   2 ftp ftp 4096 Jan 12  2021 ..\r\n",
                               "-rw-r--r--   1 ftp ftp 5 Jan 12  2021 fine.mov\r\n"])
    session.serve(replies)


def scenario_hostile_tree(session):
    """A folder tree whose listings name entries outside the folder being copied; every file
    reads as its own name, and the escaping ones as "EVIL"."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["PWD"] = "257 \"/\" is the current folder\r\n"
    replies["CWD"] = "250 Changed\r\n"
    replies["SIZE"] = "213 4\r\n"
    folder = "drwxr-xr-x   2 ftp ftp 4096 Jan 12  2021 %s\r\n"
    file = "-rw-r--r--   1 ftp ftp 4 Jan 12  2021 %s\r\n"
    listings = {
        "/": [folder % "show"],
        "/show/": [file % "x/../../target.mov", file % "../target.mov", folder % "..",
                   folder % "sub", file % "good.mov"],
        "/show/sub/": [file % "../../../target.mov", file % "..", file % "inner.mov"],
    }

    def list_folder(s, text):
        words = [word for word in text.split(" ")[1:] if word and not word.startswith("-")]
        path = " ".join(words) or "/"
        if not path.endswith("/"):
            path += "/"
        return listing(listings.get(path, []))(s, text)

    def retr(s, text):
        path = text[5:]
        connection = s.data()
        s.send("150 Sending\r\n")
        connection.sendall(b"EVIL" if ".." in path else path.rsplit("/", 1)[-1][:4].encode())
        connection.close()
        s.send("226 Done\r\n")

    replies["LIST"] = list_folder
    replies["RETR"] = retr
    session.serve(replies)


def endless_listing(chunks):
    """A LIST answer that sends the chunks made by chunks(i), i = 0, 1, ..., until the client
    closes the data connection; the server then reports the transfer aborted."""
    def answer(session, text):
        connection = session.data()
        session.send("150 Here it comes\r\n")
        try:
            i = 0
            while True:
                connection.sendall(chunks(i))
                i += 1
        except OSError:
            pass
        connection.close()
        session.send("426 Transfer aborted\r\n")
    return answer


def scenario_endless_listing(session):
    """Lists entries without end."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = endless_listing(lambda i: "".join(
        "-rw-r--r--   1 ftp ftp 5 Jan 12  2021 clip%d.mov\r\n" % (i * 100 + j)
        for j in range(100)).encode())
    session.serve(replies)


def scenario_full_folder(session):
    """A folder of as many files as a listing may hold (50,000, the client's bound), listed
    with its "." and ".." as servers list them."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(
        ["drwxr-xr-x   2 ftp ftp 4096 Jan 12  2021 .\r\n",
         "drwxr-xr-x   2 ftp ftp 4096 Jan 12  2021 ..\r\n"] +
        ["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 clip%d.mov\r\n" % i for i in range(50000)])
    session.serve(replies)


def scenario_endless_line(session):
    """One entry, then a line without end."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = endless_listing(lambda i: (
        b"-rw-r--r--   1 ftp ftp 5 Jan 12  2021 a.mov\r\n-rw-r--r--   1 ftp ftp 5 Jan 12  2021 "
        if i == 0 else b"n" * 65536))
    session.serve(replies)


def endless_greeting(chunk):
    """Greets with chunk, again and again, until the client closes the connection."""
    def scenario(session):
        session.send(chunk(0))
        try:
            i = 1
            while True:
                session.send(chunk(i))
                i += 1
        except OSError:
            pass
    return scenario


# A greeting line without end; a greeting of continuation lines without end.
scenario_endless_reply_line = endless_greeting(lambda i: "220 " if i == 0 else "x" * 65536)
scenario_endless_reply_lines = endless_greeting(lambda i: ("220-Welcome %d\r\n" % i) * 1000)


def scenario_many_escaping_names(session):
    """A hundred names that lead out of the folder, then one that does not."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 ../x%d/../../etc/passwd\r\n" % i
                               for i in range(100)] +
                              ["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 fine.mov\r\n"])
    session.serve(replies)


# Connections cut so far by the scenarios that cut the first ones only.
CUTS = {"done": 0}


def serving_files(session, cut_on, cuts=1):
    """Serves RETR and STOR of a small file; the first `cuts` sessions close their control
    connection, without a reply, when the client sends the verb cut_on."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["SIZE"] = "213 %d\r\n" % len(CLIP)
    replies["ALLO"] = "202 No storage allocation necessary\r\n"
    replies["LIST"] = listing(["-rw-r--r--   1 ftp ftp %d Jan 12  2021 clip.mov\r\n" % len(CLIP)])

    def retr(s, t):
        connection = s.data()
        s.send("150 Sending\r\n")
        connection.sendall(CLIP)
        connection.close()
        s.send("226 Done\r\n")

    def stor(s, t):
        connection = s.data()
        s.send("150 Go ahead\r\n")
        while connection.recv(65536):
            pass
        connection.close()
        s.send("226 Stored\r\n")

    replies["RETR"] = retr
    replies["STOR"] = stor
    # An upload is stored under a partial name and renamed, or removed, afterwards.
    replies["RNFR"] = "350 Ready for the new name\r\n"
    replies["RNTO"] = "250 Renamed\r\n"
    replies["DELE"] = "250 Deleted\r\n"
    if CUTS["done"] < cuts:
        def cut(s, t):
            CUTS["done"] += 1
            return "stop"
        replies[cut_on] = cut
    session.serve(replies)


CLIP = b"clip bytes " * 1000


def scenario_close_on_size(session):
    serving_files(session, "SIZE")


def scenario_close_on_allo(session):
    serving_files(session, "ALLO")


def scenario_close_in_passive(session):
    """The first session names a passive port that never opens, then closes the control
    connection; later sessions list a folder."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    if CUTS["done"] < 1:
        def cut(s, t):
            CUTS["done"] += 1
            s.never_opening_passive()
            return "stop"
        replies["PASV"] = cut
    else:
        replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing(["-rw-r--r--   1 ftp ftp 5 Jan 12  2021 a.mov\r\n"])
    session.serve(replies)


def scenario_close_on_retr(session):
    """Sends part of the file, then closes both connections without a reply."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["SIZE"] = "213 10000000\r\n"

    def retr(s, t):
        connection = s.data()
        s.send("150 Sending\r\n")
        connection.sendall(b"x" * 65536)
        connection.close()
        return "stop"
    replies["RETR"] = retr
    session.serve(replies)


def scenario_short_download(session):
    """Announces a size far above what RETR then sends, and ends the transfer as done: the file
    shrank between the two."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["SIZE"] = "213 1000000\r\n"

    def retr(s, t):
        connection = s.data()
        s.send("150 Sending\r\n")
        connection.sendall(b"what is left " * 100)
        connection.close()
        s.send("226 Done\r\n")
    replies["RETR"] = retr
    session.serve(replies)


def scenario_refuse_store(session):
    """Lists a folder and refuses every upload with a reply that reads like markup."""
    session.send("220 Ready\r\n")
    replies = dict(LOGIN)
    replies["PASV"] = lambda s, t: s.passive()
    replies["LIST"] = listing([])
    replies["STOR"] = "552 <b>Quota</b> exceeded & file dropped\r\n"
    replies["DELE"] = "550 No such file\r\n"
    session.serve(replies)


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        globals()["scenario_" + SCENARIO](Session(self))


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
    address_family = socket.AF_INET6 if IPV6 else socket.AF_INET


def main():
    server = Server((HOST, 0), Handler)
    print("ready %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
