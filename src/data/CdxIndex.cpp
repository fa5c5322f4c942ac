/*
 * Opens a CDX index, reads its tag directory and tag headers, compiles each tag's key and FOR
 * expressions against the table, and serves ordered walks and prefix seeks. Load walks the
 * directory tree, where each key is a tag name and each record number a header offset. It sorts
 * the tags by header offset and derives each key type by evaluating the key on a blank record.
 * EncodeKey turns values into bytes whose unsigned order matches value order, which KeyOf, Seek
 * and the check rely on. EnsureCurrent re-reads the directory and reloads only when names or
 * offsets differ.
 */
#include "CdxIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "CdxNode.h"
#include "DbfTable.h"
#include "DbfValue.h"

namespace data {

namespace {

// Only a-z are changed, so bytes outside ASCII keep their case.
std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

char PadOf(const TCdxTag& t) {
  return t.KeyType == 'C' ? ' ' : '\0';
}

// Non-negative doubles get the sign bit set and negative ones have every bit inverted, then the
// bytes are written big-endian, so byte order follows numeric order. Example: 1.0 (0x3FF0…)
// becomes 0xBFF0…, and -1.0 (0xBFF0…) becomes 0x400F FFFF…, which sorts lower.
void PutDoubleKey(std::string& out, double v) {
  // Without this, -0 would invert to a key below +0 although the values are equal.
  if (v == 0) v = 0;  // -0 -> +0
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  if (v >= 0)
    bits ^= 1ull << 63;
  else
    bits = ~bits;
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
  out.assign(b, 8);
}

// Reads one tag header (1024 bytes at off).
TCdxTag ReadTagHeader(const TDbfFile& f, uint32_t off, const std::string& name) {
  // Key length is at 12 and options at 14. Collation is 8 bytes at 494, the descending flag at
  // 502, and the FOR and key expression offset/length pairs at 504-510, offsets into the pool that
  // starts at byte 512.
  std::string h(1024, '\0');
  f.ReadExact(off, h.data(), h.size());
  const auto* p = reinterpret_cast<const uint8_t*>(h.data());
  TCdxTag t;
  t.Name = name;
  t.HeaderOffset = off;
  t.KeyLength = GetLE16(p + 12);
  t.Options = p[14];
  std::string coll(h.data() + 494, 8);
  // c_str() stops at the first NUL, so an all-NUL field gives "", which stands for MACHINE.
  t.Collation = std::string(coll.c_str());
  t.Descending = GetLE16(p + 502) != 0;
  uint16_t forOff = GetLE16(p + 504), forLen = GetLE16(p + 506);
  uint16_t keyOff = GetLE16(p + 508), keyLen = GetLE16(p + 510);
  // A FOR expression with offset 0 is read from just after the key expression, at keyLen.
  if (forOff == 0 && forLen > 1) forOff = keyLen;
  auto pool = [&](uint16_t o, uint16_t l) -> std::string {
    // A length of 0 or 1 (nothing but the terminator), or a range past the 512-byte pool, yields
    // no expression.
    if (l <= 1 || o + l > 512) return "";
    std::string s(h.data() + 512 + o, l);
    return std::string(s.c_str());
  };
  t.KeyExpr = pool(keyOff, keyLen);
  t.ForExpr = pool(forOff, forLen);
  return t;
}

// Reads every leaf entry of a tree, left to right (used for the tag directory).
void WalkTree(const TDbfFile& f, uint32_t root, uint16_t keylen, char pad,
              const std::function<bool(const TCdxEntry&)>& visit) {
  // Descends through first children to the leftmost leaf, then follows right links leaf by leaf.
  // `seen` turns a pointer cycle into an error. An empty interior root visits nothing, and visit
  // returning false stops the walk.
  TCdxPager pg(f);
  uint32_t off = root;
  std::set<uint32_t> seen;
  TCdxNode n;
  std::string err;
  for (;;) {  // leftmost leaf
    if (!seen.insert(off).second) throw EDbfError("Índice inválido (ciclo): " + f.Path());
    if (!DecodeCdxNode(pg.Get(off), off, keylen, pad, n, &err))
      throw EDbfError("Índice inválido, " + err + ": " + f.Path());
    if (n.Leaf()) break;
    if (n.e.empty()) return;
    off = n.e.front().child;
  }
  for (;;) {
    for (const auto& e : n.e)
      if (!visit(e)) return;
    if (n.right == kCdxNone || n.right == 0) return;
    off = n.right;
    if (!seen.insert(off).second) throw EDbfError("Índice inválido (ciclo): " + f.Path());
    if (!DecodeCdxNode(pg.Get(off), off, keylen, pad, n, &err))
      throw EDbfError("Índice inválido, " + err + ": " + f.Path());
  }
}

}  // namespace

TCdxIndex::~TCdxIndex() = default;

// The table is kept by pointer for Load's expression compiling. Any error thrown by Load leaves
// the new index to the unique_ptr, which deletes it.
std::unique_ptr<TCdxIndex> TCdxIndex::Open(const std::string& path, const TDbfTable& table, bool writable) {
  std::unique_ptr<TCdxIndex> ix(new TCdxIndex());
  ix->file_.Open(path, writable);
  ix->table_ = &table;
  ix->Load();
  return ix;
}

// The root is re-read on each call and the entries are sorted by header offset, the order Load
// leaves tags_ in, so the two lists compare position by position.
void TCdxIndex::EnsureCurrent() {
  uint8_t b[4];
  file_.ReadExact(0, b, 4);
  std::vector<std::pair<std::string, uint32_t>> now;
  WalkTree(file_, GetLE32(b), 10, ' ', [&](const TCdxEntry& e) {
    now.emplace_back(UpperAscii(TrimRight(e.key)), e.rec);
    return true;
  });
  std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
  bool same = now.size() == tags_.size();
  for (size_t i = 0; same && i < now.size(); ++i)
    same = now[i].first == tags_[i].Name && now[i].second == tags_[i].HeaderOffset;
  if (!same) Load();
}

// tags_ is cleared first, so a throw below leaves no tags.
void TCdxIndex::Load() {
  tags_.clear();
  if (file_.Size() < 1024) throw EDbfError("Índice inválido (arquivo curto): " + file_.Path());
  TCdxTag dir = ReadTagHeader(file_, 0, "");
  uint32_t root;
  {
    uint8_t b[4];
    file_.ReadExact(0, b, 4);
    root = GetLE32(b);
  }
  if (dir.KeyLength == 0 || dir.KeyLength > 240)
    throw EDbfError("Índice inválido (diretório): " + file_.Path());
  WalkTree(file_, root, dir.KeyLength, ' ', [&](const TCdxEntry& e) {
    std::string name(TrimRight(e.key));
    // A directory entry's record number is the tag header's offset.
    tags_.push_back(ReadTagHeader(file_, e.rec, UpperAscii(name)));
    return true;
  });
  std::sort(tags_.begin(), tags_.end(),
            [](const TCdxTag& a, const TCdxTag& b) { return a.HeaderOffset < b.HeaderOffset; });
  for (auto& t : tags_) {
    // An expression error disables only its tag: Key and For are reset and the message is kept in
    // ExprError.
    try {
      t.Key = std::make_shared<TXBaseExpr>(t.KeyExpr, *table_);
      if (!t.ForExpr.empty()) t.For = std::make_shared<TXBaseExpr>(t.ForExpr, *table_);
      TDbfRecord blank = table_->Blank();
      // The key type comes from evaluating the key on a blank record as record 1. An integer field
      // gives 'I' only with a 4-byte key, and any unknown type falls back to 'C'.
      TXValue v = t.Key->Evaluate(blank.Bytes(), 1);
      switch (v.Type) {
        case 'C':
          t.KeyType = 'C';
          break;
        case 'N':
          t.KeyType = v.FieldType == 'I' && t.KeyLength == 4 ? 'I' : v.FieldType == 'Y' ? 'Y' : 'N';
          break;
        case 'D':
          t.KeyType = 'D';
          break;
        case 'T':
          t.KeyType = 'T';
          break;
        case 'L':
          t.KeyType = 'L';
          break;
        default:
          t.KeyType = 'C';
      }
      if (t.KeyType == 'C' && v.Str.size() != t.KeyLength && v.Str.size() > t.KeyLength) {
        // keys longer than the tag's length are cut; nothing else to check here
      }
      // Binary keys must be 4 bytes for 'I' and 8 otherwise; a mismatch disables the tag through
      // the catch below.
      if (t.KeyType != 'C' && t.KeyType != 'L' && t.KeyLength != (t.KeyType == 'I' ? 4 : 8))
        throw EDbfError("tamanho de chave " + std::to_string(t.KeyLength) + " não corresponde ao tipo");
    } catch (const EDbfError& e) {
      t.Key.reset();
      t.For.reset();
      t.ExprError = e.what();
    }
  }
}

// Load stores names uppercased, so the lookup ignores case.
int TCdxIndex::TagIndex(std::string_view name) const {
  std::string up = UpperAscii(name);
  for (size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i].Name == up) return static_cast<int>(i);
  return -1;
}

uint32_t TCdxIndex::ChangeCounter() const {
  uint8_t b[4];
  file_.ReadExact(8, b, 4);
  return GetBE32(b);
}

// Character keys are cut or padded with spaces to the key length; the other types use byte
// encodings whose order follows the value.
std::string TCdxIndex::EncodeKey(const TCdxTag& t, const TXValue& v) const {
  std::string k;
  switch (t.KeyType) {
    case 'C':
      k = v.Str.substr(0, t.KeyLength);
      k.resize(t.KeyLength, ' ');
      return k;
    case 'I': {
      // The value is rounded, its sign bit flipped and the result written big-endian. Example: -1
      // gives 0x7FFFFFFF and 0 gives 0x80000000, so negatives sort first.
      uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(std::llround(v.Num))) ^ 0x80000000u;
      k.resize(4);
      PutBE32(k.data(), u);
      return k;
    }
    case 'Y': {
      // Plain numbers are scaled to 1/10 000 (1.5 → 15000), then the sign bit is flipped and 8
      // bytes are written big-endian.
      int64_t c = v.FieldType == 'Y' ? v.Cur : std::llround(v.Num * 10000.0);
      uint64_t u = static_cast<uint64_t>(c) ^ (1ull << 63);
      char b[8];
      for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((u >> (8 * (7 - i))) & 0xFF);
      k.assign(b, 8);
      return k;
    }
    case 'D':
      PutDoubleKey(k, v.Jdn);
      break;
    case 'L':
      k.assign(1, v.Log ? 'T' : 'F');
      break;
    default:
      PutDoubleKey(k, v.Num);
  }
  // Dates, numbers and logicals are padded with zero bytes to the tag's key length.
  k.resize(t.KeyLength, '\0');
  return k;
}

// A tag without a compiled key throws; a FOR clause that is false returns false and leaves key
// unchanged.
bool TCdxIndex::KeyOf(const TCdxTag& t, std::string_view rec, uint32_t recno, std::string& key) const {
  if (!t.Key) throw EDbfError("Tag " + t.Name + " de " + file_.Path() + ": " + t.ExprError);
  if (t.For && !t.For->IsTrue(rec, recno)) return false;
  key = EncodeKey(t, t.Key->Evaluate(rec, recno));
  return true;
}

namespace {
uint32_t TagRoot(const TDbfFile& f, const TCdxTag& t) {
  uint8_t b[4];
  f.ReadExact(t.HeaderOffset, b, 4);
  return GetLE32(b);
}
}  // namespace

void TCdxIndex::Seek(const TCdxTag& t, std::string_view prefix,
                     const std::function<bool(std::string_view, uint32_t)>& visit) const {
  TCdxPager pg(file_);
  // NUL padding and record 0 make the target the lowest possible (key, record) that starts with
  // the prefix.
  std::string target(prefix.substr(0, t.KeyLength));
  target.resize(t.KeyLength, '\0');
  uint32_t off = TagRoot(file_, t);
  char pad = PadOf(t);
  TCdxNode n;
  std::string err;
  std::set<uint32_t> seen;
  for (;;) {
    if (!seen.insert(off).second || !DecodeCdxNode(pg.Get(off), off, t.KeyLength, pad, n, &err))
      throw EDbfError("Índice inválido, tag " + t.Name + " " + err + ": " + file_.Path());
    if (n.Leaf()) break;
    if (n.e.empty()) return;
    size_t i = 0;
    while (i + 1 < n.e.size() && CompareCdx(n.e[i].key, n.e[i].rec, target, 0) < 0) ++i;
    off = n.e[i].child;
  }
  size_t i = 0;
  while (i < n.e.size() && CompareCdx(n.e[i].key, n.e[i].rec, target, 0) < 0) ++i;
  for (;;) {
    for (; i < n.e.size(); ++i) {
      std::string_view k = n.e[i].key;
      // A mismatching entry greater than the prefix ends the seek, since every later one is
      // greater too; a lower one is skipped.
      if (k.substr(0, prefix.size()) != prefix.substr(0, t.KeyLength)) {
        if (k.substr(0, prefix.size()) > prefix) return;
        continue;
      }
      if (!visit(k, n.e[i].rec)) return;
    }
    // Matches continue across right siblings; `seen` guards against a link cycle.
    if (n.right == kCdxNone || n.right == 0) return;
    off = n.right;
    if (!seen.insert(off).second || !DecodeCdxNode(pg.Get(off), off, t.KeyLength, pad, n, &err))
      throw EDbfError("Índice inválido, tag " + t.Name + " " + err + ": " + file_.Path());
    i = 0;
  }
}

// Visits every entry of the tag, in index order, through the right-linked leaves.
void TCdxIndex::Walk(const TCdxTag& t, const std::function<bool(std::string_view, uint32_t)>& visit) const {
  WalkTree(file_, TagRoot(file_, t), t.KeyLength, PadOf(t),
           [&](const TCdxEntry& e) { return visit(e.key, e.rec); });
}

}  // namespace data
