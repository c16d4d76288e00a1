#!/usr/bin/python3
"""A plain-http server on 127.0.0.1 for the network and tile tests. Prints its port on the
first line of stdout and serves until its stdin closes (so it never outlives its test).

Paths:
  /hello                      200 "hello" with the header "X-Vexo-Probe: 42"
  /echo                       200, the request's User-Agent, Accept and X-Vexo-Key headers
  /status/<code>              that status
  /gzip                       a gzip-encoded text
  /gzip-zeros/<n>             n zero bytes, gzip-encoded (small on the wire)
  /big/<n>                    n bytes with their Content-Length
  /stream/<n>                 n bytes without a length (ended by closing)
  /slow                       answers after a long wait
  /redirect/same              302 to /hello on this server
  /redirect/external-http     302 to http://example.invalid/
  /redirect/loop              302 to itself
  /<kind>/<tile path>         tiles: kind png (painted per tile), small (the same, 8 px),
                              jpeg, garbage, missing
                              (404), slow; the tile path is "z/x/y.png" or Esri's
                              ".../MapServer/tile/z/y/x"
  /count/<kind>               how many tile requests of that kind were served
"""
import gzip
import http.server
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import map_tiles  # noqa: E402

counts = {}
counts_lock = threading.Lock()
OSM = re.compile(r"^/(\w+)/(\d+)/(\d+)/(\d+)\.png$")
ESRI = re.compile(r"^/(\w+)/ArcGIS/rest/services/World_Imagery/MapServer/tile/(\d+)/(\d+)/(\d+)$")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=(), length=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def tile(self, kind, z, x, y):
        with counts_lock:
            counts[kind] = counts.get(kind, 0) + 1
        if kind == "png":
            return self.answer(200, map_tiles.tile_png(z, x, y), [("Content-Type", "image/png")])
        if kind == "small":
            return self.answer(200, map_tiles.tile_png(z, x, y, size=8))
        if kind == "jpeg":
            return self.answer(200, map_tiles.jpeg_gray_8x8(200), [("Content-Type", "image/png")])
        if kind == "garbage":
            return self.answer(200, map_tiles.GARBAGE, [("Content-Type", "image/png")])
        if kind == "slow":
            time.sleep(30)
            return self.answer(200, map_tiles.tile_png(z, x, y))
        return self.answer(404, b"no such tile")

    def do_GET(self):
        p = self.path
        if m := OSM.match(p):
            return self.tile(m[1], int(m[2]), int(m[3]), int(m[4]))
        if m := ESRI.match(p):
            return self.tile(m[1], int(m[2]), int(m[4]), int(m[3]))
        if p == "/hello":
            return self.answer(200, b"hello", [("X-Vexo-Probe", "42")])
        if p == "/echo":
            h = self.headers
            text = "{}|{}|{}".format(h.get("User-Agent"), h.get("Accept"), h.get("X-Vexo-Key"))
            return self.answer(200, text.encode())
        if m := re.match(r"^/status/(\d+)$", p):
            return self.answer(int(m[1]), b"status body")
        if p == "/gzip":
            body = gzip.compress(b"inflated text " * 100)
            return self.answer(200, body, [("Content-Encoding", "gzip")])
        if m := re.match(r"^/gzip-zeros/(\d+)$", p):
            return self.answer(200, gzip.compress(bytes(int(m[1]))), [("Content-Encoding", "gzip")])
        if m := re.match(r"^/big/(\d+)$", p):
            return self.answer(200, b"b" * int(m[1]))
        if m := re.match(r"^/stream/(\d+)$", p):
            return self.answer(200, b"s" * int(m[1]), length=False)
        if p == "/slow":
            time.sleep(30)
            return self.answer(200, b"late")
        if p == "/redirect/same":
            return self.answer(302, headers=[("Location", "/hello")])
        if p == "/redirect/external-http":
            return self.answer(302, headers=[("Location", "http://example.invalid/")])
        if p == "/redirect/loop":
            return self.answer(302, headers=[("Location", "/redirect/loop")])
        if m := re.match(r"^/count/(\w+)$", p):
            with counts_lock:
                return self.answer(200, str(counts.get(m[1], 0)).encode())
        return self.answer(404, b"unknown")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()  # the test closed its end: stop
    os._exit(0)


if __name__ == "__main__":
    main()
