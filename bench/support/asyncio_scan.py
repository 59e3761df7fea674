#!/usr/bin/env python3
"""The reference beside orvandel-cli's scans: the probe's plain conversation (greeting, "group"
for one newsgroup, "list" read to its end line or 100 lines) held with every entry of a server
list at once by Python's asyncio on one thread, each connection attempt and each read bounded
by the time-out. Prints the wall time in seconds and how many servers answered.

    asyncio_scan.py SERVERS_FILE DEFAULT_PORT TIMEOUT_SECONDS GROUP
"""
import asyncio
import sys
import time


async def converse(reader, writer, group):
    greeting = await reader.readline()
    if not greeting.startswith((b"200", b"201")):
        return False
    writer.write(b"group " + group + b"\r\n")
    await writer.drain()
    await reader.readline()
    writer.write(b"list\r\n")
    await writer.drain()
    for _ in range(100):
        line = await reader.readline()
        if not line or line.rstrip(b"\r\n") == b".":
            break
    return True


async def probe(host, port, timeout, group):
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(host, port), timeout)
    except (OSError, asyncio.TimeoutError):
        return False
    try:
        return await asyncio.wait_for(converse(reader, writer, group), timeout)
    except (OSError, asyncio.TimeoutError):
        return False
    finally:
        writer.close()


def entries(path, default_port):
    with open(path, "rb") as lines:
        for line in lines:
            entry = line.strip().decode()
            if not entry:
                continue
            host, _, port = entry.partition(":")
            yield host, int(port) if port else default_port


async def main():
    path, default_port, timeout, group = sys.argv[1:5]
    start = time.monotonic()
    answered = await asyncio.gather(
        *(probe(host, port, float(timeout), group.encode())
          for host, port in entries(path, int(default_port))))
    print(f"{time.monotonic() - start:.3f} {sum(answered)}")


asyncio.run(main())
