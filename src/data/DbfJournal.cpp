#include "DbfJournal.h"

#include <cstring>

#include "DbfValue.h"

namespace data {

namespace {
constexpr char kMagic[8] = {'T', 'A', 'V', 'O', 'J', 'R', 'N', '1'};
constexpr char kEnd[8] = {'T', 'A', 'V', 'O', 'E', 'N', 'D', '1'};

void Put64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint64_t Get64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}
uint64_t Fnv(const std::string& s, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<uint8_t>(s[i]);
    h *= 1099511628211ull;
  }
  return h;
}
}  // namespace

void TJournal::Write(const std::string& path, bool flush) const {
  std::string s(kMagic, 8);
  Put64(s, dbfSize);
  Put64(s, cdxSize);
  Put64(s, dbfInode);
  Put64(s, cdxInode);
  Put64(s, segments.size());
  for (const auto& g : segments) {
    s += static_cast<char>(g.file);
    Put64(s, g.offset);
    Put64(s, g.bytes.size());
    s += g.bytes;
  }
  Put64(s, Fnv(s, s.size()));
  s.append(kEnd, 8);
  TDbfFile f;
  f.Open(path, true, true);
  f.Truncate(0);
  f.WriteAt(0, s.data(), s.size());
  if (flush) f.Flush();
}

bool TJournal::Read(const std::string& path) {
  TDbfFile f;
  try {
    f.Open(path, false);
  } catch (...) {
    return false;
  }
  uint64_t size = f.Size();
  if (size < 64) return false;
  std::string s(size, '\0');
  f.ReadExact(0, s.data(), size);
  if (std::memcmp(s.data(), kMagic, 8) != 0 || std::memcmp(s.data() + size - 8, kEnd, 8) != 0) return false;
  if (Get64(s.data() + size - 16) != Fnv(s, size - 16)) return false;
  size_t p = 8;
  dbfSize = Get64(s.data() + p);
  cdxSize = Get64(s.data() + p + 8);
  dbfInode = Get64(s.data() + p + 16);
  cdxInode = Get64(s.data() + p + 24);
  uint64_t n = Get64(s.data() + p + 32);
  p += 40;
  segments.clear();
  for (uint64_t i = 0; i < n; ++i) {
    if (p + 17 > size - 16) return false;
    TJournalSegment g;
    g.file = static_cast<uint8_t>(s[p]);
    g.offset = Get64(s.data() + p + 1);
    uint64_t len = Get64(s.data() + p + 9);
    p += 17;
    if (p + len > size - 16) return false;
    g.bytes = s.substr(p, len);
    p += len;
    segments.push_back(std::move(g));
  }
  return true;
}

}  // namespace data
