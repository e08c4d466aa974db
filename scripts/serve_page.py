#!/usr/bin/env python3
"""Serve the browser page's folder over HTTP until interrupted.

Usage: scripts/serve_page.py --bind ADDR --port N FOLDER   (./run.sh --web)

Only the files in FOLDER: a path whose real file (every symlink resolved)
lies outside it is not found, however it is written. Each file goes with
the type a browser needs of it (a service worker must be JavaScript, a
streamed wasm application/wasm), its modification time for a cheap
revalidation, and no directory listings.
"""
import argparse
import datetime
import email.utils
import http.server
import os
import posixpath
import socket
import sys
import urllib.parse

Types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# Named by what it is rather than by its extension.
ByName = {"manifest.json": "application/manifest+json"}


def file_for(root, url_path):
    """The real path of the file url_path names inside root, or None."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path, errors="strict")
    if "\0" in path:
        return None
    if path.endswith("/"):
        path += "index.html"
    # Relative to root whatever it says; the real path below is what decides.
    real = os.path.realpath(os.path.join(root, posixpath.normpath("/" + path).lstrip("/")))
    if os.path.commonpath([root, real]) != root or not os.path.isfile(real):
        return None
    return real


class Handler(http.server.BaseHTTPRequestHandler):
    root = ""
    # Not "Quorvane": the page takes that name on its files for the table
    # server's, and would ask this one about tables.
    def version_string(self):
        return "quorvane-page"
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        try:
            real = file_for(self.root, self.path)
        except (UnicodeDecodeError, ValueError):
            real = None
        if real is None:
            self.send_error(404)
            return
        try:
            f = open(real, "rb")
        except OSError:
            self.send_error(404)
            return
        with f:
            st = os.fstat(f.fileno())
            since = self.headers.get("If-Modified-Since")
            if since and "If-None-Match" not in self.headers:
                try:
                    when = email.utils.parsedate_to_datetime(since)
                    if when.tzinfo is None:
                        when = when.replace(tzinfo=datetime.timezone.utc)
                    if int(st.st_mtime) <= when.timestamp():
                        self.send_response(304)
                        self.send_header("Last-Modified", self.date_time_string(st.st_mtime))
                        self.send_header("Cache-Control", "no-cache")
                        self.end_headers()
                        return
                except (TypeError, ValueError, IndexError, OverflowError):
                    pass
            name = os.path.basename(real)
            kind = ByName.get(name) or Types.get(os.path.splitext(name)[1].lower(), "application/octet-stream")
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", self.date_time_string(st.st_mtime))
            # Asked again on every visit, so a rebuilt page is the one shown.
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if body:
                while chunk := f.read(65536):
                    self.wfile.write(chunk)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler):
        self.address_family = socket.AF_INET6 if ":" in address[0] else socket.AF_INET
        super().__init__(address, handler)


def bind_address(name, port):
    """The address to serve `name` on: itself if it is one; for a name with
    addresses of both families (localhost, which Debian's /etc/hosts names
    ::1 first), its IPv4 one, where players open the page."""
    try:
        found = socket.getaddrinfo(name, port, type=socket.SOCK_STREAM)
    except socket.gaierror:
        return name
    v4 = [a for a in found if a[0] == socket.AF_INET]
    return (v4 or found)[0][4][0]


def main():
    parser = argparse.ArgumentParser(description="Serve the browser page's folder.")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("folder")
    args = parser.parse_args()
    Handler.root = os.path.realpath(args.folder)
    if not os.path.isdir(Handler.root):
        sys.exit(f"{args.folder} is not a folder")
    with Server((bind_address(args.bind, args.port), args.port), Handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
