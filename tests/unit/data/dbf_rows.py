# Prints the live rows of a DBF as python3-dbfread reads them, one line per row, fields
# separated by tabs, in the normal form the data tests compare with the engine.
import datetime
import decimal
import sys

import dbfread


def norm(v):
    if v is None:
        return ""
    if isinstance(v, bool):
        return "T" if v else "F"
    if isinstance(v, datetime.datetime):
        return v.strftime("%d/%m/%Y %H:%M:%S")
    if isinstance(v, datetime.date):
        return v.strftime("%d/%m/%Y")
    if isinstance(v, (int, float, decimal.Decimal)):
        return "%.4f" % v
    if isinstance(v, bytes):
        v = v.decode("latin-1")
    return v.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")


t = dbfread.DBF(sys.argv[1], encoding=sys.argv[2], load=True, char_decode_errors="strict")
for r in t.records:
    print("\t".join(norm(v) for v in r.values()))
print("deleted=%d" % len(t.deleted))
