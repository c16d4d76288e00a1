#!/usr/bin/python3
"""A plain-http MapTiler stand-in on 127.0.0.1 for the ground painter's tests. Prints its
port on the first line and serves until its stdin closes. Arguments: the folder of the
vector_ground fixtures, the real tile.

Paths /<mode>/<arg>/tiles/v3/<z>/<x>/<y>.pbf?key=... are logged in order, then answered:
  all/<name>            the fixture <name>.mvt for every tile
  one/<name>.<x>.<y>    that fixture for tile (x, y), an empty body for the others
  nth403/<name>.<tag>   403 for the third request of this path prefix, else the fixture
  first500/<name>.<tag> 500 for the first request of this path prefix, else the fixture
  status/<code>         that status
  gzipraw/-             a gzip stream without a Content-Encoding
  garbage/-             bytes that are no tile
  huge/-                gzip-encoded, 9 MiB once inflated
  real/-                the real tile
/requests lists the logged paths, one a line.
"""
import gzip
import http.server
import os
import re
import sys
import threading

FIXTURES, REAL = sys.argv[1], sys.argv[2]
TILE = re.compile(r"^/(\w+)/([\w.-]+)/tiles/v3/(\d+)/(\d+)/(\d+)\.pbf\?key=(.*)$")
log = []
lock = threading.Lock()


def fixture(name):
    with open(os.path.join(FIXTURES, name + ".mvt"), "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        if self.path == "/requests":
            with lock:
                return self.answer(200, "".join(p + "\n" for p in log).encode())
        m = TILE.match(self.path)
        if not m:
            return self.answer(404, b"unknown")
        mode, arg, x, y = m[1], m[2], int(m[4]), int(m[5])
        prefix = "/%s/%s/" % (mode, arg)
        with lock:
            log.append(self.path)
            n = sum(1 for p in log if p.startswith(prefix))
        if mode == "all":
            return self.answer(200, fixture(arg))
        if mode == "one":
            name, tx, ty = arg.split(".")
            return self.answer(200, fixture(name) if (x, y) == (int(tx), int(ty)) else b"")
        if mode == "nth403":
            name = arg.split(".")[0]
            return self.answer(403, b"forbidden") if n == 3 else self.answer(200, fixture(name))
        if mode == "first500":
            name = arg.split(".")[0]
            return self.answer(500, b"oops") if n == 1 else self.answer(200, fixture(name))
        if mode == "status":
            return self.answer(int(arg.split(".")[0]), b"status")
        if mode == "gzipraw":
            return self.answer(200, gzip.compress(fixture("style")))
        if mode == "garbage":
            return self.answer(200, b"\x1a\xff\xff\xff\xff")
        if mode == "huge":
            return self.answer(200, gzip.compress(bytes(9 << 20)), [("Content-Encoding", "gzip")])
        if mode == "real":
            with open(REAL, "rb") as f:
                return self.answer(200, f.read())
        return self.answer(404, b"unknown mode")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
