#!/usr/bin/env python3
"""A loopback stand-in for the service's take lookup: every POST is answered with no takes, so
the cut view's lookups all succeed and each one updates its card. Prints its port, then serves
until killed."""
import http.server
import json
import sys

BODY = json.dumps({"inputHash": "bench", "takes": []}).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes: without this the body waits for a delayed ACK.
    disable_nagle_algorithm = True

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        self.wfile.write(BODY)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
