#!/usr/bin/env python3
"""Every HTTP port of a program under the long request line attack.

Starts PROGRAM with its ARGS, waits (at most 30 s) for the TCP ports it
listens on (read from /proc: its own sockets only), and sends each port,
on new loopback connections, LINES request lines of SIZE_MB megabytes
("GET /" and that many "a", never a line end), one after the other. Before
each port its peak memory is reset (/proc/PID/clear_refs); the resident
memory before, the peak during and the memory left after are printed per
port, with how each line was answered. The attack is bounded: a fixed
count of lines, each sent within 60 s and its answer awaited 10 s.

  bench/http/long_line.py [--lines N] [--size-mb M] [--ports P,Q] -- PROGRAM [ARGS...]

A program that forks helpers (the supervisor's match servers) is measured
alone: only the ports of PROGRAM's own process are attacked.
"""
import argparse
import os
import re
import socket
import subprocess
import sys
import time


def memory(pid):
    with open(f"/proc/{pid}/status") as f:
        status = f.read()
    return {k: int(re.search(rf"{k}:\s+(\d+) kB", status).group(1)) / 1024 for k in ("VmRSS", "VmHWM")}


def listening_ports(pid):
    """The TCP ports `pid`'s own sockets listen on."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        m = re.match(r"socket:\[(\d+)\]", target)
        if m:
            inodes.add(m.group(1))
    ports = set()
    for table in ("tcp", "tcp6"):
        try:
            with open(f"/proc/{pid}/net/{table}") as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            cols = row.split()
            if cols[3] == "0A" and cols[9] in inodes:  # LISTEN
                ports.add(int(cols[1].split(":")[1], 16))
    return sorted(ports)


def long_line(port, size):
    """One request line of `size` bytes without its end: how it was answered."""
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    answer = b""
    try:
        s.sendall(b"GET /")
        chunk = b"a" * (1 << 20)
        sent = 0
        deadline = time.monotonic() + 60
        try:
            while sent < size and time.monotonic() < deadline:
                s.sendall(chunk[: min(len(chunk), size - sent)])
                sent += len(chunk)
        except (BrokenPipeError, ConnectionResetError, socket.timeout):
            pass  # refused while sending: the answer may still be there
        try:
            s.settimeout(10)
            while len(answer) < 4096:
                b = s.recv(4096)
                if not b:
                    break
                answer += b
        except (ConnectionResetError, socket.timeout):
            pass
    finally:
        s.close()
    line = answer.split(b"\r\n", 1)[0].decode("latin-1")
    return f"{min(sent, size) >> 20} MB sent, " + (f"answered \"{line}\"" if line else "no answer")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lines", type=int, default=2)
    parser.add_argument("--size-mb", type=int, default=100)
    parser.add_argument("--ports", default="", help="only these ports (default: every port the program listens on)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    a = parser.parse_args()
    command = a.command[1:] if a.command and a.command[0] == "--" else a.command
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wanted = [int(p) for p in a.ports.split(",") if p]
        ports = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            ports = listening_ports(proc.pid)
            if ports and all(p in ports for p in wanted):
                break
            time.sleep(0.2)
        time.sleep(2)  # the program's start-up settles
        ports = wanted or listening_ports(proc.pid)
        print(f"{os.path.basename(command[0])}: ports {ports}")
        for port in ports:
            with open(f"/proc/{proc.pid}/clear_refs", "w") as f:
                f.write("5")  # resets the peak
            before = memory(proc.pid)
            answers = [long_line(port, a.size_mb << 20) for _ in range(a.lines)]
            time.sleep(1)
            after = memory(proc.pid)
            print(f"  port {port}: RSS before {before['VmRSS']:.0f} MB, peak {after['VmHWM']:.0f} MB, "
                  f"after {after['VmRSS']:.0f} MB; {'; '.join(answers)}")
    finally:
        stop(proc)


def stop(proc):
    """Ends a program: SIGTERM, then SIGKILL after 30 s."""
    proc.terminate()
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


if __name__ == "__main__":
    sys.exit(main())
