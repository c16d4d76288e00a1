#!/usr/bin/python3
"""Fake public GNSS archives and station lists on 127.0.0.1 for the base correction's tests.
Prints its port on the first line of stdout and serves until its stdin closes.

Usage: archive_server.py ROOT

ROOT/files/ holds the archive files at their URL paths (files/rinex/2005/092/3040/...).
ROOT/routes.json, read again at every request, maps a path (with its query) to a list of
answers: the n-th request of that path gets the n-th answer, the last one repeating. An
answer is an object:
  {"status": 503}                      that status; "retry_after" adds the header
  {"body": "text"}                     200 with that text
  {"file": true}                       the file at that path (as when there is no route)
  {"redirect": "http://x.invalid/"}    302 to that address
  {"truncate": 100}                    the file's first 100 bytes under its full length
  {"big": 5000000}                     that many bytes
Other paths answer 404.
  /_reset   forgets the requests served
  /_log     the paths served since, one a line
"""
import http.server
import json
import os
import sys
import threading

ROOT = sys.argv[1]
lock = threading.Lock()
served = []


def routes():
    try:
        with open(os.path.join(ROOT, "routes.json"), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def file_bytes(path):
    full = os.path.realpath(os.path.join(ROOT, "files", path.split("?")[0].lstrip("/")))
    if not full.startswith(os.path.realpath(ROOT) + os.sep) or not os.path.isfile(full):
        return None
    with open(full, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=(), length=None):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        path = self.path
        if path == "/_reset":
            with lock:
                served.clear()
            return self.answer(200, b"ok")
        if path == "/_log":
            with lock:
                return self.answer(200, "".join(p + "\n" for p in served).encode())
        with lock:
            count = served.count(path)
            served.append(path)
        answers = routes().get(path)
        a = answers[min(count, len(answers) - 1)] if answers else {"file": True}
        if "status" in a:
            extra = [("Retry-After", a["retry_after"])] if "retry_after" in a else []
            return self.answer(a["status"], b"answer", extra)
        if "body" in a:
            return self.answer(200, a["body"].encode())
        if "redirect" in a:
            return self.answer(302, headers=[("Location", a["redirect"])])
        if "big" in a:
            return self.answer(200, b"x" * a["big"])
        data = file_bytes(path)
        if data is None:
            return self.answer(404, b"not found")
        if "truncate" in a:
            return self.answer(200, data[: a["truncate"]], length=len(data))
        return self.answer(200, data)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()  # the test closed its end: stop
    os._exit(0)


if __name__ == "__main__":
    main()
