// Writes to a shared table: field encoding, the lock protocol of the FoxPro/CDX family, the
// rollback journal and its recovery.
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

char* FieldPtr(std::string& bytes, const TDbfField& f) { return bytes.data() + f.Offset; }

[[noreturn]] void NotFit(const TDbfField& f, std::string_view v) {
  throw EDbfError("Valor \"" + std::string(v) + "\" não cabe no campo " + f.Name);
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

void TDbfRecord::SetString(int field, std::string_view v) {
  const TDbfField& f = table_->Fields().at(field);
  CheckWritable(f);
  switch (f.Type) {
    case 'C': {
      std::string b = TDbfCodePage::Get(table_->CodePage()).FromUtf8(v);
      b.resize(f.Length, ' ');  // text longer than the column is cut, as the suite's engine does
      std::memcpy(FieldPtr(bytes_, f), b.data(), f.Length);
      return;
    }
    case 'L': {
      std::string t(TrimLeft(TrimRight(v)));
      for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (t.empty()) { Clear(field); return; }
      if (t == "T" || t == "Y" || t == "S" || t == "1" || t == "TRUE" || t == ".T.") return SetLogical(field, true);
      if (t == "F" || t == "N" || t == "0" || t == "FALSE" || t == ".F.") return SetLogical(field, false);
      NotFit(f, v);
    }
    case 'D': {
      std::string t(TrimLeft(TrimRight(v)));
      if (t.empty()) { Clear(field); return; }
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
      if (IsBlank(v)) { Clear(field); return; }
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
    if (!std::isfinite(v) || !FormatFixed(v, f.Length, f.Decimals, s)) NotFit(f, std::to_string(v));
    std::memcpy(FieldPtr(bytes_, f), s.data(), f.Length);
    return;
  }
  if (f.Type == 'I') {
    if (v != std::floor(v)) NotFit(f, std::to_string(v));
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
  if (jdn == 0) { Clear(field); return; }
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
    for (auto it = held.rbegin(); it != held.rend(); ++it) std::get<0>(*it)->Unlock(std::get<1>(*it), std::get<2>(*it));
    held.clear();
  }
  void Take(TDbfFile& f, uint64_t off, const TDbfTable& t, const std::string& what) {
    if (!f.Lock(off, 1, true, t.Options().LockTimeoutMs))
      throw EDbfLockError("A tabela " + t.Name() + " está em uso por outro programa (" + what +
                          " bloqueado); tente novamente mais tarde.");
    held.emplace_back(&f, off, 1);
  }
};

bool FoxLocks(const TDbfTable::TImpl& impl) {
  return impl.index || (impl.hdr[28] & 0x01) || impl.hdr[0] == 0x30 || impl.hdr[0] == 0x31 || impl.hdr[0] == 0x32;
}
uint64_t AppendLockOffset(const TDbfTable::TImpl& impl) { return FoxLocks(impl) ? kFoxLockBase : kDbaseLockBase; }
uint64_t RecordLockOffset(const TDbfTable::TImpl& impl, uint32_t recno) {
  if (FoxLocks(impl)) return kFoxLockBase - recno;
  return kDbaseLockBase + impl.headerLength + static_cast<uint64_t>(recno - 1) * impl.recordLength;
}

// Takes the lock that serialises writers of this table and its journal.
void TakeWriterLock(TDbfTable::TImpl& impl, const TDbfTable& t, TLockSet& locks, bool haveAppendLock) {
  if (impl.index)
    locks.Take(impl.index->File(), kFoxLockBase, t, "índice");
  else if (!haveAppendLock)
    locks.Take(impl.file, AppendLockOffset(impl), t, "cabeçalho");
}

void StampDate(TDbfTable::TImpl& impl) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  int year = tm.tm_year + 1900;
  bool vfp = impl.hdr[0] == 0x30 || impl.hdr[0] == 0x31 || impl.hdr[0] == 0x32;
  bool since1900 = !vfp && (impl.hdr[1] > 99 || impl.hdr[1] == 0);
  impl.hdr[1] = static_cast<uint8_t>(since1900 ? year - 1900 : year % 100);
  impl.hdr[2] = static_cast<uint8_t>(tm.tm_mon + 1);
  impl.hdr[3] = static_cast<uint8_t>(tm.tm_mday);
}

void Log(const TDbfTable::TImpl& impl, const std::string& msg) {
  if (impl.opt.Log) impl.opt.Log(msg);
}

// Rolls back an interrupted write; the caller holds the writer lock.
void RollBackLocked(TDbfTable::TImpl& impl, const std::string& tableName) {
  std::string jp = JournalPath(impl.path);
  std::error_code ec;
  if (!std::filesystem::exists(jp, ec)) return;
  TJournal j;
  if (!j.Read(jp)) {
    // Torn journal: the write stopped before touching the table or the index.
    TDbfFile::Unlink(jp);
    Log(impl, "Tabela " + tableName + ": diário de gravação incompleto descartado; a tabela não foi alterada.");
    return;
  }
  TDbfFile cdx;
  std::string cdxPath = FindSibling(impl.path, ".cdx");
  if (!cdxPath.empty()) cdx.Open(cdxPath, true);
  if (j.dbfInode != impl.file.Inode() || (cdx.IsOpen() && j.cdxInode && j.cdxInode != cdx.Inode())) {
    // Left by a table that has since been replaced: it does not describe these files.
    TDbfFile::Unlink(jp);
    Log(impl, "Tabela " + tableName + ": diário de gravação de outra versão dos arquivos descartado.");
    return;
  }
  for (const auto& g : j.segments) {
    TDbfFile& f = g.file == 0 ? impl.file : cdx;
    if (!f.IsOpen()) continue;
    f.WriteAt(g.offset, g.bytes.data(), g.bytes.size());
  }
  if (impl.file.Size() > j.dbfSize) impl.file.Truncate(j.dbfSize);
  if (cdx.IsOpen() && j.cdxSize && cdx.Size() > j.cdxSize) cdx.Truncate(j.cdxSize);
  impl.file.Flush();
  if (cdx.IsOpen()) cdx.Flush();
  TDbfFile::Unlink(jp);
  impl.ReadHeader();
  Log(impl, "Tabela " + tableName + ": gravação interrompida desfeita pelo diário (" +
                std::to_string(j.segments.size()) + " trechos restaurados).");
}

struct TWriteCtx {
  TDbfTable::TImpl& impl;
  const TDbfTable& table;
};

// Journals, writes and flushes one record change with its index change.
void Commit(TDbfTable::TImpl& impl, uint32_t recno, const std::string& oldRec, const std::string& newRec,
            const uint8_t* oldHeader, bool append, bool hadEof, uint64_t oldSize, TCdxIndex::TChange* change) {
  bool durable = impl.opt.Durable;
  uint64_t recOff = impl.headerLength + static_cast<uint64_t>(recno - 1) * impl.recordLength;
  TJournal j;
  j.dbfSize = oldSize;
  j.dbfInode = impl.file.Inode();
  if (impl.index) j.cdxInode = impl.index->File().Inode();
  if (append) {
    j.segments.push_back({0, 0, std::string(reinterpret_cast<const char*>(oldHeader), 32)});
    if (oldSize > recOff)
      j.segments.push_back({0, recOff, std::string(std::min<uint64_t>(oldSize - recOff, impl.recordLength + 1u), '\0')});
    if (j.segments.size() > 1) impl.file.ReadAt(recOff, j.segments.back().bytes.data(), j.segments.back().bytes.size());
  } else {
    j.segments.push_back({0, 0, std::string(reinterpret_cast<const char*>(oldHeader), 32)});
    j.segments.push_back({0, recOff, oldRec});
  }
  if (change) {
    j.cdxSize = impl.index->SizeBefore(*change);
    for (auto& [off, bytes] : impl.index->Originals(*change)) j.segments.push_back({1, off, std::move(bytes)});
  }
  std::string jp = JournalPath(impl.path);
  j.Write(jp, durable);

  // The row first, then the header that says it exists.
  std::string rec = newRec;
  if (append && hadEof) rec += '\x1A';
  impl.file.WriteAt(recOff, rec.data(), rec.size());
  StampDate(impl);
  if (append) PutLE32(impl.hdr + 4, recno);
  impl.file.WriteAt(0, impl.hdr, 32);
  if (durable) impl.file.Flush();
  if (change) impl.index->Apply(*change, durable);
  TDbfFile::Unlink(jp);
}

}  // namespace

void RecoverJournal(TDbfTable::TImpl& impl) {
  std::error_code ec;
  if (!std::filesystem::exists(JournalPath(impl.path), ec)) return;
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
  std::string name = std::filesystem::path(impl.path).stem().string();
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  uint64_t lockOff = kFoxLockBase;
  TDbfFile* lf = &impl.file;
  if (!cdxPath.empty()) {
    cdx.Open(cdxPath, true);
    lf = &cdx;
  } else if (!((impl.hdr[28] & 1) || impl.hdr[0] == 0x30 || impl.hdr[0] == 0x31 || impl.hdr[0] == 0x32)) {
    lockOff = kDbaseLockBase;
  }
  if (!lf->Lock(lockOff, 1, true, impl.opt.LockTimeoutMs))
    throw EDbfLockError("A tabela " + name + " está em uso por outro programa; tente novamente mais tarde.");
  try {
    RollBackLocked(impl, name);
  } catch (...) {
    lf->Unlock(lockOff, 1);
    throw;
  }
  lf->Unlock(lockOff, 1);
}

void TDbfTable::Update(uint32_t recno, const std::function<void(TDbfRecord&)>& change) {
  TImpl& im = *impl_;
  if (im.opt.ReadOnly) throw EDbfError("Tabela " + Name() + " aberta somente para leitura");
  TLockSet locks;
  locks.Take(im.file, RecordLockOffset(im, recno), *this, "registro " + std::to_string(recno));
  TakeWriterLock(im, *this, locks, false);
  RollBackLocked(im, Name());
  if (im.index) im.index->EnsureCurrent();
  im.ReadHeader();
  uint8_t oldHeader[32];
  std::memcpy(oldHeader, im.hdr, 32);
  TDbfRecord r = Read(recno);  // re-read under the lock
  std::string old = r.Bytes();
  change(r);
  if (r.Bytes().size() != old.size()) throw EDbfError("Registro de tamanho inválido");
  if (r.Bytes() == old) return;
  std::unique_ptr<TCdxIndex::TChange> plan;
  if (im.index) plan = im.index->Plan(&old, r.Bytes(), recno);
  Commit(im, recno, old, r.Bytes(), oldHeader, false, false, im.file.Size(), plan.get());
}

void TDbfTable::Delete(uint32_t recno) {
  Update(recno, [](TDbfRecord& r) { r.SetDeleted(true); });
}

uint32_t TDbfTable::Append(const std::function<void(TDbfRecord&)>& fill) {
  TImpl& im = *impl_;
  if (im.opt.ReadOnly) throw EDbfError("Tabela " + Name() + " aberta somente para leitura");
  TLockSet locks;
  locks.Take(im.file, AppendLockOffset(im), *this, "cabeçalho");
  TakeWriterLock(im, *this, locks, true);
  RollBackLocked(im, Name());
  if (im.index) im.index->EnsureCurrent();
  im.ReadHeader();
  uint8_t oldHeader[32];
  std::memcpy(oldHeader, im.hdr, 32);
  uint64_t size = im.file.Size();
  uint32_t count = im.HeaderCount();
  uint64_t inFile = size > im.headerLength ? (size - im.headerLength) / im.recordLength : 0;
  count = static_cast<uint32_t>(std::max<uint64_t>(count, inFile));
  uint32_t recno = count + 1;
  locks.Take(im.file, RecordLockOffset(im, recno), *this, "registro " + std::to_string(recno));
  uint64_t end = im.headerLength + static_cast<uint64_t>(count) * im.recordLength;
  bool hadEof = false;
  if (size > end) {
    char b = 0;
    im.file.ReadAt(end, &b, 1);
    hadEof = b == 0x1A;
  } else if (size == end && count == 0) {
    hadEof = false;
  }
  TDbfRecord r(*this, recno, Blank().Bytes());
  fill(r);
  std::unique_ptr<TCdxIndex::TChange> plan;
  if (im.index) plan = im.index->Plan(nullptr, r.Bytes(), recno);
  Commit(im, recno, "", r.Bytes(), oldHeader, true, hadEof, size, plan.get());
  return recno;
}

}  // namespace data
