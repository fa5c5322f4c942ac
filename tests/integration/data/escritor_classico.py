# Another program writing a shared DBF table the way the classic xBase engines do: POSIX record locks
# (fcntl.lockf: owned by the process, one byte each, far past the end of the file) at the offsets of
# the table's scheme, and appends under the header lock. It never opens the index, so it appends only
# to tables that have none. Argument: the table. Commands, one per line on standard input, each
# answered by one line on standard output:
#   scheme                       "fox" (structural index announced, or a Visual FoxPro table) or "dbase"
#   hold-record N | hold-header  take the lock without waiting and keep it: "held" or "busy"
#   probe-record N | probe-header take the lock without waiting and drop it at once: "free" or "busy"
#   release                      drop every lock held: "ok"
#   append K FIELD PREFIX        K rows, FIELD = PREFIX-<i>, each under the header lock (waited for): "ok"
#   quit
import fcntl
import os
import struct
import sys
import time

FOX_BASE = 0x7FFFFFFE
DBASE_BASE = 0x40000000

fd = os.open(sys.argv[1], os.O_RDWR)
held = []


def header():
    h = os.pread(fd, 32, 0)
    count, header_length, record_length = struct.unpack("<IHH", h[4:12])
    return h, count, header_length, record_length


def fox():
    h = header()[0]
    return (h[28] & 0x01) != 0 or h[0] in (0x30, 0x31, 0x32)


def header_offset():
    return FOX_BASE if fox() else DBASE_BASE


def record_offset(n):
    if fox():
        return FOX_BASE - n
    _, _, header_length, record_length = header()
    return DBASE_BASE + header_length + (n - 1) * record_length


def try_lock(offset):
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, offset)
        return True
    except OSError:
        return False


def unlock(offset):
    fcntl.lockf(fd, fcntl.LOCK_UN, 1, offset)


def field_offset(name):
    # Field descriptors follow the 32-byte header, 32 bytes each, until the 0x0D terminator; a row
    # starts with its deletion flag.
    _, _, header_length, _ = header()
    offset, position = 1, 32
    while True:
        d = os.pread(fd, 32, position)
        if d[0] == 0x0D:
            raise KeyError(name)
        if d[:11].split(b"\0")[0].decode("ascii") == name:
            return offset, d[16]
        offset += d[16]
        position += 32


def append(k, name, prefix):
    start, width = field_offset(name)
    for i in range(k):
        lock_header = header_offset()
        fcntl.lockf(fd, fcntl.LOCK_EX, 1, lock_header)
        h, count, header_length, record_length = header()
        size = os.fstat(fd).st_size
        n = max(count, (size - header_length) // record_length)
        end = header_length + n * record_length
        had_eof = size > end and os.pread(fd, 1, end) == b"\x1a"
        lock_record = record_offset(n + 1)
        fcntl.lockf(fd, fcntl.LOCK_EX, 1, lock_record)
        row = bytearray(b" " * record_length)
        value = ("%s-%d" % (prefix, i)).encode("ascii")[:width]
        row[start:start + len(value)] = value
        os.pwrite(fd, bytes(row) + (b"\x1a" if had_eof else b""), end)
        t = time.localtime()
        os.pwrite(fd, struct.pack("<BBBI", t.tm_year - 1900, t.tm_mon, t.tm_mday, n + 1), 1)
        os.fsync(fd)
        unlock(lock_header)
        unlock(lock_record)


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    command, answer = words[0], "ok"
    if command == "quit":
        break
    if command == "scheme":
        answer = "fox" if fox() else "dbase"
    elif command in ("hold-record", "hold-header", "probe-record", "probe-header"):
        offset = record_offset(int(words[1])) if command.endswith("record") else header_offset()
        taken = try_lock(offset)
        if taken and command.startswith("probe"):
            unlock(offset)
        elif taken:
            held.append(offset)
        answer = ("held" if command.startswith("hold") else "free") if taken else "busy"
    elif command == "release":
        for offset in held:
            unlock(offset)
        held = []
    elif command == "append":
        append(int(words[1]), words[2], words[3])
    else:
        answer = "unknown command " + command
    print(answer, flush=True)
