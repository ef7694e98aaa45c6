#!/usr/bin/env python3
"""A stand-in for the address-search web service, for tests.

Listens on 127.0.0.1 on a free port and prints that port alone on its first
line of standard output. Each request line ("GET /search/?q=... HTTP/1.1") is
appended to the journal file before the answer is sent. The answer is read
from the folder at every request, so a test changes it between requests:

  DOSSIER/statut   the HTTP status (default 200)
  DOSSIER/corps    the body, sent as it is (default: empty)
  DOSSIER/corps.T  the body of the answers to searches of type T (the
                   request's "type" parameter: municipality, street...),
                   before DOSSIER/corps
  DOSSIER/muet     when this file exists, the request is never answered: the
                   connection stays open until the client gives up

Usage: stub-adresses.py --dossier DOSSIER --journal FICHIER [--muet]
(--muet: never answer anything, whatever the folder holds).
Runs until it is killed, or until the process that started it ends (even
when that one is killed before it can stop us).
"""

import argparse
import ctypes
import http.server
import os
import signal
import sys
import threading
import time
import urllib.parse


def suit_le_parent():
    """Ends this process when its parent ends."""
    parent = os.getppid()
    try:
        PR_SET_PDEATHSIG = 1
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    except (OSError, AttributeError):
        pass

    def surveille():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=surveille, daemon=True).start()


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--dossier", required=True)
    arguments.add_argument("--journal", required=True)
    arguments.add_argument("--muet", action="store_true")
    options = arguments.parse_args()
    suit_le_parent()

    def lit(nom):
        try:
            with open(os.path.join(options.dossier, nom), "rb") as fichier:
                return fichier.read()
        except FileNotFoundError:
            return None

    class Service(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            with open(options.journal, "a", encoding="utf-8") as journal:
                journal.write(self.requestline + "\n")
            if options.muet or lit("muet") is not None:
                # Wait for the client to close its side; never answer.
                while self.rfile.read(1):
                    pass
                self.close_connection = True
                return
            statut = int((lit("statut") or b"200").strip() or b"200")
            genre = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get("type", [""])[0]
            corps = (genre and lit("corps." + os.path.basename(genre))) or lit("corps") or b""
            self.send_response(statut)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(corps)))
            self.end_headers()
            self.wfile.write(corps)

        def log_message(self, format, *args):
            pass

    serveur = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Service)
    serveur.daemon_threads = True
    print(serveur.server_address[1], flush=True)
    try:
        serveur.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
