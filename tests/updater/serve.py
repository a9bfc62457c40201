#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with Python's http.server, also as an HTTP proxy would be asked
(absolute request targets), prints the port, and exits on its own after a time limit."""
import functools
import http.server
import os
import sys
import threading
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def translate_path(self, path):
        parts = urllib.parse.urlsplit(path)
        return super().translate_path(parts.path if parts.scheme else path)

    def log_message(self, *args):
        pass


def main():
    root, limit = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 60
    threading.Timer(limit, lambda: os._exit(0)).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
