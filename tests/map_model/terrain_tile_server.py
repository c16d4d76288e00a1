#!/usr/bin/python3
"""A stand-in for the MapTiler Cloud terrain-RGB endpoint on 127.0.0.1, serving the tiles a
test wrote. Usage: terrain_tile_server.py FOLDER. Prints its port on the first line of
stdout and serves until its stdin closes.

"/<set>/tiles/terrain-rgb-v2/<z>/<x>/<y>.webp" answers FOLDER/<set>/<z>_<x>_<y>.webp, or
the status written in FOLDER/<set>/<z>_<x>_<y>.status, or 404. "/log/<set>" gives the
requests of the set, one a line: the path and query, a space, the User-Agent.
"""
import http.server
import os
import re
import sys
import threading

lock = threading.Lock()
logs = {}
ROUTE = re.compile(r"^/(\w+)/tiles/terrain-rgb-v2/(\d+)/(\d+)/(\d+)\.webp$")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if m := re.match(r"^/log/(\w+)$", path):
            with lock:
                text = "\n".join(logs.get(m[1], []))
            return self.answer(200, text.encode())
        m = ROUTE.match(path)
        if not m:
            return self.answer(400, b"bad path")
        with lock:
            logs.setdefault(m[1], []).append(self.path + " " + self.headers.get("User-Agent", ""))
        stem = os.path.join(sys.argv[1], m[1], "%s_%s_%s" % (m[2], m[3], m[4]))
        if os.path.exists(stem + ".status"):
            with open(stem + ".status") as f:
                return self.answer(int(f.read()), b"refused")
        if os.path.exists(stem + ".webp"):
            with open(stem + ".webp", "rb") as f:
                return self.answer(200, f.read())
        return self.answer(404, b"no tile")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
