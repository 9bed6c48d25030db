#!/usr/bin/env python3
"""A stand-in SQL Server for tests: enough of TDS 7.x for the FreeTDS ODBC
driver to log in and run statements, and a way to make it go silent, as a
server whose machine froze or whose network vanished would.

It listens on 127.0.0.1 and prints the port on the first line of standard
output. It answers
  - the pre-login with "no encryption",
  - every login with a login acknowledgement from "Microsoft SQL Server"
    (database, language, collation Chinese_PRC_CI_AS and packet size 4096),
  - "select N" with one row of one int column holding N,
  - insert, update and delete with one row affected,
  - any other batch, remote procedure call and transaction request with a
    plain DONE,
  - an attention (the driver's cancel) with a DONE that acknowledges it.

Once silent it keeps every connection open and reads what comes, but answers
nothing more, not even a new connection's pre-login. It goes silent
  - on SIGUSR1 (it then prints "silent" on standard output), or
  - with --silent-after N, once it has answered N requests after logins
    (0: from the start).
With --delay S it answers each request only after S seconds, unless the
driver cancels it first: a live server with a slow statement.
With --exit-with-stdin it ends when its standard input closes, so that it
never outlives the test that started it.
"""

import argparse
import os
import re
import select
import signal
import socket
import struct
import sys
import threading

# Packet types.
SQL_BATCH = 0x01
RPC = 0x03
REPLY = 0x04
ATTENTION = 0x06
TRANSACTION_MANAGER = 0x0E
LOGIN7 = 0x10
PRELOGIN = 0x12

# DONE status bits.
DONE_FINAL = 0x0000
DONE_COUNT = 0x0010
DONE_ATTN = 0x0020

SPID = 53
PACKET_SIZE = 4096
TDS72 = 0x72090002


class State:
    """What all connections share: whether the server still answers."""

    def __init__(self, silent_after, delay, verbose):
        self.lock = threading.Lock()
        self.silent = threading.Event()
        self.answered = 0
        self.silent_after = silent_after
        self.delay = delay
        self.verbose = verbose
        if silent_after == 0:
            self.silent.set()

    def may_answer_request(self):
        with self.lock:
            if self.silent.is_set():
                return False
            if self.silent_after is not None and self.answered >= self.silent_after:
                self.silent.set()
                return False
            self.answered += 1
            return True

    def log(self, text):
        if self.verbose:
            print("fake_tds_server: " + text, file=sys.stderr, flush=True)


def b_varchar(text):
    data = text.encode("utf-16-le")
    return bytes([len(text)]) + data


def packet(payload, kind=REPLY):
    """The payload as reply packets, the last one marked end of message."""
    chunk = PACKET_SIZE - 8
    parts = [payload[i:i + chunk] for i in range(0, len(payload), chunk)] or [b""]
    out = b""
    for number, part in enumerate(parts, 1):
        status = 0x01 if number == len(parts) else 0x00
        out += struct.pack(">BBHHBB", kind, status, len(part) + 8, SPID, number % 256, 0)
        out += part
    return out


class Connection:
    def __init__(self, sock, state, number):
        self.sock = sock
        self.state = state
        self.number = number
        self.tds_version = TDS72
        self.buffer = b""

    # -- reading ---------------------------------------------------------

    def read_exactly(self, count):
        while len(self.buffer) < count:
            data = self.sock.recv(65536)
            if not data:
                raise EOFError
            self.buffer += data
        out, self.buffer = self.buffer[:count], self.buffer[count:]
        return out

    def read_message(self):
        """(type, payload) of the next whole message."""
        payload = b""
        while True:
            kind, status, length = struct.unpack(">BBH", self.read_exactly(4))
            self.read_exactly(4)  # spid, packet number, window
            payload += self.read_exactly(length - 8)
            if status & 0x01:
                return kind, payload

    def message_waiting(self, seconds):
        if self.buffer:
            return True
        ready, _, _ = select.select([self.sock], [], [], seconds)
        return bool(ready)

    # -- answers ---------------------------------------------------------

    def send(self, payload):
        self.sock.sendall(packet(payload))

    def done(self, status=DONE_FINAL, command=0, rows=0, token=0xFD):
        count = struct.pack("<Q", rows) if self.tds_version >= TDS72 else struct.pack("<I", rows)
        return struct.pack("<BHH", token, status, command) + count

    @staticmethod
    def envchange(kind, new, old=""):
        body = bytes([kind]) + b_varchar(new) + b_varchar(old)
        return struct.pack("<BH", 0xE3, len(body)) + body

    @staticmethod
    def prelogin_reply():
        options = [(0x00, bytes([15, 0, 0x07, 0xD0, 0, 0])),  # version 15.0.2000
                   (0x01, bytes([0x02])),  # encryption not supported
                   (0x02, bytes([0x00])),  # instance: ok
                   (0x04, bytes([0x00]))]  # no MARS
        offset = 5 * len(options) + 1
        head, data = b"", b""
        for token, value in options:
            head += struct.pack(">BHH", token, offset + len(data), len(value))
            data += value
        return head + b"\xff" + data

    def login_reply(self, login):
        if len(login) >= 8:
            self.tds_version = struct.unpack_from("<I", login, 4)[0]
        name = "Microsoft SQL Server"
        ack = (bytes([1]) + struct.pack(">I", self.tds_version) + b_varchar(name) +
               bytes([15, 0, 0x07, 0xD0]))
        collation = bytes([7, 5]) + bytes([0x04, 0x08, 0xD0, 0x00, 0x00]) + bytes([0])
        return (self.envchange(1, "Parts", "master") +
                struct.pack("<BH", 0xE3, len(collation)) + collation +
                self.envchange(2, "简体中文", "") +
                struct.pack("<BH", 0xAD, len(ack)) + ack +
                self.envchange(4, str(PACKET_SIZE), str(PACKET_SIZE)) +
                self.done())

    def sql_text(self, payload):
        if self.tds_version >= TDS72 and len(payload) >= 4:
            headers = struct.unpack_from("<I", payload, 0)[0]
            payload = payload[headers:]
        return payload.decode("utf-16-le", errors="replace")

    def batch_reply(self, sql):
        number = re.fullmatch(r"\s*select\s+(-?\d+)\s*;?\s*", sql, re.IGNORECASE)
        if number:
            user_type = struct.pack("<I", 0) if self.tds_version >= TDS72 else struct.pack("<H", 0)
            columns = struct.pack("<BH", 0x81, 1) + user_type + struct.pack("<H", 0) + bytes(
                [0x38]) + b_varchar("")
            row = bytes([0xD1]) + struct.pack("<i", int(number.group(1)))
            return columns + row + self.done(DONE_COUNT, 0xC1, 1)
        if re.match(r"\s*(insert|update|delete)\b", sql, re.IGNORECASE):
            return self.done(DONE_COUNT, 0xC3, 1)
        return self.done()

    def reply_to(self, kind, payload):
        if kind == SQL_BATCH:
            sql = self.sql_text(payload)
            self.state.log("connection %d: batch %r" % (self.number, sql))
            return self.batch_reply(sql)
        if kind == RPC:
            self.state.log("connection %d: remote procedure call" % self.number)
            return struct.pack("<Bi", 0x79, 0) + self.done(token=0xFE)
        self.state.log("connection %d: request of type 0x%02x" % (self.number, kind))
        return self.done()

    # -- the conversation ------------------------------------------------

    def go_silent(self):
        self.state.log("connection %d: silent" % self.number)
        while True:
            if not self.sock.recv(65536):
                raise EOFError

    def serve(self):
        try:
            for expected in (PRELOGIN, LOGIN7):
                kind, payload = self.read_message()
                if self.state.silent.is_set():
                    self.go_silent()
                if kind != expected:
                    self.state.log("connection %d: unexpected packet 0x%02x" % (self.number, kind))
                    return
                self.send(self.prelogin_reply() if kind == PRELOGIN else self.login_reply(payload))
            self.state.log("connection %d: logged in" % self.number)
            while True:
                kind, payload = self.read_message()
                if kind == ATTENTION:
                    if self.state.silent.is_set():
                        self.go_silent()
                    self.send(self.done(DONE_ATTN))
                    continue
                if not self.state.may_answer_request():
                    self.go_silent()
                if self.state.delay and self.message_waiting(self.state.delay):
                    kind, _ = self.read_message()
                    if kind == ATTENTION and not self.state.silent.is_set():
                        self.state.log("connection %d: cancelled" % self.number)
                        self.send(self.done(DONE_ATTN))
                        continue
                    self.go_silent()
                self.send(self.reply_to(kind, payload))
        except (EOFError, ConnectionError):
            pass
        finally:
            self.sock.close()


def main():
    parser = argparse.ArgumentParser(description="A stand-in SQL Server for tests.")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    parser.add_argument("--silent-after", type=int, default=None, metavar="N",
                        help="answer N requests after logins, then nothing more")
    parser.add_argument("--delay", type=float, default=0.0, metavar="S",
                        help="answer each request after S seconds unless cancelled")
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="end when standard input closes")
    parser.add_argument("--verbose", action="store_true", help="log requests on standard error")
    args = parser.parse_args()

    state = State(args.silent_after, args.delay, args.verbose)

    def silence(signum, frame):
        state.silent.set()
        print("silent", flush=True)

    signal.signal(signal.SIGUSR1, silence)

    if args.exit_with_stdin:
        def watch_stdin():
            while sys.stdin.buffer.read(4096):
                pass
            os._exit(0)

        threading.Thread(target=watch_stdin, daemon=True).start()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)

    number = 0
    while True:
        sock, _ = listener.accept()
        number += 1
        threading.Thread(target=Connection(sock, state, number).serve, daemon=True).start()


if __name__ == "__main__":
    main()
