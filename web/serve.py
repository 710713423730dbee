#!/usr/bin/python3
"""Serves the browser build (build/web/site) on 127.0.0.1: the page, the program and its data,
gzipped where a .gz copy exists and the browser takes gzip, and the game's configuration as
/config.json. Prints the address on its first line of output; stops on SIGTERM or Ctrl-C."""
import argparse
import http.server
import os
import signal
import ssl
import sys
import urllib.parse

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".css": "text/css", ".json": "application/json", ".data": "application/octet-stream",
         ".otf": "font/otf"}


def handler(root, config_text):
    root = os.path.realpath(root)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            if os.environ.get("ZM_WEB_SERVE_LOG"):
                sys.stderr.write("serve: " + (fmt % args) + "\n")

        def send_bytes(self, body, ctype, encoding=None, length=None):
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            if encoding:
                self.send_header("Content-Encoding", encoding)
                self.send_header("Vary", "Accept-Encoding")
            if length is not None:
                self.send_header("X-Zenmoor-Length", str(length))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            path = urllib.parse.unquote(self.path.split("?", 1)[0].split("#", 1)[0])
            if path == "/":
                path = "/index.html"
            if path == "/config.json":
                return self.send_bytes(config_text.encode(), TYPES[".json"])
            # Only files inside the site's folder, never a path that climbs out of it.
            full = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if not full.startswith(root + os.sep) or not os.path.isfile(full):
                self.send_error(404)
                return
            ctype = TYPES.get(os.path.splitext(full)[1], "application/octet-stream")
            gz = full + ".gz"
            if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz):
                with open(gz, "rb") as f:
                    return self.send_bytes(f.read(), ctype, "gzip", os.path.getsize(full))
            with open(full, "rb") as f:
                return self.send_bytes(f.read(), ctype, length=os.path.getsize(full))

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--config", help="the game's configuration, served as /config.json")
    parser.add_argument("--cert", help="TLS certificate (PEM): serve https")
    parser.add_argument("--key", help="TLS private key (PEM)")
    args = parser.parse_args()
    config_text = "{}"
    if args.config:
        with open(args.config) as f:
            config_text = f.read()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler(args.root, config_text))
    scheme = "http"
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("%s://127.0.0.1:%d/" % (scheme, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
