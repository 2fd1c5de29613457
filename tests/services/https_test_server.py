#!/usr/bin/python3
"""The manifest site for the HTTPS tests, on loopback addresses only.

Serves, until its lifetime is over (then it exits by itself):
  443   HTTPS, certificate for the site's host (and www.<host>, other.example), from the test CA
  8443  HTTPS, certificate from the test CA for another name only
  9443  HTTPS, certificate for the site's host from a CA nobody trusts
  80    plain HTTP, so that a followed redirect to http:// would be seen to succeed

Every request is logged as "<port> <Host header> <path>" to the log file. Routes are paths under
/t/ (see do_GET) and the real manifest path; the good manifest is served wherever a request
would wrongly succeed, so that a test that expects a failure sees the difference.

What the real manifest path answers is read from the mode file at each request: "good" (the
default, also for a missing or unknown mode), "linux-only" (as /t/linux-only) or "stall", as
/t/stall.
"""

import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time

MANIFEST_PATH = "/content/plugins/Vesk1/manifest.json"
GOOD = json.dumps({"latestVersion": "1.0.61",
                   "artifacts": {"win": "/downloads/Vesk1-1.0.61.exe",
                                 "mac": "/downloads/Vesk1-1.0.61.dmg",
                                 "linux": "/downloads/Vesk1-1.0.61-linux.tar.xz"}}).encode()
# A release for Linux alone, from the second table of links.
LINUX_ONLY = json.dumps({"latestVersion": "1.0.61",
                         "downloads": {"linux": {"url": "/downloads/Vesk1-1.0.61-linux.tar.xz"}}}).encode()

log_lock = threading.Lock()
log_file = None


def padded_manifest(size):
    """A valid manifest of exactly `size` bytes: parsing all of it would succeed."""
    head = b'{"latestVersion": "9.9.9", "pad": "'
    tail = b'"}'
    return head + b"x" * (size - len(head) - len(tail)) + tail


def nested_manifest(depth):
    return (b'{"latestVersion": "9.9.9", "x": ' + b"[" * depth + b"]" * depth + b"}")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VeskTestSite"

    def log_message(self, format, *args):
        pass

    def record(self):
        with log_lock:
            log_file.write("%d %s %s\n" % (self.server.server_address[1],
                                           self.headers.get("Host", ""), self.path))
            log_file.flush()

    def send_body(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def redirect(self, location, status=302):
        self.send_response(status)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def stall(self):
        body = padded_manifest(1000)
        self.send_body(200, body[:20], length=len(body))
        time.sleep(self.server.lifetime)

    def do_GET(self):
        self.record()
        path = self.path.split("?", 1)[0]
        host = self.server.site_host

        if path == MANIFEST_PATH and self.server.manifest_mode() == "stall":
            return self.stall()
        if (path == MANIFEST_PATH and self.server.manifest_mode() == "linux-only") or path == "/t/linux-only":
            return self.send_body(200, LINUX_ONLY)
        if path in (MANIFEST_PATH, "/t/good"):
            return self.send_body(200, GOOD)
        if path == "/t/404":
            return self.send_body(404, GOOD)
        if path == "/t/500":
            return self.send_body(500, GOOD)
        if path == "/t/empty":
            return self.send_body(200, b"")
        if path == "/t/big":
            return self.send_body(200, padded_manifest(2 * 1024 * 1024))
        if path == "/t/nested":
            return self.send_body(200, nested_manifest(6000))
        if path == "/t/truncated":
            self.send_body(200, GOOD[: len(GOOD) // 2], length=len(GOOD))
            self.close_connection = True
            return
        if path == "/t/stall":
            return self.stall()
        if path == "/t/trickle":
            # 200 bytes a second: all of it would take 20 s.
            body = padded_manifest(4000)
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(0, len(body), 20):
                self.wfile.write(body[i:i + 20])
                self.wfile.flush()
                time.sleep(0.1)
            return
        if path == "/t/silent":
            time.sleep(self.server.lifetime)
            return
        if path == "/t/redirect-http":
            return self.redirect("http://%s/t/good" % host)
        if path == "/t/redirect-other":
            return self.redirect("https://other.example/t/good")
        if path == "/t/redirect-userinfo":
            return self.redirect("https://%s:@other.example/t/good" % host)
        if path == "/t/redirect-same":
            return self.redirect("/t/redirect-same-2", 301)
        if path == "/t/redirect-same-2":
            return self.redirect("https://%s/t/good" % host, 307)
        if path == "/t/redirect-no-location":
            self.send_response(302)
            self.send_header("Content-Length", str(len(GOOD)))
            self.end_headers()
            self.wfile.write(GOOD)
            return
        if path.startswith("/t/chain/"):
            # /t/chain/N reaches the good manifest after exactly N redirects.
            left = int(path.rsplit("/", 1)[1])
            return self.redirect("/t/chain/%d" % (left - 1) if left > 1 else "/t/good")
        return self.send_body(404, b"no such route")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def manifest_mode(self):
        try:
            with open(self.mode_file) as f:
                return f.read().strip()
        except OSError:
            return "good"

    def handle_error(self, request, client_address):
        # A client that gives up on a slow route closes its end: expected, not worth a trace.
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(request, client_address)


def serve(address, port, site_host, lifetime, mode_file, context=None):
    server = Server((address, port), Handler)
    server.site_host = site_host
    server.lifetime = lifetime
    server.mode_file = mode_file

    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)

    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True, help="folder with site, wronghost and untrusted .crt/.key")
    parser.add_argument("--site-host", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True, help="file created once every port listens")
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--manifest-mode", required=True, help="file naming what the manifest path answers")
    args = parser.parse_args()

    global log_file
    log_file = open(args.log, "a")

    def cert(name):
        return tls_context(os.path.join(args.certs, name + ".crt"), os.path.join(args.certs, name + ".key"))

    common = (args.site_host, args.lifetime, args.manifest_mode)
    serve("127.0.0.1", 443, *common, cert("site"))
    serve("127.0.0.1", 8443, *common, cert("wronghost"))
    serve("127.0.0.1", 9443, *common, cert("untrusted"))
    serve("127.0.0.1", 80, *common)

    with open(args.ready, "w") as ready:
        ready.write(str(os.getpid()))

    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
