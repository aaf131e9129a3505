#!/usr/bin/env python3
"""The local backend's memory under a flood of large unauthenticated bodies.

Starts the given mtd_backend on a free loopback port with a fresh store,
posts COUNT bodies of SIZE_MB (and one of BIG_MB) without credentials to
"/api/user/update", and prints the process's resident memory before, after
and at its peak (VmRSS, VmHWM), with how the requests were answered. The
flood is bounded: a fixed count of requests, each with a 30 s limit.

  bench/backend/unauthenticated_flood.py BUILD/apps/backend/mtd_backend [COUNT SIZE_MB BIG_MB]
"""
import http.client
import os
import re
import subprocess
import sys
import tempfile


def memory(pid):
    with open(f"/proc/{pid}/status") as f:
        status = f.read()
    return {k: int(re.search(rf"{k}:\s+(\d+) kB", status).group(1)) // 1024 for k in ("VmRSS", "VmHWM")}


def post(port, size):
    """One POST of `size` bytes; the status, or how the connection ended."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        conn.putrequest("POST", "/api/user/update")
        conn.putheader("Content-Type", "application/json")
        conn.putheader("Content-Length", str(size))
        conn.endheaders()
        chunk = b" " * (1 << 20)
        sent = 0
        try:
            while sent < size:
                n = min(len(chunk), size - sent)
                conn.send(chunk[:n])
                sent += n
        except (BrokenPipeError, ConnectionResetError):
            pass  # refused before the body was read: the answer may still be there
        try:
            return str(conn.getresponse().status)
        except (ConnectionResetError, http.client.RemoteDisconnected, BrokenPipeError):
            return "closed"
    finally:
        conn.close()


def main():
    binary = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 22
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    big = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = tempfile.mkdtemp(prefix="backend_flood_")
    proc = subprocess.Popen([binary, "--port", "0", "--db", os.path.join(folder, "backend.sqlite"), "--settings",
                             os.path.join(root, "data/backend/settings.json")], stdout=subprocess.PIPE, text=True)
    try:
        line = proc.stdout.readline()
        port = int(re.search(r"127\.0\.0\.1:(\d+)", line).group(1))
        before = memory(proc.pid)
        answers = {}
        for s in [size] * count + [big]:
            a = post(port, s << 20)
            answers[a] = answers.get(a, 0) + 1
        after = memory(proc.pid)
        print(f"{os.path.basename(binary)}: {count} x {size} MB + 1 x {big} MB unauthenticated: answers {answers}")
        print(f"  RSS before {before['VmRSS']} MB, after {after['VmRSS']} MB, peak {after['VmHWM']} MB")
    finally:
        proc.terminate()
        proc.wait(timeout=30)


if __name__ == "__main__":
    main()
