#!/usr/bin/env python3
"""Serves the browser build's site on 127.0.0.1 with the two headers that make the page
cross-origin isolated (the game's threads need shared memory).

Usage: tools/web-serve.py [--port N] [DIR]   (DIR defaults to build-web/site, the page,
its program and its assets; port 0 picks a free one). Prints one line "serving DIR at
URL" once it listens.

Only regular files whose real path lies inside DIR are served: never a folder's listing,
never a file reached through a link that leads out of the site. A file with a
pre-compressed sibling (NAME.br, NAME.gz) is sent compressed when the request accepts
that encoding, with the original's type. A connection idle for --idle-seconds (15) is
closed, and at most --max-connections (32) are served at once (the rest wait to be
accepted)."""
import argparse
import http.server
import os
import socketserver
import sys
import threading

# Best first: what each encoding's sibling ends with.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q above 0); "*" stands for
    any coding it does not name."""
    allowed, refused, anything = set(), set(), False
    for part in (header or "").split(","):
        coding, _, params = part.strip().partition(";")
        coding = coding.strip().lower()
        coding = "gzip" if coding == "x-gzip" else coding
        if not coding:
            continue
        q = 1.0
        for param in params.split(";"):
            name, _, value = param.strip().partition("=")
            if name.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if coding == "*":
            anything = q > 0
        elif q > 0:
            allowed.add(coding)
        else:
            refused.add(coding)
    return {coding for coding, _ in ENCODINGS
            if coding in allowed or (anything and coding not in refused)}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}
    # Read and write time-out of the connection (set from --idle-seconds): an unfinished
    # or idle request ends here.
    timeout = 15

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def inside_site(self, path):
        """The real path of path when it is a regular file inside the site, else None."""
        real = os.path.realpath(path)
        if os.path.commonpath([real, self.server.site]) != self.server.site or not os.path.isfile(real):
            return None
        return real

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].split("#", 1)[0].endswith("/"):
                # A folder's address without its slash: relative links need it.
                self.send_response(301)
                self.send_header("Location", self.path.split("?", 1)[0] + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return None
            path = os.path.join(path, "index.html")
        real = self.inside_site(path)
        if real is None:
            self.send_error(404)
            return None
        encoding, served = None, real
        siblings = [(coding, self.inside_site(path + suffix)) for coding, suffix in ENCODINGS]
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for coding, sibling in siblings:
            if sibling and coding in accepted:
                encoding, served = coding, sibling
                break
        try:
            f = open(served, "rb")
        except OSError:
            self.send_error(404)
            return None
        try:
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(real))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            if any(sibling for _, sibling in siblings):
                self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class BoundedServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """A thread per connection, at most `most` at once: the serving loop waits for a
    free place before it accepts the next connection."""
    daemon_threads = True
    # Connections the system holds ready while every place is taken.
    request_queue_size = 64

    def __init__(self, address, handler, site, verbose, most):
        self.site = os.path.realpath(site)
        self.verbose = verbose
        self.places = threading.BoundedSemaphore(most)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.places.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.places.release()
            raise

    def handle_error(self, request, client_address):
        # A client that hung up mid-answer is no fault of the server's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.places.release()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--idle-seconds", type=float, default=15, help="close a connection idle this long")
    parser.add_argument("--max-connections", type=int, default=32, help="connections served at once")
    parser.add_argument("dir", nargs="?", default="build-web/site")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print(f"web-serve: no site in {args.dir} (make web builds it)", file=sys.stderr)
        return 2

    if args.idle_seconds <= 0 or args.max_connections < 1:
        print("web-serve: --idle-seconds and --max-connections must be above 0", file=sys.stderr)
        return 2
    Handler.timeout = args.idle_seconds

    def handler(*a, **k):
        return Handler(*a, directory=args.dir, **k)

    server = BoundedServer(("127.0.0.1", args.port), handler, args.dir, not args.quiet, args.max_connections)
    print(f"serving {args.dir} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
