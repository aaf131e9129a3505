#!/usr/bin/env python3
"""The first request's latency on every HTTP port under a flood, before and after.

For each program (the backend, the supervisor with one warm server and its
sidecar, the phone's content server) of each build tree given, and for each
flood (CONNECTIONS idle connections that send nothing; CONNECTIONS slow heads
that send part of a head, then a byte a second each), the program is started
afresh, its listening ports are read from /proc (its own sockets only), the
flood is opened on one port, and one request ("GET /health") is sent on a new
connection: the time to its first answer byte is printed, or "none" when no
answer came within CAP seconds (or the connection was closed unanswered).

  bench/http/flood.py --before TREE --after TREE [--connections N] [--cap S]

A tree is a build folder holding apps/backend/mtd_backend and
apps/supervisor/mtd_supervisor. The content server is a program of the after
tree only (bench/http/mtd_bench_content_server, and
mtd_bench_content_server_before when that tree was configured with
MTD_BENCH_BEFORE_TREE). The embedded backend of the client is the backend's
own server, measured as mtd_backend.
"""
import argparse
import os
import select
import socket
import stat
import subprocess
import sys
import tempfile
import time

from long_line import listening_ports, stop

SLOW_HEAD = b"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "

# A match server stand-in for the supervisor: it keeps its sidecar's contact.
FAKE_SERVER = """#!/bin/sh
while :; do curl -s -m 1 -X POST -d '' "http://127.0.0.1:$HOST_SDK_HTTP_PORT/health" >/dev/null; sleep 1; done
"""


def programs(tree, after, work):
    """(name, command) of each program of a build tree."""
    fake = os.path.join(work, "fake_server.sh")
    with open(fake, "w") as f:
        f.write(FAKE_SERVER)
    os.chmod(fake, os.stat(fake).st_mode | stat.S_IEXEC)
    content = os.path.join(after, "bench/http",
                           "mtd_bench_content_server" if tree == after else "mtd_bench_content_server_before")
    listed = [
        ("backend", [os.path.join(tree, "apps/backend/mtd_backend"), "--port", "0", "--db",
                     os.path.join(work, "backend.sqlite")]),
        ("supervisor", [os.path.join(tree, "apps/supervisor/mtd_supervisor"), "--warm", "1", "--max", "1",
                        "--control-port", str(free_port()), "--logs", work, "--server", fake]),
        ("content server", [content, os.path.join(work, "content")]),
    ]
    return [(name, cmd) for name, cmd in listed if os.path.exists(cmd[0])]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def first_answer(port, flood, cap):
    """Seconds to the first byte of the answer to one request, or None."""
    s = socket.create_connection(("127.0.0.1", port), timeout=cap)
    try:
        s.sendall(b"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        start = time.monotonic()
        next_trickle = start + 1
        while True:
            now = time.monotonic()
            if now - start > cap:
                return None
            ready, _, _ = select.select([s], [], [], max(0.0, min(next_trickle, start + cap) - now))
            if ready:
                try:
                    return time.monotonic() - start if s.recv(1) else None
                except ConnectionResetError:
                    return None
            if time.monotonic() >= next_trickle:
                for c in flood["slow"]:
                    try:
                        c.send(b"a")
                    except OSError:
                        pass
                next_trickle += 1
    finally:
        s.close()


def roles(command, ports):
    """(role, port) of a program's listening ports: the supervisor's control port and its sidecars."""
    if "--control-port" not in command:
        return [("", p) for p in ports]
    control = int(command[command.index("--control-port") + 1])
    return [("control port" if p == control else "sidecar", p) for p in ports]


def start(command):
    """A fresh program and its (role, port) list, once every port it opens at its start is open."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    want = 2 if "--control-port" in command else 1  # the supervisor's sidecar too
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and len(listening_ports(proc.pid)) < want:
        time.sleep(0.2)
    time.sleep(1)  # the start-up settles
    return proc, roles(command, listening_ports(proc.pid))


def measure(command, kind, connections, cap):
    """{role: seconds or None} for one flood on each port, each on a fresh program."""
    results = {}
    proc, listed = start(command)
    stop(proc)
    for role, _ in listed:
        proc, now = start(command)
        try:
            port = dict(now).get(role)
            if port is None:
                continue
            held = {"slow": []}
            opened = []
            for _ in range(connections):
                try:
                    c = socket.create_connection(("127.0.0.1", port), timeout=5)
                except OSError:
                    break
                if kind == "slow":
                    c.send(SLOW_HEAD)
                    held["slow"].append(c)
                opened.append(c)
            results[role] = first_answer(port, held, cap)
            for c in opened:
                c.close()
        finally:
            stop(proc)
    return results


def shown(seconds, cap):
    return f"none in {cap:.0f} s" if seconds is None else f"{seconds * 1000:.1f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--connections", type=int, default=300)
    parser.add_argument("--cap", type=float, default=20)
    a = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="mtd-flood-") as work:
        rows = {}
        for label, tree in (("before", a.before), ("after", a.after)):
            for name, command in programs(tree, a.after, work):
                for kind in ("idle", "slow"):
                    for role, seconds in measure(command, kind, a.connections, a.cap).items():
                        rows.setdefault((name, role, kind), {})[label] = seconds
        print(f"first request under {a.connections} connections (cap {a.cap:.0f} s):")
        for (name, what, kind), r in rows.items():
            before, after = r.get("before", "absent"), r.get("after", "absent")
            ratio = ""
            if isinstance(after, float) and after > 0 and before != "absent":
                ratio = f"  ratio {('>' if before is None else '')}{(a.cap if before is None else before) / after:.0f}x"
            b = before if before == "absent" else shown(before, a.cap)
            f = after if after == "absent" else shown(after, a.cap)
            print(f"  {name}{' ' + what if what else ''}, {kind}: before {b}, after {f}{ratio}")


if __name__ == "__main__":
    sys.exit(main())
