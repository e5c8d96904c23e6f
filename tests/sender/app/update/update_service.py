#!/usr/bin/python3
"""A stand-in update service and package server for the update tests: HTTPS on 127.0.0.1.

Prints "PORT <n>" once it listens. Every request is appended to the requests file as one JSON
line (method, path and the headers in the order received). What each path answers is read from
the scenario file at every request:

    {"/path": {"status": 200, "body_file": "...", "mode": "normal", "after": 0}}

Modes: "normal" sends the body with its length; "no_length" sends it without a length and
closes; "stall" announces the whole length, sends "after" bytes and then sends nothing more
until the client leaves (at most 60 s); "truncate" announces the whole length, sends "after"
bytes and closes. Those "after" bytes go in four pieces 50 ms apart, so that the client reports
progress (Qt reports it at most every 100 ms). Paths not in the scenario answer 404.
"""
import argparse
import http.server
import json
import ssl
import sys
import threading
import time

STALL_LIMIT_SECONDS = 60
PIECES = 4
PIECE_PAUSE_SECONDS = 0.05


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--requests", required=True)
    args = parser.parse_args()
    log_lock = threading.Lock()
    stopping = threading.Event()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *values):
            pass

        def do_GET(self):
            with log_lock, open(args.requests, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": "GET", "path": self.path,
                                      "headers": [[k, v] for k, v in self.headers.items()]}) + "\n")
            with open(args.scenario, encoding="utf-8") as scenario_file:
                route = json.load(scenario_file).get(self.path)
            if route is None:
                self.answer(404, b"not found")
                return
            body = b""
            if "body_file" in route:
                with open(route["body_file"], "rb") as body_file:
                    body = body_file.read()
            mode = route.get("mode", "normal")
            status = route.get("status", 200)
            if mode == "normal":
                self.answer(status, body)
                return
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            if mode == "no_length":
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)
                self.close_connection = True
                return
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            part = body[:route.get("after", 0)]
            piece = (len(part) + PIECES - 1) // PIECES
            for start in range(0, len(part), max(piece, 1)):
                self.wfile.write(part[start:start + piece])
                self.wfile.flush()
                time.sleep(PIECE_PAUSE_SECONDS)
            if mode == "stall":
                stopping.wait(STALL_LIMIT_SECONDS)
            self.close_connection = True

        def answer(self, status, body):
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, request, client_address):
            pass

    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    finally:
        stopping.set()


if __name__ == "__main__":
    sys.exit(main())
