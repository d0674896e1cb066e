#!/usr/bin/env python3
"""Serves the browser build's site on 127.0.0.1 with the two headers that make the page
cross-origin isolated (the game's threads need shared memory).

Usage: tools/web-serve.py [--port N] [DIR]   (DIR defaults to build-web/site, the page,
its program and its assets; port 0 picks a free one). Only the files in DIR are served,
never a folder's listing. Prints one line "serving DIR at URL" once it listens."""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    # A folder without an index.html is not listed.
    def list_directory(self, path):
        self.send_error(404)
        return None

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("dir", nargs="?", default="build-web/site")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print(f"web-serve: no site in {args.dir} (make web builds it)", file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.verbose = not args.quiet
    print(f"serving {args.dir} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
