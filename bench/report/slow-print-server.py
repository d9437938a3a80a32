#!/usr/bin/env python3
# A print server that answers late, for bench_preview: it takes each connection, waits `delay` seconds
# and closes it without an answer (as a print server still starting, or one looking for printers on the
# network, keeps a client waiting).
#   bench/report/slow-print-server.py <port> <delay-seconds> &
#   CUPS_SERVER=127.0.0.1:<port> tests/journey/run-under-xvfb.sh build/bench/bin/bench_preview
import socket
import sys
import threading
import time

port, delay = int(sys.argv[1]), float(sys.argv[2])
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(50)


def hold(connection):
    try:
        connection.recv(65536)
        time.sleep(delay)
    finally:
        connection.close()


while True:
    client, _ = server.accept()
    threading.Thread(target=hold, args=(client,), daemon=True).start()
