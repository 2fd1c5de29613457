#!/usr/bin/python3
"""A name server that reads every query and answers none, on 127.0.0.1 port 53 (UDP), as a
dead resolver or a firewall that drops DNS looks to the C library: each lookup waits for the
resolver's own time-outs.

Every query is logged as "<type> <name>" to the log file. Once the mode file says "answer", the
queries held so far and every later one get "no such name" at once, so that a lookup that a
test left running returns when the test wants it to. Exits by itself when its lifetime is over.
"""

import argparse
import os
import socket
import struct
import time


def question_of(query):
    """The name, the type and the question section's bytes of a query, or None."""
    if len(query) < 12:
        return None
    labels, offset = [], 12
    while offset < len(query):
        length = query[offset]
        offset += 1
        if length == 0:
            break
        if length > 63 or offset + length > len(query):
            return None
        labels.append(query[offset:offset + length].decode("ascii", "replace"))
        offset += length
    if offset + 4 > len(query):
        return None
    qtype = struct.unpack("!H", query[offset:offset + 2])[0]
    return ".".join(labels), qtype, query[12:offset + 4]


def no_such_name(query, question):
    ident, flags = struct.unpack("!HH", query[:4])
    reply_flags = 0x8000 | (flags & 0x7900) | 0x0080 | 3   # response, opcode and RD kept, RA, NXDOMAIN
    return struct.pack("!HHHHHH", ident, reply_flags, 1, 0, 0, 0) + question


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--mode", required=True, help="file that says \"silent\" (the default) or \"answer\"")
    parser.add_argument("--ready", required=True, help="file created once the port listens")
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 53))
    sock.settimeout(0.05)

    log = open(args.log, "a")
    held = []
    end = time.monotonic() + args.lifetime

    def answering():
        try:
            with open(args.mode) as f:
                return f.read().strip() == "answer"
        except OSError:
            return False

    with open(args.ready, "w") as ready:
        ready.write(str(os.getpid()))

    while time.monotonic() < end:
        try:
            query, peer = sock.recvfrom(4096)
            question = question_of(query)
            if question is not None:
                log.write("%d %s\n" % (question[1], question[0]))
                log.flush()
                held.append((query, question[2], peer))
        except socket.timeout:
            pass

        if held and answering():
            for query, question, peer in held:
                sock.sendto(no_such_name(query, question), peer)
            held = []

    os._exit(0)


if __name__ == "__main__":
    main()
