#!/usr/bin/env python3
"""A loopback stand-in for the service's take lookup in which every shot is rendered: a POST
names its shot, and the answer is one succeeded take whose output address is the SHA-256 of the
shot id, the name under which bench/cut/run put that shot's clip in the media cache. Prints its
port, then serves until killed."""
import hashlib
import http.server
import json


def lookup(shot_id):
    return {
        "inputHash": "bench-" + shot_id,
        "takes": [{
            "id": "take-" + shot_id,
            "shotId": shot_id,
            "inputHash": "bench-" + shot_id,
            "status": "succeeded",
            "outputCas": "sha256:" + hashlib.sha256(shot_id.encode()).hexdigest(),
            "resolution": "720p",
            "createdAt": "2026-01-01T00:00:00Z",
        }],
    }


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes: without this the body waits for a delayed ACK.
    disable_nagle_algorithm = True

    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        try:
            shot_id = str(json.loads(request).get("shotId", ""))
        except ValueError:
            shot_id = ""
        body = json.dumps(lookup(shot_id) if shot_id else {"inputHash": "", "takes": []}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
