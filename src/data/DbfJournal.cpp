// The rollback journal's file ("<table>.dbf-journal"); integers are u64 little-endian.
//
//   0   8 bytes  "TAVOJRN2" while the journal is active; "TAVOIDLE" is written over it when the
//                write it covers is complete (the rest of the file is then meaningless)
//   8   u64      length of the whole journal, end mark included (the file may be longer: it is
//                reused, and an older, longer journal can stand behind this one)
//   16  u64 x 6  table size before, index size before, table size after, index size after,
//                table inode, index inode (0 when the write changes no index)
//   64  u64      number of segments, then each segment:
//                  u8 file (0 table, 1 index), u64 offset, u64 length the write puts there,
//                  u64 FNV-1a digest of those bytes, u64 length of the before-image, the before-
//                  image itself (shorter than the length where the region lies past the old end)
//   ... u64      FNV-1a digest of every byte from offset 0 up to here
//   ... 8 bytes  "TAVOEND2"
// A journal that does not start with the active mark, whose length, digest or end mark disagree,
// or whose segments do not fill it exactly, is torn: it is flushed before the table is touched,
// so a torn one means the table was never written.
#include "DbfJournal.h"

#include <cstring>

#include "DbfError.h"

namespace data {

namespace {
// An active journal starts with kActive and ends with its checksum and kEnd; writing kIdle over
// the first eight bytes makes it idle.
constexpr char kActive[8] = {'T', 'A', 'V', 'O', 'J', 'R', 'N', '2'};
constexpr char kIdle[8] = {'T', 'A', 'V', 'O', 'I', 'D', 'L', 'E'};
constexpr char kEnd[8] = {'T', 'A', 'V', 'O', 'E', 'N', 'D', '2'};

void Put64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint64_t Get64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

std::string Encode(const TJournal& j) {
  std::string s(kActive, 8);
  Put64(s, 0);  // length of the whole journal, set below
  for (uint64_t v : {j.dbfSize, j.cdxSize, j.dbfSizeAfter, j.cdxSizeAfter, j.dbfInode, j.cdxInode})
    Put64(s, v);
  Put64(s, j.segments.size());
  for (const auto& g : j.segments) {
    s += static_cast<char>(g.file);
    Put64(s, g.offset);
    Put64(s, g.length);
    Put64(s, g.afterDigest);
    Put64(s, g.before.size());
    s += g.before;
  }
  uint64_t total = s.size() + 16;
  for (int i = 0; i < 8; ++i) s[8 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
  Put64(s, JournalDigest(s));
  s.append(kEnd, 8);
  return s;
}

bool Decode(const std::string& s, TJournal& j) {
  if (s.size() < 88) return false;
  uint64_t total = Get64(s.data() + 8);
  if (total < 88 || total > s.size()) return false;
  if (std::memcmp(s.data() + total - 8, kEnd, 8) != 0) return false;
  if (Get64(s.data() + total - 16) != JournalDigest(std::string_view(s).substr(0, total - 16))) return false;
  const size_t end = total - 16;
  size_t p = 16;
  uint64_t* fields[] = {&j.dbfSize, &j.cdxSize, &j.dbfSizeAfter, &j.cdxSizeAfter, &j.dbfInode, &j.cdxInode};
  for (uint64_t* f : fields) {
    *f = Get64(s.data() + p);
    p += 8;
  }
  uint64_t n = Get64(s.data() + p);
  p += 8;
  j.segments.clear();
  for (uint64_t i = 0; i < n; ++i) {
    if (p + 33 > end) return false;
    TJournalSegment g;
    g.file = static_cast<uint8_t>(s[p]);
    g.offset = Get64(s.data() + p + 1);
    g.length = Get64(s.data() + p + 9);
    g.afterDigest = Get64(s.data() + p + 17);
    uint64_t len = Get64(s.data() + p + 25);
    p += 33;
    if (len > end - p || len > g.length) return false;
    g.before = s.substr(p, len);
    p += len;
    j.segments.push_back(std::move(g));
  }
  return p == end;
}

}  // namespace

uint64_t JournalDigest(std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void TJournal::AddSegment(uint8_t file, const TDbfFile& f, uint64_t offset, std::string_view after) {
  TJournalSegment g;
  g.file = file;
  g.offset = offset;
  g.length = after.size();
  g.afterDigest = JournalDigest(after);
  g.before.assign(after.size(), '\0');
  g.before.resize(f.ReadAt(offset, g.before.data(), g.before.size()));
  segments.push_back(std::move(g));
}

TJournalState ReadJournal(const std::string& path, TJournal& out) {
  TDbfFile f;
  try {
    f.Open(path, false);
  } catch (const EDbfError&) {
    return TJournalState::Absent;
  }
  char magic[8] = {};
  if (f.ReadAt(0, magic, 8) == 8 && std::memcmp(magic, kIdle, 8) == 0) return TJournalState::Idle;
  if (std::memcmp(magic, kActive, 8) != 0) return TJournalState::Torn;
  std::string s(f.Size(), '\0');
  s.resize(f.ReadAt(0, s.data(), s.size()));
  return Decode(s, out) ? TJournalState::Active : TJournalState::Torn;
}

bool TJournalFile::OpenCurrent() {
  if (file_.IsOpen() && PathInode(path_) == file_.Inode()) return false;
  bool created = PathInode(path_) == 0;
  file_.Open(path_, true, true);
  return created;
}

void TJournalFile::Begin(const TJournal& j, bool durable) {
  bool created = OpenCurrent();
  std::string s = Encode(j);
  file_.WriteAt(0, s.data(), s.size());
  if (!durable) return;
  file_.Flush();
  if (created) TDbfFile::FlushFolderOf(path_);  // the new name must survive a crash too
}

void TJournalFile::End() {
  if (!file_.IsOpen()) return;
  if (!keepOpen_) {
    file_.Close();
    TDbfFile::Unlink(path_);
    return;
  }
  file_.WriteAt(0, kIdle, 8);
}

void TJournalFile::RemoveIfIdle() {
  if (!file_.IsOpen()) return;
  char magic[8] = {};
  bool idle = PathInode(path_) == file_.Inode() && file_.ReadAt(0, magic, 8) == 8 &&
              std::memcmp(magic, kIdle, 8) == 0;
  file_.Close();
  if (idle) TDbfFile::Unlink(path_);
}

}  // namespace data
