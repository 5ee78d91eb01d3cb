#!/usr/bin/env python3
"""Sends discovery datagrams to the multicast group on this host only, for the tests.

Each line of standard input is one JSON request; the sender answers "done K" (K counting the
requests from 1) once it has sent it. A request holds:
  port      target UDP port (required)
  source    local address to send from (127.0.0.1 by default; any 127/8 address stands in
            for another host)
  count     datagrams to send (1)
  rate      datagrams per second (0: as fast as possible)
  id, name, product, addresses, firmware
            fields of a heartbeat; "{i}" in id or name becomes the datagram's number
  raw       text sent as it is instead of a heartbeat ("{i}" replaced the same way)
  target    "group" (239.255.0.1, the default) or "unicast" (127.0.0.1)
The time to live is 0: nothing leaves the host, whatever its routes.
"""
import json
import socket
import sys
import time

GROUP = "239.255.0.1"


def escape(field):
    return field.replace("\\", "\\\\").replace("|", "\\|")


def heartbeat(request, number):
    fields = ["HEARTBEAT", "1",
              request.get("id", "sender-{i}").replace("{i}", str(number)),
              request.get("name", "Sender {i}").replace("{i}", str(number)),
              request.get("product", "TEST"),
              ",".join(request.get("addresses", [])),
              request.get("firmware", "1.2.3")]
    return "|".join(escape(field) for field in fields) + "|"


def send(request):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        source = request.get("source", "127.0.0.1")
        sock.bind((source, 0))
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 0)
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(source))
        target = GROUP if request.get("target", "group") == "group" else "127.0.0.1"
        count = int(request.get("count", 1))
        rate = float(request.get("rate", 0))
        start = time.monotonic()
        for number in range(count):
            if "raw" in request:
                payload = request["raw"].replace("{i}", str(number)).encode("utf-8", "surrogateescape")
            else:
                payload = heartbeat(request, number).encode("utf-8")
            sock.sendto(payload, (target, int(request["port"])))
            if rate > 0:
                delay = start + (number + 1) / rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
        return count
    finally:
        sock.close()


def main():
    done = 0
    for line in sys.stdin:
        if not line.strip():
            continue
        send(json.loads(line))
        done += 1
        sys.stdout.write("done %d\n" % done)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
