#!/usr/bin/python3
"""python3-dbf as another program of the suite writing a shared table.

  criar TABLE ROWS          a Visual FoxPro table shaped like RF_2010N with ROWS rows (NO_REG 1..ROWS)
  anexar TABLE ROWS FIRST GO LOCK
                            prints "pronto", waits for the file GO, then appends ROWS rows (NO_REG
                            FIRST, FIRST+1, ...) one at a time, reopening the table for each, under
                            the header lock of the FoxPro/CDX scheme (byte 0x7FFFFFFE of the table)
                            when LOCK is 1; prints "feito"
  contar TABLE              the live rows as python3-dbf and as dbfread read them: count and NO_REGs
"""
import fcntl
import os
import sys
import time

import dbf
import dbfread

HEADER_LOCK = 0x7FFFFFFE


def criar(path, rows):
    t = dbf.Table(path, "NO_REG N(10,0); PER_APUR C(7); CNPJ_PRE C(14); NR_RECIBO C(60)", dbf_type="vfp",
                  codepage="cp850")
    t.open(dbf.READ_WRITE)
    for n in range(1, rows + 1):
        t.append((n, "08/2021", "98765432000198", ""))
    t.close()


def anexar(path, rows, first, go, lock):
    print("pronto", flush=True)
    while not os.path.exists(go):
        time.sleep(0.0005)
    for i in range(rows):
        fd = os.open(path, os.O_RDWR)
        if lock:
            fcntl.lockf(fd, fcntl.LOCK_EX, 1, HEADER_LOCK, os.SEEK_SET)
        t = dbf.Table(path)
        t.open(dbf.READ_WRITE)
        t.append((first + i, "09/2021", "11444777000161", ""))
        t.close()
        if lock:
            fcntl.lockf(fd, fcntl.LOCK_UN, 1, HEADER_LOCK, os.SEEK_SET)
        os.close(fd)
    print("feito", flush=True)


def contar(path):
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    theirs = sorted(int(r.no_reg) for r in t if not dbf.is_deleted(r))
    t.close()
    read = dbfread.DBF(path, encoding="cp850", load=True)
    other = sorted(int(r["NO_REG"]) for r in read.records)
    print("python3-dbf", len(theirs), ",".join(map(str, theirs)))
    print("dbfread", len(other), ",".join(map(str, other)))


if sys.argv[1] == "criar":
    criar(sys.argv[2], int(sys.argv[3]))
elif sys.argv[1] == "anexar":
    anexar(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6] == "1")
else:
    contar(sys.argv[2])
