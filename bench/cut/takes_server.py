#!/usr/bin/env python3
"""A loopback stand-in for the service's take lookup. Prints its port, then serves until killed.

Every POST is answered with the takes that --takes FILE (a JSON object from shot id to a list of
takes) holds for the body's shotId, or with no takes; so the cut view's lookups all succeed and
each one updates its card. With --delay-ms N each answer waits N ms first, as a real service
would; answers run on a thread each, so concurrent lookups wait side by side. With --quick-ack
every piece of a request body is acknowledged at once instead of up to 40 ms later: on loopback
(a 64 KB segment size) a client without TCP_NODELAY that writes its body in 16 KB pieces, as Qt
does, otherwise waits for that delayed acknowledgement before each next piece."""
import argparse
import http.server
import json
import socket
import time

parser = argparse.ArgumentParser()
parser.add_argument("--delay-ms", type=float, default=0)
parser.add_argument("--takes")
parser.add_argument("--quick-ack", action="store_true")
options = parser.parse_args()
TAKES = {}
if options.takes:
    with open(options.takes, encoding="utf-8") as source:
        TAKES = json.load(source)


def answer(body):
    shot = ""
    try:
        shot = json.loads(body).get("shotId", "")
    except ValueError:
        pass
    return json.dumps({"inputHash": "bench", "takes": TAKES.get(shot, [])}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes: without this the body waits for a delayed ACK.
    disable_nagle_algorithm = True

    def read_body(self):
        left = int(self.headers.get("Content-Length", 0))
        if not options.quick_ack:
            return self.rfile.read(left)
        pieces = []
        while left > 0:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
            piece = self.rfile.read1(left)
            if not piece:
                break
            pieces.append(piece)
            left -= len(piece)
        return b"".join(pieces)

    def do_POST(self):
        body = answer(self.read_body())
        if options.delay_ms:
            time.sleep(options.delay_ms / 1000)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
