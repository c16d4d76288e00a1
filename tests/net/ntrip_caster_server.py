#!/usr/bin/python3
"""A bare-socket NTRIP 1 caster on 127.0.0.2 (another machine to the client's rules, yet
local). Prints its port on the first line of stdout and serves until its stdin closes.

Paths:
  /                   the source table behind "SOURCETABLE 200 OK", ended by closing
  /echo               an HTTP/1.0 200 whose body is the request as received
  /redirect/http      302 to this caster's plain-http root
"""
import os
import socket
import sys
import threading

TABLE = (b"STR;MOUNT1;Paris;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;NET;FRA;48.85;2.35;0;0;"
         b"Receiver;none;B;N;2400;\r\nENDSOURCETABLE\r\n")


def serve(conn, port):
    with conn:
        request = b""
        while b"\r\n\r\n" not in request:
            chunk = conn.recv(4096)
            if not chunk:
                return
            request += chunk
        path = request.split(b" ", 2)[1]
        if path == b"/":
            conn.sendall(b"SOURCETABLE 200 OK\r\nServer: NTRIP test caster\r\n"
                         b"Content-Type: text/plain\r\n\r\n" + TABLE)
        elif path == b"/echo":
            conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + request)
        elif path == b"/redirect/http":
            conn.sendall(b"HTTP/1.0 302 Found\r\nLocation: http://127.0.0.2:%d/\r\n"
                         b"Content-Length: 0\r\n\r\n" % port)
        else:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")


def main():
    listener = socket.socket()
    listener.bind(("127.0.0.2", 0))
    listener.listen(8)
    port = listener.getsockname()[1]

    def accept_loop():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn, port), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    print(port, flush=True)
    sys.stdin.read()  # the test closed its end: stop
    os._exit(0)


if __name__ == "__main__":
    main()
