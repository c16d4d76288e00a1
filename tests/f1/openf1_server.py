#!/usr/bin/python3
"""A plain-http OpenF1 service on 127.0.0.1 for the OpenF1 tests. Prints its port on the first
line of stdout and serves until its stdin closes (so it never outlives its test).

    openf1_server.py [folder of the recorded answers]

The folder defaults to <repo>/../shared/realdata/openf1; its files are read in place.

The service, under /v1, with the paths and queries of the real one:
  /v1/meetings?year=2025                  the recorded meetings (f1lab_meetings.json, as is);
                                          another year: []
  /v1/sessions?meeting_key=1255           the recorded sessions of that meeting (five each
                                          for 1254 and 1255; 9998 is the Shanghai race);
                                          none given: all
  /v1/drivers?session_key=9998            1 VER (Red Bull Racing, 3671C6), 16 LEC and 44 HAM
                                          (Ferrari, E8002D), for any recorded session
  /v1/car_data?session_key=9998&driver_number=1
                                          the recorded 40 samples (f1lab_car_data.json, as is:
                                          the car on the grid, all zeros)
  /v1/car_data?session_key=9998&driver_number=16 (or 44)
                                          driver 1's dates, made-up speed, throttle, rpm, gear
  /v1/location?session_key=9998&driver_number=N
                                          one row (date, x, y, z) halfway between each two
                                          car-data samples, so the times interleave
  /v1/laps?session_key=9998&driver_number=N
                                          three laps (lap_number 1..3, date_start,
                                          lap_duration) splitting the car-data span evenly
  any other driver or session             [] (as the service answers)
Every answer is generated deterministically from the recorded files.

Faults, put in front of any path above (or any path at all: the answer after the fault is
that path's), e.g. /fault/429once/v1/meetings?year=2025; an api base "http://127.0.0.1:P/
fault/notjson/v1" applies the fault to every request of a client:
  /fault/429once/<path>                   the first request of that exact address: 429 with
                                          "Retry-After: 1"; later ones: the answer
  /fault/500once/<path>                   the first: 500; later ones: the answer
  /fault/fail/<status>/<n>/<retry>/<path> the first n requests: that status, with the header
                                          "Retry-After: <retry>" (percent-decoded; "none": no
                                          header); later ones: the answer
  /fault/truncated/<path>                 a Content-Length larger than the body, half the
                                          body, then the connection closed
  /fault/big/<n>/<path>                   200 with a JSON empty array of n bytes (padding)
  /fault/redirect-http/<path>             302 to http://example.invalid/
  /fault/notjson/<path>                   200 with a body that is not JSON
  /fault/status/<code>/<path>             that status (e.g. 404)
  /fault/slow/<path>                      the answer after 30 s (for stop requests)
  unknown paths                           404

Book-keeping (never counted):
  /count?path=<percent-encoded address>   how many requests of that exact path and query
                                          were served, e.g. /count?path=%2Fv1%2Fmeetings%3Fyear%3D2025
  /count                                  how many requests were served in all
  /log                                    the paths served, one a line, in the order received
  /reset                                  counters, log and fault states back to zero
"""
import datetime
import http.server
import json
import math
import os
import re
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
counts = {}
total = [0]
served = []
fault_hits = {}

DRIVERS = [
    (1, "VER", "Max", "VERSTAPPEN", "Red Bull Racing", "3671C6", "NED"),
    (16, "LEC", "Charles", "LECLERC", "Ferrari", "E8002D", "MON"),
    (44, "HAM", "Lewis", "HAMILTON", "Ferrari", "E8002D", "GBR"),
]
RECORDED_SESSION = 9998
RECORDED_DRIVER = 1


def load(folder):
    def read(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    data = {
        "meetings": read("f1lab_meetings.json"),
        "sessions": read("f1lab_sessions.json"),
        "car_data": read("f1lab_car_data.json"),
    }
    data["session_rows"] = json.loads(data["sessions"])
    data["car_rows"] = json.loads(data["car_data"])
    return data


def parse_date(text):
    return datetime.datetime.fromisoformat(text)


def date_text(when):
    return when.isoformat(timespec="microseconds")


def dumps(rows):
    return json.dumps(rows).encode()


class Service:
    def __init__(self, data):
        self.data = data
        self.dates = [parse_date(r["date"]) for r in data["car_rows"]]

    def session(self, key):
        for s in self.data["session_rows"]:
            if s["session_key"] == key:
                return s
        return None

    def meetings(self, q):
        if "year" in q and q["year"] != "2025":
            return b"[]"
        return self.data["meetings"]

    def sessions(self, q):
        if "meeting_key" not in q:
            return self.data["sessions"]
        rows = [s for s in self.data["session_rows"] if str(s["meeting_key"]) == q["meeting_key"]]
        return dumps(rows)

    def drivers(self, q):
        key = q.get("session_key", "")
        s = self.session(int(key)) if key.isdigit() else None
        if s is None:
            return b"[]"
        rows = []
        for number, acronym, first, last, team, colour, country in DRIVERS:
            rows.append({
                "meeting_key": s["meeting_key"],
                "session_key": s["session_key"],
                "driver_number": number,
                "broadcast_name": "{} {}".format(first[0], last),
                "full_name": "{} {}".format(first, last),
                "name_acronym": acronym,
                "team_name": team,
                "team_colour": colour,
                "first_name": first,
                "last_name": last.capitalize(),
                "headshot_url": None,
                "country_code": country,
            })
        return dumps(rows)

    def driver_of(self, q):
        """The driver number of a per-driver query of the recorded session, else None."""
        if q.get("session_key") != str(RECORDED_SESSION):
            return None
        number = q.get("driver_number", "")
        if not number.isdigit() or int(number) not in [d[0] for d in DRIVERS]:
            return None
        return int(number)

    def car_data(self, q):
        number = self.driver_of(q)
        if number is None:
            return b"[]"
        if number == RECORDED_DRIVER:
            return self.data["car_data"]
        rows = []
        for i, r in enumerate(self.data["car_rows"]):
            row = dict(r)
            row["driver_number"] = number
            row["speed"] = 80 + 4 * i + number % 7
            row["throttle"] = (i * 11 + number) % 101
            row["brake"] = 100 if i % 10 == 9 else 0
            row["rpm"] = 9000 + 150 * i + number
            row["n_gear"] = 1 + i // 7
            row["drs"] = 12 if i % 8 == 4 else 0
            rows.append(row)
        return dumps(rows)

    def location(self, q):
        number = self.driver_of(q)
        if number is None:
            return b"[]"
        rows = []
        for i in range(len(self.dates) - 1):
            when = self.dates[i] + (self.dates[i + 1] - self.dates[i]) / 2
            angle = i * 2 * math.pi / (len(self.dates) - 1) + number * 0.01
            rows.append({
                "date": date_text(when),
                "session_key": RECORDED_SESSION,
                "meeting_key": 1255,
                "driver_number": number,
                "x": round(1000 * math.cos(angle)),
                "y": round(1000 * math.sin(angle)),
                "z": 50 + i % 5,
            })
        return dumps(rows)

    def laps(self, q):
        number = self.driver_of(q)
        if number is None:
            return b"[]"
        start, end = self.dates[0], self.dates[-1]
        step = (end - start) / 3
        rows = []
        for k in range(3):
            rows.append({
                "meeting_key": 1255,
                "session_key": RECORDED_SESSION,
                "driver_number": number,
                "lap_number": k + 1,
                "date_start": date_text(start + step * k),
                "lap_duration": round(step.total_seconds(), 3),
                "is_pit_out_lap": k == 0,
            })
        return dumps(rows)

    def answer(self, path):
        """(status, body) of a service path with its query."""
        parts = urllib.parse.urlsplit(path)
        q = {k: v[0] for k, v in urllib.parse.parse_qs(parts.query).items()}
        endpoints = {
            "/v1/meetings": self.meetings,
            "/v1/sessions": self.sessions,
            "/v1/drivers": self.drivers,
            "/v1/car_data": self.car_data,
            "/v1/location": self.location,
            "/v1/laps": self.laps,
        }
        endpoint = endpoints.get(parts.path)
        if endpoint is None:
            return 404, b'{"detail":"Not Found"}'
        return 200, endpoint(q)


service = None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=(), length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def hits(self):
        """How many times this exact address was asked before, this one not included."""
        with lock:
            n = fault_hits.get(self.path, 0)
            fault_hits[self.path] = n + 1
            return n

    def fault(self, rest):
        if m := re.match(r"^(429once|500once)(/.*)$", rest):
            if self.hits() == 0:
                if m[1] == "429once":
                    return self.send(429, b'{"detail":"Too Many Requests"}', [("Retry-After", "1")])
                return self.send(500, b'{"detail":"Internal Server Error"}')
            return self.send(*service.answer(m[2]))
        if m := re.match(r"^fail/(\d+)/(\d+)/([^/]+)(/.*)$", rest):
            if self.hits() < int(m[2]):
                retry = urllib.parse.unquote(m[3])
                headers = [] if retry == "none" else [("Retry-After", retry)]
                return self.send(int(m[1]), b'{"detail":"failure"}', headers)
            return self.send(*service.answer(m[4]))
        if m := re.match(r"^truncated(/.*)$", rest):
            _, body = service.answer(m[1])
            return self.send(200, body[: len(body) // 2], length=len(body) + 1000)
        if m := re.match(r"^big/(\d+)(/.*)$", rest):
            n = max(2, int(m[1]))
            return self.send(200, b"[" + b" " * (n - 2) + b"]")
        if m := re.match(r"^redirect-http(/.*)$", rest):
            return self.send(302, headers=[("Location", "http://example.invalid/")])
        if m := re.match(r"^notjson(/.*)$", rest):
            return self.send(200, b"<html><body>Service unavailable</body></html>")
        if m := re.match(r"^status/(\d+)(/.*)$", rest):
            return self.send(int(m[1]), b'{"detail":"status"}')
        if m := re.match(r"^slow(/.*)$", rest):
            time.sleep(30)
            return self.send(*service.answer(m[1]))
        return self.send(404, b'{"detail":"Not Found"}')

    def do_GET(self):
        p = self.path
        parts = urllib.parse.urlsplit(p)
        if parts.path == "/count":
            q = urllib.parse.parse_qs(parts.query)
            with lock:
                n = counts.get(q["path"][0], 0) if "path" in q else total[0]
            return self.send(200, str(n).encode())
        if p == "/log":
            with lock:
                text = "".join(path + "\n" for path in served)
            return self.send(200, text.encode())
        if p == "/reset":
            with lock:
                counts.clear()
                fault_hits.clear()
                served.clear()
                total[0] = 0
            return self.send(200, b"0")
        with lock:
            counts[p] = counts.get(p, 0) + 1
            total[0] += 1
            served.append(p)
        if p.startswith("/fault/"):
            return self.fault(p[len("/fault/"):])
        return self.send(*service.answer(p))


def main():
    global service
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "..", "shared", "realdata", "openf1")
    folder = sys.argv[1] if len(sys.argv) > 1 else default
    try:
        service = Service(load(folder))
    except (OSError, ValueError) as e:
        print("cannot read the recorded answers in {}: {}".format(folder, e), file=sys.stderr)
        print(0, flush=True)
        sys.exit(1)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()  # the test closed its end: stop
    os._exit(0)


if __name__ == "__main__":
    main()
