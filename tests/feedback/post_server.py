#!/usr/bin/env python3
"""A feedback server on 127.0.0.1 for trying the wizard by hand: it accepts any POST (also as an
HTTP proxy is asked, with the whole URL), prints what it received, answers with a short text, and
exits on its own after a time limit. Usage: post_server.py [seconds]; prints its port first."""
import http.server
import os
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        sys.stdout.write("%s %s\n%s\n%r\n" % (self.command, self.path, self.headers, body))
        sys.stdout.flush()
        reply = b"Thank you for your feedback.\r\nIt was received.\r\n"
        self.send_response(200, "OK")
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def main():
    limit = float(sys.argv[1]) if len(sys.argv) > 1 else 120
    threading.Timer(limit, lambda: os._exit(0)).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
