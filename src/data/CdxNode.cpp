// CDX node pages (FoxPro compact format) as this engine reads and writes them.
//
// The file is a sequence of 512-byte pages; every pointer is an absolute byte offset, and
// 0xFFFFFFFF (kCdxNone) means "none". Integers are little-endian unless marked BE.
//
// Node header, both kinds (12 bytes):
//   0  u16  attributes: 0x01 root, 0x02 leaf (other bits, which some writers set on leaves, are
//           ignored on reading and never written)
//   2  u16  number of keys
//   4  u32  left sibling on the same level     8  u32  right sibling on the same level
//
// Interior node (attribute 0x02 clear): from byte 12, one entry of keylen + 8 bytes per key:
// the key (full length, padded), the record number (u32 BE) and the child's offset (u32 BE). The
// entry holds the highest key of the child's subtree with that key's record number, so a search
// follows the first entry not below the (key, record) it seeks, or the last one. A node holds at
// most (512 - 12) / (keylen + 8) entries.
//
// Leaf node (attribute 0x02 set):
//   12 u16  free bytes between the end of the entry array and the first key byte
//   14 u32  record-number mask   18 u8 duplicate-count mask   19 u8 trailing-count mask
//   20 u8   record bits RB       21 u8 duplicate bits DB      22 u8 trailing bits TB
//   23 u8   bytes per entry N (RB + DB + TB <= 8N)
//   24      entries: N bytes each, read as one little-endian number v
//           rec = v & recMask, dup = (v >> RB) & dupMask, trl = (v >> (RB + DB)) & trlMask
//   ...511  key bytes, packed from the end of the page backwards
// Entry i takes keylen - dup - trl new bytes from just below the previous entry's, and its key is
// the first dup bytes of the previous key, those bytes, then trl pad bytes. The widths differ from
// leaf to leaf, so they are read from each one. Decoding refuses a leaf whose free-bytes field does
// not match what its entries use: a page that disagrees with itself is not trusted.
// Writing: DB = TB = bit length of keylen, N the fewest bytes (at least 3) that also hold the
// largest record number of the leaf, RB = 8N - DB - TB; dup is capped at
// keylen - max(trl of the previous key, trl of this one), the bound other readers rely on.
//
// Pad byte: a space for character keys, 0 for the binary ones (numbers, dates). Keys are ordered
// as unsigned bytes, equal keys by record number (CompareCdx).
//
// Free pages: the file header's u32 at offset 4 heads a list of free pages, each holding the next
// one's offset in its first 4 bytes; 0 (or 0xFFFFFFFF) ends it. New pages come from that list
// first, then from the end of the file; a freed page is zeroed and put at its head.
#include "CdxNode.h"

#include <cstring>

#include "DbfError.h"
#include "DbfValue.h"

namespace data {

namespace {
int BitLen(uint64_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}
}  // namespace

int CompareCdx(const std::string& k1, uint32_t r1, const std::string& k2, uint32_t r2) {
  int c = std::memcmp(k1.data(), k2.data(), std::min(k1.size(), k2.size()));
  if (c != 0) return c < 0 ? -1 : 1;
  if (k1.size() != k2.size()) return k1.size() < k2.size() ? -1 : 1;
  return r1 < r2 ? -1 : r1 > r2;
}

bool DecodeCdxNode(const std::string& pg, uint32_t off, uint16_t keylen, char pad, TCdxNode& n,
                   std::string* err) {
  auto fail = [&](const std::string& why) {
    if (err) *err = "página " + std::to_string(off) + ": " + why;
    return false;
  };
  const auto* p = reinterpret_cast<const uint8_t*>(pg.data());
  n.off = off;
  n.attr = GetLE16(p);
  uint16_t nkeys = GetLE16(p + 2);
  n.left = GetLE32(p + 4);
  n.right = GetLE32(p + 8);
  n.e.clear();
  if (keylen == 0 || keylen > 240) return fail("tamanho de chave inválido");
  if (!(n.attr & 2)) {
    size_t cap = (kCdxPage - 12) / (keylen + 8u);
    if (nkeys > cap) return fail("número de chaves acima da capacidade do nó");
    n.e.resize(nkeys);
    for (size_t i = 0; i < nkeys; ++i) {
      const uint8_t* q = p + 12 + i * (keylen + 8u);
      n.e[i].key.assign(reinterpret_cast<const char*>(q), keylen);
      n.e[i].rec = GetBE32(q + keylen);
      n.e[i].child = GetBE32(q + keylen + 4);
    }
    return true;
  }
  uint32_t recMask = GetLE32(p + 14);
  uint8_t dupMask = p[18], trlMask = p[19], rb = p[20], db = p[21], tb = p[22], nb = p[23];
  if (nb < 1 || nb > 8 || rb + db + tb > 8 * nb) return fail("larguras de bits inválidas");
  if (24u + static_cast<uint32_t>(nkeys) * nb > kCdxPage) return fail("entradas além da página");
  uint32_t pos = kCdxPage;
  std::string prev(keylen, pad);
  n.e.resize(nkeys);
  for (size_t i = 0; i < nkeys; ++i) {
    uint64_t v = 0;
    for (int b = nb - 1; b >= 0; --b) v = (v << 8) | p[24 + i * nb + b];
    uint32_t rec = static_cast<uint32_t>(v & recMask);
    uint32_t dup = static_cast<uint32_t>((v >> rb) & dupMask);
    uint32_t trl = static_cast<uint32_t>((v >> (rb + db)) & trlMask);
    if (dup + trl > keylen) return fail("contagens de compressão inválidas");
    uint32_t fresh = keylen - dup - trl;
    if (pos < 24u + nkeys * nb + fresh) return fail("bytes de chave sobrepostos às entradas");
    pos -= fresh;
    std::string key = prev.substr(0, dup);
    key.append(pg, pos, fresh);
    key.append(trl, pad);
    n.e[i].key = key;
    n.e[i].rec = rec;
    prev = std::move(key);
  }
  uint16_t freeField = GetLE16(p + 12);
  if (freeField != pos - (24u + nkeys * nb)) return fail("espaço livre declarado difere do calculado");
  return true;
}

bool EncodeCdxNode(const TCdxNode& n, uint16_t keylen, char pad, std::string& page) {
  page.assign(kCdxPage, '\0');
  auto* p = reinterpret_cast<uint8_t*>(page.data());
  uint16_t attr = static_cast<uint16_t>(n.attr & 3);
  PutLE16(p, attr);
  PutLE16(p + 2, static_cast<uint16_t>(n.e.size()));
  PutLE32(p + 4, n.left);
  PutLE32(p + 8, n.right);
  if (!(attr & 2)) {
    if (n.e.size() > (kCdxPage - 12) / (keylen + 8u)) return false;
    for (size_t i = 0; i < n.e.size(); ++i) {
      uint8_t* q = p + 12 + i * (keylen + 8u);
      std::memcpy(q, n.e[i].key.data(), keylen);
      PutBE32(q + keylen, n.e[i].rec);
      PutBE32(q + keylen + 4, n.e[i].child);
    }
    return true;
  }
  uint32_t maxRec = 1;
  for (const auto& e : n.e) maxRec = std::max(maxRec, e.rec);
  int db = BitLen(keylen), tb = db;
  int rbNeed = BitLen(maxRec);
  int nb = (rbNeed + db + tb + 7) / 8;
  if (nb < 3) nb = 3;
  int rb = 8 * nb - db - tb;
  uint64_t recMask = rb >= 32 ? 0xFFFFFFFFull : ((1ull << rb) - 1);
  PutLE32(p + 14, static_cast<uint32_t>(recMask));
  p[18] = static_cast<uint8_t>((1u << db) - 1);
  p[19] = static_cast<uint8_t>((1u << tb) - 1);
  p[20] = static_cast<uint8_t>(rb);
  p[21] = static_cast<uint8_t>(db);
  p[22] = static_cast<uint8_t>(tb);
  p[23] = static_cast<uint8_t>(nb);
  uint32_t pos = kCdxPage;
  uint32_t entries = 24u + static_cast<uint32_t>(n.e.size()) * nb;
  if (entries > kCdxPage) return false;
  uint32_t prevTrl = 0;
  const std::string* prev = nullptr;
  for (size_t i = 0; i < n.e.size(); ++i) {
    const std::string& k = n.e[i].key;
    uint32_t trl = 0;
    while (trl < keylen && k[keylen - 1 - trl] == pad) ++trl;
    uint32_t dup = 0;
    if (prev) {
      uint32_t cap = keylen - std::max(prevTrl, trl);
      while (dup < cap && (*prev)[dup] == k[dup]) ++dup;
    }
    uint32_t fresh = keylen - dup - trl;
    if (pos < entries + fresh) return false;
    pos -= fresh;
    std::memcpy(p + pos, k.data() + dup, fresh);
    uint64_t v = static_cast<uint64_t>(n.e[i].rec) | (static_cast<uint64_t>(dup) << rb) |
                 (static_cast<uint64_t>(trl) << (rb + db));
    for (int b = 0; b < nb; ++b) p[24 + i * nb + b] = static_cast<uint8_t>(v >> (8 * b));
    prev = &k;
    prevTrl = trl;
  }
  PutLE16(p + 12, static_cast<uint16_t>(pos - entries));
  return true;
}

TCdxPager::TCdxPager(const TDbfFile& file) : file_(file) {
  size_ = file.Size();
  end_ = (size_ + kCdxPage - 1) / kCdxPage * kCdxPage;
  uint8_t h[8];
  file.ReadExact(0, h, 8);
  freeHead_ = GetLE32(h + 4);
}

const std::string& TCdxPager::Get(uint32_t off) {
  auto it = pages_.find(off);
  if (it != pages_.end()) return it->second;
  if (off % kCdxPage != 0 || off + static_cast<uint64_t>(kCdxPage) > end_)
    throw EDbfError("Índice inválido: página " + std::to_string(off) + " fora do arquivo " + file_.Path());
  std::string pg(kCdxPage, '\0');
  file_.ReadAt(off, pg.data(), kCdxPage);
  return pages_[off] = std::move(pg);
}

std::string& TCdxPager::Mut(uint32_t off) {
  Get(off);
  dirty_.insert(off);
  return pages_[off];
}

uint32_t TCdxPager::Alloc() {
  if (freeHead_ != 0 && freeHead_ != kCdxNone) {
    uint32_t off = freeHead_;
    const std::string& pg = Get(off);
    freeHead_ = GetLE32(pg.data());
    Mut(off).assign(kCdxPage, '\0');
    return off;
  }
  if (end_ + kCdxPage > 0xFFFFFE00ull) throw EDbfError("Índice cheio: " + file_.Path());
  uint32_t off = static_cast<uint32_t>(end_);
  end_ += kCdxPage;
  pages_[off].assign(kCdxPage, '\0');
  dirty_.insert(off);
  return off;
}

void TCdxPager::Free(uint32_t off) {
  std::string& pg = Mut(off);
  pg.assign(kCdxPage, '\0');
  PutLE32(pg.data(), freeHead_ == kCdxNone ? 0 : freeHead_);
  freeHead_ = off;
}

}  // namespace data
