#!/usr/bin/env python3
"""Serves the web site on this machine only (127.0.0.1), with the headers a static host should
send: the module as application/wasm and the page's Content-Security-Policy. It serves files of
the site only: no folder listings, no symbolic link that leads out of the site, and a malformed
path (a NUL byte) is answered 400.

    scripts/serve-web.py [SITE_DIR] [PORT]    defaults: build-web/site 8000; port 0 picks a free one

Prints "Serving http://127.0.0.1:PORT/" once it accepts connections; runs until interrupted."""

import functools
import http
import http.server
import os
import pathlib
import re
import sys
import urllib.parse

# The page's own policy, kept in resources/values.env.
VALUES = (pathlib.Path(__file__).resolve().parent.parent / "resources" / "values.env").read_text("utf-8")
POLICY = re.search(r'^TORVANE_CONTENT_SECURITY_POLICY="([^"\n]*)"$', VALUES, re.M).group(1)


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }

    def send_head(self):
        if "\0" in urllib.parse.unquote(self.path):
            self.send_error(http.HTTPStatus.BAD_REQUEST, "Malformed path")
            return None
        path = self.translate_path(self.path)
        site = os.path.realpath(self.directory)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if os.path.commonpath([site, os.path.realpath(path)]) != site:
            self.send_error(http.HTTPStatus.NOT_FOUND, "File not found")
            return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(http.HTTPStatus.NOT_FOUND, "File not found")
        return None

    def end_headers(self):
        self.send_header("Content-Security-Policy", POLICY)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    handler = functools.partial(SiteHandler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.verbose = port != 0
        print(f"Serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
