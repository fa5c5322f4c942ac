// Writes to a shared table: field encoding, the lock protocol of the FoxPro/CDX family, the
// rollback journal and its recovery.
//
// Locks. The other programs on these tables lock single bytes far beyond the end of any real
// file, so that a lock never blocks reading or writing data and every program that follows the
// convention sees the others' locks; this engine takes the same bytes (1-byte, exclusive,
// open-file-description locks: two handles of one process exclude each other too):
//   - a table of the FoxPro/CDX family (it has a structural index: header byte 28 bit 0x01, an
//     index open, or a Visual FoxPro version byte 0x30-0x32):
//       header/append lock  .dbf byte 0x7FFFFFFE
//       record n            .dbf byte 0x7FFFFFFE - n
//       index               .cdx byte 0x7FFFFFFE
//   - any other table (dBase convention):
//       header/append lock  .dbf byte 0x40000000
//       record n            .dbf byte 0x40000000 + header length + (n - 1) * record length
// The writer lock serialises the writers of a table and of its journal: the index lock when the
// table has an index, otherwise the header lock.
//
// Update of records n, m, ...: lock each record (ascending), then the writer lock; settle an
// interrupted write (journal); re-read the header, the index's tag list and the records under the
// locks; journal, then write the records and the index pages, flush, mark the journal idle; unlock
// in reverse. An update never writes the record count: another program may be appending beside it
// under the header lock. It writes the date of last update (three bytes) only when the date
// changes and the header lock is free, re-reading the header under that lock.
// Append: header lock, index lock; count the rows from the header or from the file size, whichever
// is larger (a writer that stopped before its header still added a row; bytes behind an end-of-file
// mark are not rows); lock record n + 1 and write as above, then the date and the count, the 0x1A
// end mark after the row only when the file had one.
// The header's date of last update keeps the year convention the file already uses.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "CdxIndex.h"
#include "CdxNode.h"
#include "DbfCodePage.h"
#include "DbfJournal.h"
#include "DbfTableImpl.h"
#include "DbfValue.h"

namespace data {

// ---- field encoding

namespace {

char* FieldPtr(std::string& bytes, const TDbfField& f) {
  return bytes.data() + f.Offset;
}

[[noreturn]] void NotFit(const TDbfField& f, std::string_view v) {
  throw EDbfError("Valor \"" + std::string(v) + "\" não cabe no campo " + f.Name);
}

std::string Number(double v) {  // "." whatever the user's locale says
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void CheckWritable(const TDbfField& f) {
  if (std::string_view("CNFDLIY").find(f.Type) == std::string_view::npos)
    throw EDbfError("O campo " + f.Name + " (tipo " + std::string(1, f.Type) + ") não pode ser gravado");
}

bool ParseDecimal(std::string_view s, double& v) {
  std::string t(TrimLeft(TrimRight(s)));
  std::replace(t.begin(), t.end(), ',', '.');
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

void TDbfRecord::Clear(int field) {
  TDbfRecord blank = table_->Blank();
  const TDbfField& f = table_->Fields().at(field);
  CheckWritable(f);
  std::memcpy(FieldPtr(bytes_, f), blank.Bytes().data() + f.Offset, f.Length);
}

void TDbfRecord::SetStringTruncated(int field, std::string_view v) {
  const TDbfField& f = table_->Fields().at(field);
  if (f.Type != 'C') return SetString(field, v);
  std::string b = TDbfCodePage::Get(table_->CodePage()).FromUtf8(v);
  b.resize(f.Length, ' ');
  std::memcpy(FieldPtr(bytes_, f), b.data(), f.Length);
}

void TDbfRecord::SetString(int field, std::string_view v) {
  const TDbfField& f = table_->Fields().at(field);
  CheckWritable(f);
  switch (f.Type) {
    case 'C': {
      // A receipt or a key cut to the column would be stored damaged: only blanks may go.
      std::string b = TDbfCodePage::Get(table_->CodePage()).FromUtf8(v);
      if (b.size() > f.Length && b.find_first_not_of(' ', f.Length) != std::string::npos)
        throw EDbfError("Texto de " + std::to_string(b.size()) + " caracteres não cabe no campo " + f.Name +
                        " (" + std::to_string(f.Length) + " caracteres) da tabela " + table_->Name() +
                        ": \"" + std::string(v) + "\"");
      b.resize(f.Length, ' ');
      std::memcpy(FieldPtr(bytes_, f), b.data(), f.Length);
      return;
    }
    case 'L': {
      std::string t(TrimLeft(TrimRight(v)));
      for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (t.empty()) {
        Clear(field);
        return;
      }
      if (t == "T" || t == "Y" || t == "S" || t == "1" || t == "TRUE" || t == ".T.")
        return SetLogical(field, true);
      if (t == "F" || t == "N" || t == "0" || t == "FALSE" || t == ".F.") return SetLogical(field, false);
      NotFit(f, v);
    }
    case 'D': {
      std::string t(TrimLeft(TrimRight(v)));
      if (t.empty()) {
        Clear(field);
        return;
      }
      int d = 0, m = 0, y = 0;
      char tail;
      if (std::sscanf(t.c_str(), "%d/%d/%d%c", &d, &m, &y, &tail) == 3 ||
          std::sscanf(t.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) == 3) {
      } else if (t.size() == 8 && ParseDate(t)) {
        return SetJulianDay(field, ParseDate(t));
      } else {
        NotFit(f, v);
      }
      int32_t j = JulianDay(y, m, d);
      int yy, mm, dd;
      CivilFromJulian(j, yy, mm, dd);
      if (yy != y || mm != m || dd != d || y < 1 || y > 9999) NotFit(f, v);
      return SetJulianDay(field, j);
    }
    default: {
      if (IsBlank(v)) {
        Clear(field);
        return;
      }
      double d;
      if (!ParseDecimal(v, d)) NotFit(f, v);
      if (f.Type == 'I') {
        if (d != std::floor(d)) NotFit(f, v);
        return SetInteger(field, static_cast<int64_t>(d));
      }
      if (f.Type == 'Y') {
        // Exact decimal to x10000 without going through binary floating point.
        std::string t(TrimLeft(TrimRight(v)));
        std::replace(t.begin(), t.end(), ',', '.');
        bool neg = !t.empty() && t[0] == '-';
        if (neg || (!t.empty() && t[0] == '+')) t.erase(0, 1);
        auto dot = t.find('.');
        std::string ip = t.substr(0, dot), fp = dot == std::string::npos ? "" : t.substr(dot + 1);
        if (fp.size() > 4) NotFit(f, v);
        fp.resize(4, '0');
        int64_t a = 0, b = 0;
        if (ip.size() > 14 || std::from_chars(ip.data(), ip.data() + ip.size(), a).ec != std::errc()) {
          if (!ip.empty()) NotFit(f, v);
        }
        std::from_chars(fp.data(), fp.data() + 4, b);
        int64_t c = a * 10000 + b;
        return SetCurrency(field, neg ? -c : c);
      }
      return SetFloat(field, d);
    }
  }
}

void TDbfRecord::SetInteger(int field, int64_t v) {
  const TDbfField& f = table_->Fields().at(field);
  CheckWritable(f);
  if (f.Type == 'I') {
    if (v < INT32_MIN || v > INT32_MAX) NotFit(f, std::to_string(v));
    PutLE32(FieldPtr(bytes_, f), static_cast<uint32_t>(static_cast<int32_t>(v)));
    return;
  }
  if (f.Type == 'Y') return SetCurrency(field, v * 10000);
  if (f.Type == 'C') return SetString(field, std::to_string(v));
  SetFloat(field, static_cast<double>(v));
}

void TDbfRecord::SetFloat(int field, double v) {
  const TDbfField& f = table_->Fields().at(field);
  CheckWritable(f);
  if (f.Type == 'N' || f.Type == 'F') {
    std::string s;
    if (!std::isfinite(v) || !FormatFixed(v, f.Length, f.Decimals, s)) NotFit(f, Number(v));
    std::memcpy(FieldPtr(bytes_, f), s.data(), f.Length);
    return;
  }
  if (f.Type == 'I') {
    if (v != std::floor(v)) NotFit(f, Number(v));
    return SetInteger(field, static_cast<int64_t>(v));
  }
  if (f.Type == 'Y') return SetCurrency(field, std::llround(v * 10000.0));
  if (f.Type == 'C') {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return SetString(field, std::string(buf, r.ptr));
  }
  throw EDbfError("O campo " + f.Name + " não é numérico");
}

void TDbfRecord::SetCurrency(int field, int64_t c) {
  const TDbfField& f = table_->Fields().at(field);
  CheckWritable(f);
  if (f.Type != 'Y') return SetFloat(field, static_cast<double>(c) / 10000.0);
  char* p = FieldPtr(bytes_, f);
  uint64_t u = static_cast<uint64_t>(c);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

void TDbfRecord::SetJulianDay(int field, int32_t jdn) {
  const TDbfField& f = table_->Fields().at(field);
  if (f.Type != 'D') throw EDbfError("O campo " + f.Name + " não é uma data");
  if (jdn == 0) {
    Clear(field);
    return;
  }
  int y, m, d;
  CivilFromJulian(jdn, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  std::memcpy(FieldPtr(bytes_, f), buf, 8);
}

void TDbfRecord::SetLogical(int field, bool v) {
  const TDbfField& f = table_->Fields().at(field);
  if (f.Type != 'L') throw EDbfError("O campo " + f.Name + " não é lógico");
  FieldPtr(bytes_, f)[0] = v ? 'T' : 'F';
}

// ---- locks

namespace {

constexpr uint64_t kFoxLockBase = 0x7FFFFFFEull;
constexpr uint64_t kDbaseLockBase = 0x40000000ull;

struct TLockSet {
  std::vector<std::tuple<TDbfFile*, uint64_t, uint64_t>> held;
  ~TLockSet() { Release(); }
  void Release() {
    for (auto it = held.rbegin(); it != held.rend(); ++it)
      std::get<0>(*it)->Unlock(std::get<1>(*it), std::get<2>(*it));
    held.clear();
  }
  bool TryTake(TDbfFile& f, uint64_t off, int timeoutMs) {
    if (!f.Lock(off, 1, true, timeoutMs)) return false;
    held.emplace_back(&f, off, 1);
    return true;
  }
  void Take(TDbfFile& f, uint64_t off, const std::string& tableName, int timeoutMs, const std::string& what) {
    if (!TryTake(f, off, timeoutMs))
      throw EDbfLockError("A tabela " + tableName + " está em uso por outro programa (" + what +
                          " bloqueado); tente novamente mais tarde.");
  }
};

bool FoxLocks(const TDbfTable::TImpl& impl) {
  return impl.index || (impl.hdr[28] & 0x01) || impl.hdr[0] == 0x30 || impl.hdr[0] == 0x31 ||
         impl.hdr[0] == 0x32;
}

}  // namespace

uint64_t AppendLockOffset(const TDbfTable::TImpl& impl) {
  return FoxLocks(impl) ? kFoxLockBase : kDbaseLockBase;
}

namespace {

uint64_t RecordLockOffset(const TDbfTable::TImpl& impl, uint32_t recno) {
  if (FoxLocks(impl)) return kFoxLockBase - recno;
  return kDbaseLockBase + impl.headerLength + static_cast<uint64_t>(recno - 1) * impl.recordLength;
}

// The lock that serialises the writers of this table and of its journal: the index lock when the
// table has an index, otherwise the append lock. cdx is the open index file, if any.
bool TakeWriterLock(TDbfTable::TImpl& impl, TDbfFile* cdx, TLockSet& locks, int timeoutMs) {
  if (cdx) return locks.TryTake(*cdx, kFoxLockBase, timeoutMs);
  bool fox = (impl.hdr[28] & 0x01) || impl.hdr[0] == 0x30 || impl.hdr[0] == 0x31 || impl.hdr[0] == 0x32;
  return locks.TryTake(impl.file, fox ? kFoxLockBase : kDbaseLockBase, timeoutMs);
}

std::string TableName(const TDbfTable::TImpl& impl) {
  std::string name = std::filesystem::path(impl.path).stem().string();
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void StampDate(uint8_t* hdr) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  int year = tm.tm_year + 1900;
  bool vfp = hdr[0] == 0x30 || hdr[0] == 0x31 || hdr[0] == 0x32;
  bool since1900 = !vfp && (hdr[1] > 99 || hdr[1] == 0);
  hdr[1] = static_cast<uint8_t>(since1900 ? year - 1900 : year % 100);
  hdr[2] = static_cast<uint8_t>(tm.tm_mon + 1);
  hdr[3] = static_cast<uint8_t>(tm.tm_mday);
}

void Log(const TDbfTable::TImpl& impl, const std::string& msg) {
  if (impl.opt.Log) impl.opt.Log(msg);
}

// ---- recovery

// Where a journal that could not be applied is kept: beside the table, named after the moment.
std::string KeptJournalPath(const std::string& journal) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = journal + "-" + stamp, path = base;
  for (int i = 2; PathInode(path) != 0; ++i) path = base + "-" + std::to_string(i);
  return path;
}

enum class TVerdict {
  Partial,   // only the interrupted write's bytes (or none of them): roll back
  Complete,  // every byte of the write is in place: keep it
  Foreign,   // something else changed since: leave everything as it is
};

bool SizeWithin(uint64_t now, uint64_t a, uint64_t b) {
  return now >= std::min(a, b) && now <= std::max(a, b);
}

// Whether the files hold, region by region, either what was there before the journaled write or
// exactly what it wrote; why names what moved otherwise.
TVerdict Judge(const TJournal& j, const TDbfFile& dbf, const TDbfFile* cdx, std::string& why) {
  if (j.cdxInode && (!cdx || cdx->Inode() != j.cdxInode)) {
    why = "o índice";
    return TVerdict::Foreign;
  }
  bool complete = true;
  std::string moved, now;
  for (const auto& g : j.segments) {
    const TDbfFile* f = g.file == 0 ? &dbf : cdx;
    now.assign(g.length, '\0');
    now.resize(f->ReadAt(g.offset, now.data(), now.size()));
    bool after = now.size() == g.length && JournalDigest(now) == g.afterDigest;
    complete = complete && after;
    if (!after && now != g.before && moved.empty())
      moved = g.file == 0 ? (g.offset < 32 ? "o cabeçalho da tabela" : "um registro da tabela")
                          : (g.offset == 0 ? "o contador de alterações do índice" : "uma página do índice");
  }
  // Every byte of the write in place: nothing to undo, whatever else changed around it.
  if (complete) return TVerdict::Complete;
  if (!SizeWithin(dbf.Size(), j.dbfSize, j.dbfSizeAfter))
    moved = "o tamanho da tabela";
  else if (j.cdxInode && !SizeWithin(cdx->Size(), j.cdxSize, j.cdxSizeAfter))
    moved = "o tamanho do índice";
  if (moved.empty()) return TVerdict::Partial;
  why = moved;
  return TVerdict::Foreign;
}

void Restore(TDbfTable::TImpl& impl, const TJournal& j, TDbfFile* cdx) {
  for (const auto& g : j.segments) {
    TDbfFile& f = g.file == 0 ? impl.file : *cdx;
    if (!g.before.empty()) f.WriteAt(g.offset, g.before.data(), g.before.size());
  }
  if (impl.file.Size() > j.dbfSize) impl.file.Truncate(j.dbfSize);
  if (cdx && j.cdxInode && cdx->Size() > j.cdxSize) cdx->Truncate(j.cdxSize);
  TDbfFile::FlushTogether(impl.file, cdx);
}

// Settles an interrupted write; the caller holds the writer lock. cdx is the open index file.
void RollBackLocked(TDbfTable::TImpl& impl, TDbfFile* cdx) {
  std::string jp = JournalPath(impl.path);
  std::string name = TableName(impl);
  TJournal j;
  switch (ReadJournal(jp, j)) {
    case TJournalState::Absent:
    case TJournalState::Idle:
      return;
    case TJournalState::Torn:
      // The journal is flushed before the table is touched: a torn one means nothing was written.
      TDbfFile::Unlink(jp);
      Log(impl, "Tabela " + name + ": diário de gravação incompleto descartado; a tabela não foi alterada.");
      return;
    case TJournalState::Active:
      break;
  }
  if (j.dbfInode != impl.file.Inode()) {
    // Left by a table that has since been replaced: it does not describe these files.
    TDbfFile::Unlink(jp);
    Log(impl, "Tabela " + name + ": diário de gravação de outra versão dos arquivos descartado.");
    return;
  }
  std::string why;
  switch (Judge(j, impl.file, cdx, why)) {
    case TVerdict::Complete:
      TDbfFile::Unlink(jp);
      Log(impl, "Tabela " + name + ": gravação interrompida encontrada completa no disco e mantida.");
      return;
    case TVerdict::Foreign: {
      std::string kept = KeptJournalPath(jp);
      TDbfFile::Rename(jp, kept);
      Log(impl, "Tabela " + name + ": gravação interrompida não desfeita, porque " + why +
                    " mudou depois da interrupção (outro programa gravou na tabela); diário guardado em " +
                    kept + ". Confira a tabela com \"reinfctl dbf check\".");
      return;
    }
    case TVerdict::Partial:
      break;
  }
  Restore(impl, j, cdx);
  TDbfFile::Unlink(jp);
  impl.ReadHeader();
  Log(impl, "Tabela " + name + ": gravação interrompida desfeita pelo diário (" +
                std::to_string(j.segments.size()) + " trechos restaurados).");
}

// Refuses a write to a table whose header disagrees with its file.
void RefuseIfDamaged(const TDbfTable::TImpl& impl, const std::string& name) {
  std::string why = impl.Damage();
  if (!why.empty()) throw EDbfError("Tabela " + name + " danificada: " + why + "; nada foi gravado.");
}

// One write of the table: the byte runs of the records it rewrites or adds, the header bytes it
// changes from offset 1 on (the date of last update, and the record count of an append), and
// the index change.
struct TTableWrite {
  std::vector<std::pair<uint64_t, std::string>> runs;
  std::string header;  // empty: the header is not written
  TCdxIndex::TChange* change = nullptr;
};

// The header's date of last update as today, in the file's year convention (bytes 1-3).
std::string TodayBytes(const uint8_t* hdr) {
  uint8_t h[32];
  std::memcpy(h, hdr, sizeof h);
  StampDate(h);
  return std::string(reinterpret_cast<const char*>(h) + 1, 3);
}

// The date an update writes: none when the file already has today's, or when another writer holds
// the header lock (it is writing the header itself); otherwise today's, the header re-read under
// that lock. Only these three bytes are written: never the record count.
std::string UpdateDate(TDbfTable::TImpl& impl, TLockSet& locks, bool holdsHeaderLock) {
  std::string today = TodayBytes(impl.hdr);
  if (today == std::string_view(reinterpret_cast<const char*>(impl.hdr) + 1, 3)) return "";
  if (!holdsHeaderLock) {
    if (!locks.TryTake(impl.file, AppendLockOffset(impl), 0)) return "";
    impl.ReadHeader();
    today = TodayBytes(impl.hdr);
    if (today == std::string_view(reinterpret_cast<const char*>(impl.hdr) + 1, 3)) return "";
  }
  return today;
}

// Journals, writes and flushes one write: the records first, then the header that may say they
// exist, then the index.
void Commit(TDbfTable::TImpl& impl, const TTableWrite& w) {
  bool durable = impl.opt.Durable;
  TJournal j;
  j.dbfInode = impl.file.Inode();
  j.dbfSize = j.dbfSizeAfter = impl.file.Size();
  if (!w.header.empty()) j.AddSegment(0, impl.file, 1, w.header);
  for (const auto& [off, bytes] : w.runs) {
    j.AddSegment(0, impl.file, off, bytes);
    j.dbfSizeAfter = std::max<uint64_t>(j.dbfSizeAfter, off + bytes.size());
  }
  std::vector<std::pair<uint32_t, std::string>> pages;
  if (w.change) {
    TDbfFile& cdx = impl.index->File();
    j.cdxInode = cdx.Inode();
    j.cdxSize = j.cdxSizeAfter = impl.index->SizeBefore(*w.change);
    pages = impl.index->Images(*w.change);
    for (const auto& [off, page] : pages) {
      j.AddSegment(1, cdx, off, page);
      j.cdxSizeAfter = std::max<uint64_t>(j.cdxSizeAfter, off + static_cast<uint64_t>(page.size()));
    }
  }
  impl.journal->Begin(j, durable);

  for (const auto& [off, bytes] : w.runs) impl.file.WriteAt(off, bytes.data(), bytes.size());
  if (!w.header.empty()) impl.file.WriteAt(1, w.header.data(), w.header.size());
  if (w.change) impl.index->Apply(*w.change);
  if (durable) TDbfFile::FlushTogether(impl.file, w.change ? &impl.index->File() : nullptr);
  impl.journal->End();
}

// Groups records of consecutive numbers into one run of bytes each (one journal segment, one
// write). recs is in ascending order.
std::vector<std::pair<uint64_t, std::string>> Runs(
    const TDbfTable::TImpl& impl, const std::vector<std::pair<uint32_t, std::string>>& recs) {
  std::vector<std::pair<uint64_t, std::string>> runs;
  uint32_t prev = 0;
  for (const auto& [recno, bytes] : recs) {
    if (runs.empty() || recno != prev + 1)
      runs.emplace_back(impl.headerLength + static_cast<uint64_t>(recno - 1) * impl.recordLength, "");
    runs.back().second += bytes;
    prev = recno;
  }
  return runs;
}

}  // namespace

void RecoverJournal(TDbfTable::TImpl& impl) {
  TJournal probe;
  TJournalState state = ReadJournal(JournalPath(impl.path), probe);
  if (state == TJournalState::Absent || state == TJournalState::Idle) return;
  if (impl.opt.ReadOnly) {  // the repair needs write access even for a reader
    impl.file.Open(impl.path, true);
    impl.opt.ReadOnly = false;
    try {
      RecoverJournal(impl);
    } catch (...) {
      impl.opt.ReadOnly = true;
      impl.file.Open(impl.path, false);
      throw;
    }
    impl.opt.ReadOnly = true;
    impl.file.Open(impl.path, false);
    return;
  }
  TLockSet locks;
  TDbfFile cdx;
  std::string cdxPath = FindSibling(impl.path, ".cdx");
  if (!cdxPath.empty()) cdx.Open(cdxPath, true);
  if (!TakeWriterLock(impl, cdx.IsOpen() ? &cdx : nullptr, locks, impl.opt.LockTimeoutMs))
    throw EDbfLockError("A tabela " + TableName(impl) +
                        " está em uso por outro programa; tente novamente mais tarde.");
  RollBackLocked(impl, cdx.IsOpen() ? &cdx : nullptr);
}

void CloseJournal(TDbfTable::TImpl& impl) noexcept {
  if (!impl.journal || !impl.journal->IsOpen()) return;
  try {
    TLockSet locks;  // without waiting: a busy table keeps its idle journal
    if (TakeWriterLock(impl, impl.index ? &impl.index->File() : nullptr, locks, 0))
      impl.journal->RemoveIfIdle();
  } catch (...) {
  }
}

void TDbfTable::Update(uint32_t recno, const std::function<void(TDbfRecord&)>& change) {
  UpdateMany({recno}, change);
}

void TDbfTable::UpdateMany(const std::vector<uint32_t>& recnosIn,
                           const std::function<void(TDbfRecord&)>& change) {
  TImpl& im = *impl_;
  if (im.opt.ReadOnly) throw EDbfError("Tabela " + Name() + " aberta somente para leitura");
  std::vector<uint32_t> recnos = recnosIn;
  std::sort(recnos.begin(), recnos.end());
  recnos.erase(std::unique(recnos.begin(), recnos.end()), recnos.end());
  if (recnos.empty()) return;
  TLockSet locks;
  for (uint32_t recno : recnos)  // in ascending order, as every writer of this engine takes them
    locks.Take(im.file, RecordLockOffset(im, recno), Name(), im.opt.LockTimeoutMs,
               "registro " + std::to_string(recno));
  TDbfFile* cdx = im.index ? &im.index->File() : nullptr;
  if (!TakeWriterLock(im, cdx, locks, im.opt.LockTimeoutMs))
    throw EDbfLockError("A tabela " + Name() + " está em uso por outro programa (" +
                        std::string(cdx ? "índice" : "cabeçalho") +
                        " bloqueado); tente novamente mais tarde.");
  RollBackLocked(im, cdx);
  if (im.index) im.index->EnsureCurrent();
  im.ReadHeader();
  RefuseIfDamaged(im, Name());
  std::vector<std::pair<uint32_t, std::string>> olds, news;
  for (uint32_t recno : recnos) {
    TDbfRecord r = Read(recno);  // re-read under the lock
    std::string old = r.Bytes();
    change(r);
    if (r.Bytes().size() != old.size()) throw EDbfError("Registro de tamanho inválido");
    if (r.Bytes() == old) continue;
    olds.emplace_back(recno, std::move(old));
    news.emplace_back(recno, r.Bytes());
  }
  if (news.empty()) return;
  std::unique_ptr<TCdxIndex::TChange> plan;
  if (im.index) {
    std::vector<TCdxIndex::TRecordImages> images;
    for (size_t i = 0; i < news.size(); ++i)
      images.push_back({&olds[i].second, &news[i].second, news[i].first});
    plan = im.index->Plan(images);
  }
  TTableWrite w;
  w.runs = Runs(im, news);
  w.header = UpdateDate(im, locks, cdx == nullptr);  // without an index the writer lock is the header lock
  w.change = plan.get();
  Commit(im, w);
}

void TDbfTable::Delete(uint32_t recno) {
  Update(recno, [](TDbfRecord& r) { r.SetDeleted(true); });
}

uint32_t TDbfTable::Append(const std::function<void(TDbfRecord&)>& fill) {
  TImpl& im = *impl_;
  if (im.opt.ReadOnly) throw EDbfError("Tabela " + Name() + " aberta somente para leitura");
  TLockSet locks;
  locks.Take(im.file, AppendLockOffset(im), Name(), im.opt.LockTimeoutMs, "cabeçalho");
  if (im.index) locks.Take(im.index->File(), kFoxLockBase, Name(), im.opt.LockTimeoutMs, "índice");
  RollBackLocked(im, im.index ? &im.index->File() : nullptr);
  if (im.index) im.index->EnsureCurrent();
  im.ReadHeader();
  RefuseIfDamaged(im, Name());
  uint64_t size = im.file.Size();
  uint32_t count = im.HeaderCount();
  // A row written by a writer that stopped before its header counts as a row, as the shared-table
  // convention reads it; bytes behind an end-of-file mark right after the counted rows do not.
  auto eofAt = [&](uint32_t n) {
    uint64_t at = im.headerLength + static_cast<uint64_t>(n) * im.recordLength;
    char b = 0;
    return size > at && im.file.ReadAt(at, &b, 1) == 1 && b == 0x1A;
  };
  bool hadEof = eofAt(count);
  if (!hadEof) {
    uint64_t inFile = size > im.headerLength ? (size - im.headerLength) / im.recordLength : 0;
    count = static_cast<uint32_t>(std::max<uint64_t>(count, inFile));
    hadEof = eofAt(count);
  }
  if (count == UINT32_MAX) throw EDbfError("Tabela " + Name() + " cheia; nada foi gravado.");
  uint32_t recno = count + 1;
  locks.Take(im.file, RecordLockOffset(im, recno), Name(), im.opt.LockTimeoutMs,
             "registro " + std::to_string(recno));
  TDbfRecord r(*this, recno, Blank().Bytes());
  fill(r);
  std::unique_ptr<TCdxIndex::TChange> plan;
  if (im.index) plan = im.index->Plan(nullptr, r.Bytes(), recno);
  // The header read under the header lock: today's date and the new count (bytes 1-7).
  uint8_t h[32];
  std::memcpy(h, im.hdr, sizeof h);
  StampDate(h);
  PutLE32(h + 4, recno);
  TTableWrite w;
  w.runs.emplace_back(im.headerLength + static_cast<uint64_t>(count) * im.recordLength,
                      r.Bytes() + (hadEof ? "\x1A" : ""));
  w.header.assign(reinterpret_cast<const char*>(h) + 1, 7);
  w.change = plan.get();
  Commit(im, w);
  return recno;
}

}  // namespace data
