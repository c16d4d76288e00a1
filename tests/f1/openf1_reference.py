"""Independent decode of a recorded OpenF1 answer, for the records tests.

Usage: openf1_reference.py KIND FILE, KIND one of meetings, sessions, car_data.
Prints one line per element: the record's fields in declared order, tab-separated; numbers
as Python's repr of the float (exact when read back), a missing or null value as "-", and
after each date text its UTC microseconds since 1970 as Python's datetime computes them.
"""

import datetime
import json
import sys

FIELDS = {
    "meetings": ["meeting_key", "meeting_name", "circuit_short_name", "country_name",
                 "date_start"],
    "sessions": ["session_key", "session_name", "session_type", "circuit_short_name",
                 "country_name", "date_start", "year"],
    "car_data": ["date", "speed", "throttle", "brake", "drs", "n_gear", "rpm"],
}
DATES = {"date", "date_start"}
EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def micros(text):
    moment = datetime.datetime.fromisoformat(text)
    return (moment - EPOCH) // datetime.timedelta(microseconds=1)


def cell(value):
    if value is None:
        return "-"
    if isinstance(value, bool):
        raise ValueError("unexpected boolean")
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, int):
        return str(value)
    return value


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8") as f:
        elements = json.load(f)
    for element in elements:
        cells = []
        for key in FIELDS[kind]:
            value = element.get(key)
            cells.append(cell(value))
            if key in DATES:
                cells.append(str(micros(value)) if value is not None else "-")
        print("\t".join(cells))


if __name__ == "__main__":
    main()
