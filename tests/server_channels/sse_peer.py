#!/usr/bin/env python3
"""A server-sent event peer for framings the media server never sends.

Usage: sse_peer.py SCRIPT.json [PORT [ADDRESS]]

The script is a JSON object:
  "library":  text answered to GET /api/core/v1/medialibrary
  "library_pad": that many blanks after the library text
  "library_length": the Content-Length announced, when not the text's ("none": no header; the
              answer then ends when the connection closes)
  "library_hold": true to send half the answer, print "held", and send the rest only once a
              line comes on standard input; "sent" or "cut" is printed after
  "library_cuts": byte offsets where the answer is cut: each piece is written on its own
  "library_chunked": true to send the answer in chunked transfer coding (HTTP/1.1), a chunk a
              piece, without a Content-Length
  "library_unended": true to close a chunked answer without its last chunk
  "streams":  one entry per stream request (GET /api/core/dev/sse or /api/core/dev/events),
              the last one repeated for later requests; each entry has
                "chunks": list of texts (latin-1, one byte per character), each written and
                          flushed on its own, or objects {"repeat": text, "times": n}
                "close":  true to end the stream after the chunks, else it stays open.
Listens on 127.0.0.1 at PORT (a free one when not given); prints "port N" once listening, then one line per request: "GET <path>".
"""
import http.server
import json
import socketserver
import sys
import threading
import time

script = json.load(open(sys.argv[1], encoding="utf-8"))
streams = script.get("streams", [])
lock = threading.Lock()
stream_count = 0


def say(text):
    with lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        global stream_count
        path = self.path.split("?")[0]
        say("GET " + path)
        if path == "/api/core/v1/medialibrary":
            body = script.get("library", "{}").encode("utf-8")
            body += b" " * script.get("library_pad", 0)
            length = script.get("library_length", len(body))
            chunked = script.get("library_chunked", False)
            if chunked:
                self.protocol_version = "HTTP/1.1"
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
                self.send_header("Connection", "close")
            elif length != "none":
                self.send_header("Content-Length", str(length))
            self.end_headers()
            try:
                if "library_cuts" in script or chunked:
                    cuts = [c for c in script.get("library_cuts", []) if 0 < c < len(body)]
                    starts = [0] + cuts
                    for start, end in zip(starts, cuts + [len(body)]):
                        piece = body[start:end]
                        if chunked:
                            piece = b"%x\r\n" % len(piece) + piece + b"\r\n"
                        self.wfile.write(piece)
                        self.wfile.flush()
                        # Separate writes, so that the client sees each in a read of its own.
                        time.sleep(0.002)
                    if chunked and not script.get("library_unended"):
                        self.wfile.write(b"0\r\n\r\n")
                        self.wfile.flush()
                elif script.get("library_hold"):
                    self.wfile.write(body[: len(body) // 2])
                    self.wfile.flush()
                    say("held")
                    sys.stdin.readline()
                    self.wfile.write(body[len(body) // 2 :])
                    self.wfile.flush()
                    say("sent")
                else:
                    self.wfile.write(body)
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                say("cut")
            return
        if path not in ("/api/core/dev/sse", "/api/core/dev/events") or not streams:
            self.send_error(404)
            return
        with lock:
            stream = streams[min(stream_count, len(streams) - 1)]
            stream_count += 1
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.end_headers()
        self.wfile.flush()
        try:
            for chunk in stream.get("chunks", []):
                if isinstance(chunk, dict):
                    unit = chunk["repeat"].encode("latin-1")
                    batch = unit * max(1, 65536 // len(unit))
                    left = chunk["times"]
                    while left > 0:
                        count = min(left, 65536 // len(unit) or 1)
                        self.wfile.write(batch[: count * len(unit)])
                        left -= count
                    self.wfile.flush()
                else:
                    self.wfile.write(chunk.encode("latin-1"))
                    self.wfile.flush()
                    # Separate writes, so that the client sees each write in a read of its own.
                    time.sleep(0.01)
            if stream.get("close"):
                return
            # Open until the client goes.
            while self.rfile.read(1):
                pass
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
server = Server((address, int(sys.argv[2]) if len(sys.argv) > 2 else 0), Handler)
say("port %d" % server.server_address[1])
server.serve_forever()
