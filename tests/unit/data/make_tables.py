# Writes, in the current folder, small tables of the DBF versions the shared fixtures lack:
# python3-dbf makes dBase III with .dbt memo (0x83), FoxPro 2 (0xF5) and Visual FoxPro (0x30)
# with I, Y, T and B fields; the dBase IV table with memo (0x8B) is laid out byte by byte.
import datetime
import decimal
import struct

import dbf

t = dbf.Table('t83.dbf', 'NOME C(20); QTD N(7,2); QUANDO D; OK L; OBS M', dbf_type='db3', codepage='cp850')
t.open(dbf.READ_WRITE)
t.append(('Ação', 12.5, datetime.date(2024, 2, 29), True, 'memo com acentuação\nsegunda linha'))
t.append(('B', None, None, None, ''))
t.close()

t = dbf.Table('tf5.dbf', 'NOME C(20); QTD N(7,2); R F(10,3); QUANDO D; OK L; OBS M', dbf_type='fp', codepage='cp850')
t.open(dbf.READ_WRITE)
t.append(('Ção', -3.25, 1.5, datetime.date(1999, 12, 31), False, 'fp memo'))
t.close()

t = dbf.Table('t30.dbf', 'NOME C(20); I I; Y Y; T T; B B; OBS M', dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Ção', -7, decimal.Decimal('1234.5678'), datetime.datetime(2020, 5, 6, 7, 8, 9), 2.25, 'vfp memo'))
t.append(('x', 0, decimal.Decimal('-0.0001'), None, -1e10, None))
t.close()


def field(name, typ, length):
    return name.encode().ljust(11, b'\0') + typ.encode() + b'\0' * 4 + bytes([length, 0]) + b'\0' * 14


# dBase IV with memo: one live and one deleted record; the memo block starts with FF FF 08 00
# and the block length including its 8-byte header.
hdr = struct.pack('<BBBBIHH', 0x8B, 124, 1, 2, 2, 32 + 64 + 1, 1 + 10 + 10) + b'\0' * 17 + bytes([0x02, 0, 0])
rec1 = b' ' + b'Memo4'.ljust(10) + b'         1'
rec2 = b'*' + b'Apagado'.ljust(10) + b' ' * 10
with open('t8b.dbf', 'wb') as f:
    f.write(hdr + field('NOME', 'C', 10) + field('OBS', 'M', 10) + b'\r' + rec1 + rec2 + b'\x1a')
text = 'dBase IV memo'.encode('cp850')
dbt = bytearray(512)
dbt[0:4] = struct.pack('<I', 2)
dbt[20:22] = struct.pack('<H', 512)
dbt += b'\xff\xff\x08\x00' + struct.pack('<I', 8 + len(text)) + text + b'\x1f\x1a'
dbt += b'\0' * (1024 - len(dbt))
with open('t8b.dbt', 'wb') as f:
    f.write(bytes(dbt))
