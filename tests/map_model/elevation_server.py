#!/usr/bin/python3
"""A stand-in for the Open-Meteo and OpenTopoData elevation services on 127.0.0.1, answering
from the plane h = A + B*lat + C*lon. Prints its port on the first line of stdout and serves
until its stdin closes.

A service address is "/<scenario>/<run>": the scenario (the FAULTS table) says how it
answers, and each run keeps its own request count, so that tests sharing the server do not
see each other. Paths below it:
  /v1/elevation?latitude=..&longitude=..          Open-Meteo
  /v1/<dataset>?locations=la,lo|..&interpolation=   OpenTopoData (srtm30m, eudem25m)
and "/log/<scenario>/<run>" gives the query strings received, one a line.
"""
import json
import http.server
import os
import re
import sys
import threading
import urllib.parse

A, B, C = 250.0, 40.0, -15.0
DATE = "Wed, 21 Oct 2015 07:28:00 GMT"

# scenario: (failures before a good answer, their status, their retry-after) or an answer kind
FAULTS = {
    "plane": ("ok",),
    "http404": ("fail", 404, None, 99),
    "http503": ("fail", 503, None, 99),
    "ra0": ("fail", 429, "0", 1),
    "ra120": ("fail", 429, "120", 1),
    "raplus3": ("fail", 429, "+3", 1),
    "raminus3": ("fail", 429, "-3", 2),
    "radate": ("fail", 429, DATE, 2),
    "null": ("null",),        # the second point has a null height
    "absent": ("absent",),    # the second result has no elevation member
    "statusok": ("status", "ok"),
    "statusnull": ("status", None),
    "nostatus": ("nostatus",),
    "short": ("short",),      # one height fewer than asked
    "notjson": ("notjson",),
    "twice": ("twice",),      # the member given twice
}

lock = threading.Lock()
counts = {}
logs = {}
ROUTE = re.compile(r"^/(\w+)/(\w+)/v1/(\w+)$")


def height(lat, lon):
    return A + B * lat + C * lon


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
        path, _, query = self.path.partition("?")
        if m := re.match(r"^/log/(\w+)/(\w+)$", path):
            with lock:
                text = "\n".join(logs.get((m[1], m[2]), []))
            return self.answer(200, text.encode())
        m = ROUTE.match(path)
        if not m or m[1] not in FAULTS:
            return self.answer(404, b"unknown")
        scenario, run, endpoint = m[1], m[2], m[3]
        with lock:
            n = counts.get((scenario, run), 0)
            counts[(scenario, run)] = n + 1
            logs.setdefault((scenario, run), []).append(query)
        fault = FAULTS[scenario]
        if fault[0] == "fail" and n < fault[3]:
            headers = [("Retry-After", fault[2])] if fault[2] is not None else []
            return self.answer(fault[1], b"refused", headers)
        q = urllib.parse.parse_qs(query, keep_blank_values=True)
        if endpoint == "elevation":
            lats = [float(v) for v in q["latitude"][0].split(",")]
            lons = [float(v) for v in q["longitude"][0].split(",")]
            points = list(zip(lats, lons))
        else:
            pairs = q["locations"][0].split("|")
            points = [tuple(float(v) for v in p.split(",")) for p in pairs]
        heights = [height(la, lo) for la, lo in points]
        kind = fault[0]
        if kind == "short":
            heights = heights[:-1]
        if kind == "notjson":
            return self.answer(200, b"<html>busy</html>")
        if endpoint == "elevation":
            values = [None if kind == "null" and i == 1 else h for i, h in enumerate(heights)]
            body = json.dumps({"elevation": values})
            if kind == "twice":
                body = '{"elevation":[1.0],"elevation":[2.0]}'
            return self.answer(200, body.encode())
        results = []
        for i, (h, (la, lo)) in enumerate(zip(heights, points)):
            r = {"dataset": endpoint, "location": {"lat": la, "lng": lo}, "elevation": h}
            if i == 1 and kind == "null":
                r["elevation"] = None
            if i == 1 and kind == "absent":
                del r["elevation"]
            results.append(r)
        doc = {"results": results, "status": "OK"}
        if kind == "status":
            doc["status"] = fault[1]
        if kind == "nostatus":
            del doc["status"]
        return self.answer(200, json.dumps(doc).encode())


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
