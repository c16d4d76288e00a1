#!/usr/bin/python3
"""The channels and laps one OpenF1 driver's answers should give, worked out from the answer
bodies with Python's own JSON reader and date arithmetic, for the C++ conversion to be compared
with.

    openf1_expected.py CAR_DATA LOCATION|- LAPS|-

prints, one item a line:
    origin <seconds since 1970 UTC>
    end <seconds>
    channel <name> <count>        then <count> lines "<time> <value>"
    lap <number> <start> <end>
or "error no_time" / "error no_channel". Floats are written with repr, which reads back
exactly.
"""

import datetime
import json
import math
import re
import sys

CAR_CHANNELS = [("speed", "speed"), ("throttle", "throttle"), ("brake", "brake"),
                ("n_gear", "n_gear"), ("rpm", "rpm"), ("drs", "drs")]
LOC_CHANNELS = [("pos_x", "x"), ("pos_y", "y"), ("pos_z", "z")]

DATE = re.compile(r"(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?"
                  r"(?:([Zz])|([+-])(\d{2}):(\d{2}))\Z")
EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def seconds(text):
    """Seconds since 1970 UTC in whole microseconds (digits beyond dropped), or None."""
    if not isinstance(text, str):
        return None
    m = DATE.match(text)
    if not m:
        return None
    year, month, day, hour, minute, second = (int(g) for g in m.groups()[:6])
    micros = int((m.group(7) or "").ljust(6, "0")[:6])
    offset = datetime.timedelta(0)
    if m.group(9):
        offset = datetime.timedelta(hours=int(m.group(10)), minutes=int(m.group(11)))
        if m.group(9) == "-":
            offset = -offset
    try:
        dt = datetime.datetime(year, month, day, hour, minute, second, micros,
                               tzinfo=datetime.timezone(offset))
    except ValueError:
        return None
    return ((dt - EPOCH) // datetime.timedelta(microseconds=1)) / 1_000_000


def read(path):
    if path == "-":
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def channel(rows, key, origin):
    times, values = [], []
    for row in rows:
        t = seconds(row["date"])
        v = row.get(key)
        if t is None or v is None:
            continue
        t -= origin
        if not math.isfinite(t) or (times and not t > times[-1]):
            continue
        times.append(t)
        values.append(float(v))
    return times, values


def laps(rows, origin, end):
    placed = []
    for row in rows:
        t = seconds(row.get("date_start"))
        if t is None or not math.isfinite(t - origin):
            continue
        number = row.get("lap_number")
        number = number if number is not None and number > 0 else 0
        placed.append((t - origin, number, row.get("lap_duration")))
    placed.sort(key=lambda p: p[0])  # stable
    out = []
    for i, (start, number, duration) in enumerate(placed):
        if i + 1 < len(placed):
            lap_end = min(placed[i + 1][0], end)
        elif duration is not None:
            lap_end = min(start + float(duration), end)
        else:
            lap_end = end
        lap_start = max(start, 0.0)
        if lap_end > lap_start:
            out.append((number or 1, lap_start, lap_end))
    return out


def main():
    car = read(sys.argv[1])
    loc = read(sys.argv[2]) or []
    lap_rows = read(sys.argv[3])

    stamps = [t for t in (seconds(r["date"]) for r in car + loc) if t is not None]
    if not stamps:
        print("error no_time")
        return
    origin = min(stamps)
    made = []
    for rows, table in ((car, CAR_CHANNELS), (loc, LOC_CHANNELS)):
        for name, key in table:
            times, values = channel(rows, key, origin)
            if times:
                made.append((name, times, values))
    if not made:
        print("error no_channel")
        return
    end = max([0.0] + [times[-1] for _, times, _ in made])
    end = max(end, 1e-6)

    print("origin", repr(origin))
    print("end", repr(end))
    for name, times, values in made:
        print("channel", name, len(times))
        for t, v in zip(times, values):
            print(repr(t), repr(v))
    if lap_rows is not None:
        for number, start, lap_end in laps(lap_rows, origin, end):
            print("lap", number, repr(start), repr(lap_end))


if __name__ == "__main__":
    main()
