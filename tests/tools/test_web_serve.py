"""tools/web-serve.py against a small site: what it serves and refuses, its compressed
siblings, and how it copes with connections that send nothing."""

import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVER = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web-serve.py")
IDLE = 2
MOST = 4
GZ = gzip.compress(b"plain script", mtime=0)


def threads_of(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("Threads:"))


class WebServe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        root = cls.tmp.name
        site = os.path.join(root, "site")
        os.makedirs(os.path.join(site, "sub"))
        files = {"index.html": b"<p>home</p>", "game.js": b"plain script", "sub/page.html": b"<p>sub</p>",
                 "game.js.br": b"brotli bytes", "game.js.gz": GZ,
                 "only.wasm": b"\0asm", "only.wasm.gz": gzip.compress(b"\0asm", mtime=0)}
        for name, data in files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(data)
        with open(os.path.join(root, "secret.txt"), "w") as f:
            f.write("outside the site")
        os.symlink("/etc", os.path.join(site, "etcdir"))
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "secret.txt"))
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "index2.html.br"))
        os.symlink("game.js", os.path.join(site, "alias.js"))
        os.mkfifo(os.path.join(site, "fifo.js"))
        cls.server = subprocess.Popen(
            [sys.executable, SERVER, "--port", "0", "--quiet", "--idle-seconds", str(IDLE),
             "--max-connections", str(MOST), site], stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.rsplit(":", 1)[1].strip("/\n"))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.server.stdout.close()
        cls.tmp.cleanup()

    def get(self, path, accept=None, method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        headers = {"Accept-Encoding": accept} if accept is not None else {}
        conn.request(method, path, headers=headers)
        response = conn.getresponse()
        body = response.read()
        conn.close()
        return response, body

    def test_only_regular_files_inside_the_site(self):
        cases = [("/", 200, b"<p>home</p>"), ("/sub/page.html", 200, b"<p>sub</p>"),
                 ("/alias.js", 200, b"plain script"),  # A link that stays inside
                 ("/etcdir/passwd", 404, None), ("/secret.txt", 404, None),
                 ("/../secret.txt", 404, None), ("/%2e%2e/secret.txt", 404, None),
                 ("/fifo.js", 404, None), ("/sub/", 404, None), ("/missing.js", 404, None)]
        for path, status, body in cases:
            with self.subTest(path=path):
                response, got = self.get(path)
                self.assertEqual(response.status, status)
                if body is not None:
                    self.assertEqual(got, body)
        # A sibling that leads out of the site is never sent in place of its original.
        response, got = self.get("/index.html", accept="br")
        self.assertIsNone(response.getheader("Content-Encoding"))

    def test_compressed_siblings_when_accepted(self):
        cases = [(None, None, b"plain script"), ("identity", None, b"plain script"),
                 ("gzip, deflate, br", "br", b"brotli bytes"), ("gzip", "gzip", GZ),
                 ("br;q=0, gzip;q=0.5", "gzip", GZ),
                 ("*", "br", b"brotli bytes"), ("*, br;q=0", "gzip", GZ),
                 ("BR", "br", b"brotli bytes")]
        for accept, encoding, body in cases:
            with self.subTest(accept=accept):
                response, got = self.get("/game.js", accept=accept)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), encoding)
                self.assertEqual(response.getheader("Content-Type"), "text/javascript")
                self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(got, body)
                self.assertEqual(int(response.getheader("Content-Length")), len(body))
        # Only a gzip sibling: br alone gets the original.
        response, got = self.get("/only.wasm", accept="br")
        self.assertEqual((response.getheader("Content-Encoding"), got), (None, b"\0asm"))
        response, _ = self.get("/only.wasm", accept="br, gzip", method="HEAD")
        self.assertEqual(response.getheader("Content-Encoding"), "gzip")
        self.assertEqual(response.getheader("Content-Type"), "application/wasm")
        self.assertEqual(response.getheader("Cross-Origin-Embedder-Policy"), "require-corp")

    def test_silent_connections_are_bounded_and_closed(self):
        before = threads_of(self.server.pid)
        silent = []
        for _ in range(MOST * 5):
            s = socket.create_connection(("127.0.0.1", self.port), timeout=10)
            s.sendall(b"GET / HTTP/1.1\r\n")  # Never finished
            silent.append(s)
        time.sleep(0.5)
        self.assertLessEqual(threads_of(self.server.pid), before + MOST)
        # Each silent connection is closed once it has been idle long enough.
        started = time.monotonic()
        for s in silent[:MOST]:
            self.assertEqual(s.recv(100), b"")
        self.assertLess(time.monotonic() - started, IDLE * 3)
        for s in silent:
            s.close()
        response, body = self.get("/")
        self.assertEqual((response.status, body), (200, b"<p>home</p>"))


if __name__ == "__main__":
    unittest.main()
