/*
 * Opens a dBase/FoxPro table file and decodes its rows. Open checks the version byte, reads the
 * field descriptors while computing each field's offset, and opens a memo file and a CDX index
 * found beside the table. It also settles any leftover journal before returning the table.
 * TDbfTable keeps the file, a copy of the header and the fields in a TImpl; TDbfRecord holds one
 * record's raw bytes and a pointer to its table, and its As methods decode each field type on
 * demand. Damage and RecordCount compare the header's record count with the file size to detect
 * truncation.
 */
#include "DbfTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "CdxIndex.h"
#include "DbfCodePage.h"
#include "DbfTableImpl.h"
#include "DbfValue.h"

namespace data {

namespace {

// Only ASCII a–z change; code-page letters and other bytes are left as they are.
std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

// These are the only version bytes Open accepts; any other value is rejected with its hex value in
// the message.
bool IsKnownVersion(uint8_t v) {
  switch (v) {
    case 0x02:
    case 0x03:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x83:
    case 0x8B:
    case 0xF5:
    case 0xFB:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The journal sits next to the table under the same name plus a suffix: CLI.dbf gives
// CLI.dbf-journal.
std::string JournalPath(const std::string& dbfPath) {
  return dbfPath + "-journal";
}

// Refreshes the cached header from disk; HeaderCount reads the little-endian record count at byte
// 4 of that copy.
void TDbfTable::TImpl::ReadHeader() {
  file.ReadExact(0, hdr, sizeof hdr);
}
uint32_t TDbfTable::TImpl::HeaderCount() const {
  return GetLE32(hdr + 4);
}

// Returns empty when the file holds at least as many whole records as the header counts. Example:
// headerLength 100, recordLength 50, size 275 gives inFile 3 and rest 25; with a count of 4 the
// message reports 3 records and record 4 cut.
std::string TDbfTable::TImpl::Damage() const {
  uint64_t size = file.Size();
  uint64_t count = HeaderCount();
  if (size < headerLength)
    return "o arquivo (" + std::to_string(size) + " bytes) é menor que o cabeçalho (" +
           std::to_string(headerLength) + " bytes)";
  uint64_t inFile = (size - headerLength) / recordLength, rest = (size - headerLength) % recordLength;
  if (count <= inFile) return "";  // what stands behind the counted records is not theirs
  std::string why = "o cabeçalho indica " + std::to_string(count) + " registros de " +
                    std::to_string(recordLength) + " bytes, mas o arquivo (" + std::to_string(size) +
                    " bytes) tem " + std::to_string(inFile);
  if (rest) why += " e o registro " + std::to_string(inFile + 1) + " cortado";
  return why;
}

void RecoverJournal(TDbfTable::TImpl& impl);         // DbfWrite.cpp
void CloseJournal(TDbfTable::TImpl& impl) noexcept;  // DbfWrite.cpp

TDbfTable::TDbfTable(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
// The destructor goes through CloseJournal, declared noexcept.
TDbfTable::~TDbfTable() {
  CloseJournal(*impl_);
}

// Strips a ".dbf" suffix in any case and validates the stem before the folder is searched, so a
// bad name fails without touching the disk.
std::unique_ptr<TDbfTable> TDbfTable::OpenInFolder(const std::string& folder, std::string_view name,
                                                   const TDbfOptions& opt) {
  std::string_view stem = name;
  if (stem.size() > 4 && UpperAscii(stem.substr(stem.size() - 4)) == ".DBF") stem.remove_suffix(4);
  if (!IsSafeTableName(stem)) throw EDbfError("Nome de tabela inválido: \"" + std::string(name) + "\"");
  std::string path = FindFileNoCase(folder, std::string(stem) + ".dbf");
  if (path.empty()) throw EDbfError("Tabela " + UpperAscii(stem) + " não encontrada em " + folder);
  return Open(path, opt);
}

std::unique_ptr<TDbfTable> TDbfTable::Open(const std::string& pathIn, const TDbfOptions& opt) {
  std::string path = pathIn;
  // When the exact path is missing, the file name is looked up ignoring case in its folder, or in
  // the current folder when the path has no folder part.
  if (!std::filesystem::exists(path)) {
    std::filesystem::path p(pathIn);
    std::string found =
        FindFileNoCase(p.has_parent_path() ? p.parent_path().string() : ".", p.filename().string());
    if (found.empty()) throw EDbfError("Tabela não encontrada: " + pathIn);
    path = found;
  }
  auto impl = std::make_unique<TImpl>();
  impl->path = path;
  impl->opt = opt;
  impl->file.Open(path, !opt.ReadOnly);
  // A file under 32 bytes cannot hold the fixed header that ReadHeader copies.
  if (impl->file.Size() < 32) throw EDbfError("Arquivo de tabela inválido: " + path);
  impl->ReadHeader();
  const uint8_t* h = impl->hdr;
  if (!IsKnownVersion(h[0])) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", h[0]);
    throw EDbfError("Versão de tabela não suportada (" + std::string(buf) + "): " + path);
  }
  impl->headerLength = GetLE16(h + 8);
  impl->recordLength = GetLE16(h + 10);
  // A zero from FromMark falls back to the option's default page; Get is then called only so an
  // unknown page throws before any field is decoded.
  int cp = TDbfCodePage::FromMark(h[29]);
  impl->codePage = cp ? cp : opt.DefaultCodePage;
  TDbfCodePage::Get(impl->codePage);  // fails early on an unknown page

  // Field descriptors up to the terminator (0x0D; 0x0A in some files) or the header's end.
  std::string desc(impl->headerLength > 32 ? impl->headerLength - 32 : 0, '\0');
  impl->file.ReadExact(32, desc.data(), desc.size());
  bool vfp = h[0] == 0x30 || h[0] == 0x31 || h[0] == 0x32;
  // Field offsets start at 1 because byte 0 of each record is the deletion flag.
  uint32_t offset = 1;
  // Descriptors are 32 bytes each; the loop stops at a terminator or zero byte, or when fewer than
  // 32 bytes remain.
  for (size_t p = 0; p + 32 <= desc.size(); p += 32) {
    uint8_t first = static_cast<uint8_t>(desc[p]);
    if (first == 0x0D || first == 0x0A || first == 0) break;
    TDbfField f;
    const char* d = desc.data() + p;
    // A name runs up to 11 bytes and stops at the first NUL.
    f.Name = UpperAscii(std::string_view(d, strnlen(d, 11)));
    f.Type = static_cast<char>(d[11] >= 'a' && d[11] <= 'z' ? d[11] - 32 : d[11]);
    f.Length = static_cast<uint8_t>(d[16]);
    f.Decimals = static_cast<uint8_t>(d[17]);
    f.Flags = static_cast<uint8_t>(d[18]);
    // Example: Length 44 with Decimals 1 gives a 300-byte character field.
    if (f.Type == 'C' && !vfp && f.Decimals) {  // Clipper: long character fields
      f.Length = static_cast<uint16_t>(f.Length + f.Decimals * 256);
      f.Decimals = 0;
    }
    // Hidden fields still take their bytes in the record, but FieldIndex never finds them and
    // Blank zero-fills them.
    f.Hidden = f.Type == '0';
    // One unsupported type rejects the whole table, because later offsets would depend on it.
    if (std::string_view("CNFDLIYBTMGPVQW0").find(f.Type) == std::string_view::npos)
      throw EDbfError("Tipo de campo não suportado '" + std::string(1, f.Type) + "' (" + f.Name + ") em " +
                      path);
    f.Offset = offset;
    offset += f.Length;
    impl->fields.push_back(std::move(f));
  }
  // The fields must fit inside one record; a table with no fields is rejected too.
  if (impl->fields.empty() || offset > impl->recordLength)
    throw EDbfError("Cabeçalho de tabela inválido: " + path);

  // A memo file is opened only for these versions and only if a memo-type field exists. A .fpt
  // file wins over a .dbt file; if neither exists, memo stays closed and Memo throws for any
  // nonzero block.
  if (h[0] == 0x83 || h[0] == 0x8B || h[0] == 0xF5 || h[0] == 0x30 || h[0] == 0x31 || h[0] == 0x32 ||
      h[0] == 0xFB) {
    bool hasMemoField = std::any_of(impl->fields.begin(), impl->fields.end(), [](const TDbfField& f) {
      return f.Type == 'M' || f.Type == 'G' || f.Type == 'P';
    });
    if (hasMemoField) {
      std::string fpt = FindSibling(path, ".fpt");
      std::string dbt = FindSibling(path, ".dbt");
      if (!fpt.empty())
        impl->memo.Open(fpt, 'F');
      else if (!dbt.empty())
        impl->memo.Open(dbt, h[0] == 0x8B ? '4' : '3');
    }
  }

  // Recovery runs before the index is opened and before the damage check, so both see the settled
  // file.
  impl->journal = std::make_unique<TJournalFile>(JournalPath(path));
  impl->journal->SetKeepOpen(opt.KeepJournalOpen);
  std::unique_ptr<TDbfTable> t(new TDbfTable(std::move(impl)));
  RecoverJournal(*t->impl_);  // an interrupted write is settled before any read or write
  std::string cdx = FindSibling(path, ".cdx");
  if (!cdx.empty()) t->impl_->index = TCdxIndex::Open(cdx, *t, !opt.ReadOnly);
  std::string damage = t->Damage();
  // Damage is only logged at open; reading a damaged table fails later in RecordCount unless
  // ReadDamaged is set.
  if (!damage.empty() && opt.Log) opt.Log("Tabela " + t->Name() + " danificada: " + damage + ".");
  return t;
}

const std::string& TDbfTable::Path() const {
  return impl_->path;
}
std::string TDbfTable::Name() const {
  return UpperAscii(std::filesystem::path(impl_->path).stem().string());
}
uint8_t TDbfTable::Version() const {
  return impl_->hdr[0];
}
uint8_t TDbfTable::TableFlags() const {
  return impl_->hdr[28];
}
uint8_t TDbfTable::CodePageMark() const {
  return impl_->hdr[29];
}
int TDbfTable::CodePage() const {
  return impl_->codePage;
}
uint16_t TDbfTable::HeaderLength() const {
  return impl_->headerLength;
}
uint16_t TDbfTable::RecordLength() const {
  return impl_->recordLength;
}
// The header stores a two-digit year: a byte above 99 counts from 1900, otherwise from 2000.
int TDbfTable::LastUpdateYear() const {
  int y = impl_->hdr[1];
  return y > 99 ? 1900 + y : 2000 + y;
}
int TDbfTable::LastUpdateMonth() const {
  return impl_->hdr[2];
}
int TDbfTable::LastUpdateDay() const {
  return impl_->hdr[3];
}
const std::vector<TDbfField>& TDbfTable::Fields() const {
  return impl_->fields;
}
const TDbfOptions& TDbfTable::Options() const {
  return impl_->opt;
}
TCdxIndex* TDbfTable::Index() const {
  return impl_->index.get();
}

// The match ignores case, skips hidden fields, returns the first match and gives -1 when the name
// is not found.
int TDbfTable::FieldIndex(std::string_view name) const {
  std::string up = UpperAscii(name);
  for (size_t i = 0; i < impl_->fields.size(); ++i)
    if (!impl_->fields[i].Hidden && impl_->fields[i].Name == up) return static_cast<int>(i);
  return -1;
}

int TDbfTable::FieldIndexOrThrow(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) throw EDbfError("Campo " + UpperAscii(name) + " não encontrado na tabela " + Name());
  return i;
}

// The count is reread from disk on every call, so rows appended through other handles show up.
// With ReadDamaged, a short file yields the whole records present instead of an error.
uint32_t TDbfTable::RecordCount() const {
  uint8_t h[8];
  impl_->file.ReadExact(0, h, 8);
  uint32_t count = GetLE32(h + 4);
  uint64_t size = impl_->file.Size();
  uint64_t inFile = size > impl_->headerLength ? (size - impl_->headerLength) / impl_->recordLength : 0;
  if (count <= inFile) return count;
  if (impl_->opt.ReadDamaged) return static_cast<uint32_t>(inFile);
  // A writer that raises the count before its row is written holds the header lock meanwhile:
  // wait for it (a lock of its own, so a write of this handle keeps its locks), then look again.
  {
    TDbfFile probe;
    probe.Open(impl_->path, false);
    bool locked = probe.Lock(AppendLockOffset(*impl_), 1, false, impl_->opt.LockTimeoutMs);
    // The header is reread whether or not the lock was obtained within the timeout.
    if (locked) probe.Unlock(AppendLockOffset(*impl_), 1);
  }
  // Refreshing hdr here lets both Damage and HeaderCount use the count as it stands after the
  // writer finished.
  impl_->ReadHeader();
  std::string why = impl_->Damage();
  if (why.empty()) return impl_->HeaderCount();
  throw EDbfDamagedError("Tabela " + Name() + " danificada: " + why +
                         "; a tabela não pode ser lida por inteiro.");
}

std::string TDbfTable::Damage() const {
  impl_->ReadHeader();  // as it is on disk now
  return impl_->Damage();
}

// Lists files in the table's folder whose lowercased name starts with "<table>.dbf-journal-",
// sorted by path. The live journal itself has no trailing '-' and is not listed. A folder that
// cannot be read yields an empty list because the error code is used.
std::vector<std::string> TDbfTable::KeptJournals() const {
  std::filesystem::path journal(JournalPath(impl_->path));
  std::string prefix = journal.filename().string() + "-";
  for (auto& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::path folder = journal.has_parent_path() ? journal.parent_path() : ".";
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string n = e.path().filename().string();
    for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n.rfind(prefix, 0) == 0) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// first is a 1-based record number. Only whole records read are counted, and a partial tail is cut
// from buf: 3.5 records left near the end returns 3.
uint32_t TDbfTable::ReadRaw(uint32_t first, uint32_t count, std::string& buf) const {
  buf.resize(static_cast<size_t>(count) * impl_->recordLength);
  size_t got = impl_->file.ReadAt(
      impl_->headerLength + static_cast<uint64_t>(first - 1) * impl_->recordLength, buf.data(), buf.size());
  uint32_t n = static_cast<uint32_t>(got / impl_->recordLength);
  buf.resize(static_cast<size_t>(n) * impl_->recordLength);
  return n;
}

// The range check uses the live RecordCount, so a damaged table throws here as well.
TDbfRecord TDbfTable::Read(uint32_t recno) const {
  if (recno == 0 || recno > RecordCount())
    throw EDbfError("Registro " + std::to_string(recno) + " fora da tabela " + Name());
  std::string buf;
  if (ReadRaw(recno, 1, buf) != 1)
    throw EDbfError("Registro " + std::to_string(recno) + " truncado em " + Name());
  return TDbfRecord(*this, recno, std::move(buf));
}

// Record number 0 marks a record not in the file. Binary fields and 4-byte memo pointers get zero
// bytes; text-like fields and the deletion byte stay as spaces.
TDbfRecord TDbfTable::Blank() const {
  std::string b(impl_->recordLength, ' ');
  for (const auto& f : impl_->fields) {
    if (f.Type == 'I' || f.Type == 'Y' || f.Type == 'B' || f.Type == 'T' || f.Hidden ||
        ((f.Type == 'M' || f.Type == 'G' || f.Type == 'W' || f.Type == 'Q') && f.Length == 4) ||
        f.Type == 'V')
      std::fill_n(b.begin() + f.Offset, f.Length, '\0');
  }
  return TDbfRecord(*this, 0, std::move(b));
}

// The block number comes from a 4-byte binary pointer or from digits stored as text; 0 means no
// memo and gives an empty string. Flag 0x04 returns bytes unconverted; otherwise they are
// converted from the table's code page to UTF-8.
std::string TDbfTable::Memo(const TDbfRecord& r, int field) const {
  const TDbfField& f = impl_->fields.at(field);
  std::string_view raw = std::string_view(r.Bytes()).substr(f.Offset, f.Length);
  uint32_t block = f.Length == 4 ? GetLE32(raw.data()) : static_cast<uint32_t>(ParseNumber(raw));
  if (block == 0) return "";
  if (!impl_->memo.IsOpen()) throw EDbfError("Arquivo de memo da tabela " + Name() + " não encontrado");
  std::string bytes = impl_->memo.Read(block);
  if (f.Flags & 0x04) return bytes;  // binary (NOCPTRANS)
  return TDbfCodePage::Get(impl_->codePage).ToUtf8(bytes);
}

// ---- TDbfRecord: reading

TDbfRecord::TDbfRecord(const TDbfTable& table, uint32_t recno, std::string bytes)
    : table_(&table), recno_(recno), bytes_(std::move(bytes)) {}

namespace {
// The view points into the record's own bytes and is valid only while that record lives.
std::string_view Raw(const TDbfRecord& r, int field) {
  const TDbfField& f = r.Table().Fields().at(field);
  return std::string_view(r.Bytes()).substr(f.Offset, f.Length);
}
std::string FormatDate(int32_t jdn) {
  if (jdn == 0) return "";
  int y, m, d;
  CivilFromJulian(jdn, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
  return buf;
}
// Currency is stored times 10 000, and trailing zeros of the fraction are dropped: 12345000 gives
// "1234.5" and -50 gives "-0.005".
std::string FormatCurrency(int64_t v) {
  bool neg = v < 0;
  // Negating as -(v+1)+1 keeps the smallest int64 from overflowing.
  uint64_t a = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  std::string s = std::to_string(a / 10000);
  uint64_t frac = a % 10000;
  if (frac) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%04u", static_cast<unsigned>(frac));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  return neg ? "-" + s : s;
}
}  // namespace

// Binary numbers are never empty; a datetime is empty only when both halves are zero; a logical is
// empty when blank or '?'.
bool TDbfRecord::IsEmpty(int field) const {
  const TDbfField& f = table_->Fields().at(field);
  std::string_view raw = Raw(*this, field);
  switch (f.Type) {
    case 'I':
    case 'Y':
    case 'B':
      return false;
    case 'T':
      return GetLE32(raw.data()) == 0 && GetLE32(raw.data() + 4) == 0;
    case 'D':
      return ParseDate(raw) == 0;
    case 'L':
      return raw.empty() || raw[0] == ' ' || raw[0] == '?';
    case 'M':
    case 'G':
    case 'P':
      return f.Length == 4 ? GetLE32(raw.data()) == 0 : ParseNumber(raw) == 0;
    default:
      return IsBlank(raw);
  }
}

// Character text loses trailing blanks before it is converted to UTF-8. Numeric text is returned
// trimmed on both sides, as stored; doubles use the shortest text that reads back the same.
std::string TDbfRecord::AsString(int field) const {
  const TDbfField& f = table_->Fields().at(field);
  std::string_view raw = Raw(*this, field);
  switch (f.Type) {
    case 'C':
    case 'V':
      return TDbfCodePage::Get(table_->CodePage()).ToUtf8(TrimRight(raw));
    case 'N':
    case 'F':
      return std::string(TrimLeft(TrimRight(raw)));
    case 'I':
      return std::to_string(static_cast<int32_t>(GetLE32(raw.data())));
    case 'Y':
      return FormatCurrency(ReadI64(raw.data()));
    case 'B': {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, ReadF64(raw.data()));
      return std::string(buf, r.ptr);
    }
    case 'D':
      return FormatDate(ParseDate(raw));
    case 'L':
      if (raw.empty()) return "";
      // T/Y map to "T" and F/N to "F", in either case; any other byte gives "".
      if (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y') return "T";
      if (raw[0] == 'F' || raw[0] == 'f' || raw[0] == 'N' || raw[0] == 'n') return "F";
      return "";
    case 'T': {
      int32_t jdn = static_cast<int32_t>(GetLE32(raw.data()));
      int32_t ms = static_cast<int32_t>(GetLE32(raw.data() + 4));
      if (jdn == 0 && ms == 0) return "";
      char buf[16];
      // Milliseconds round to the nearest second: 45296499 gives 45296 s, shown as " 12:34:56".
      int s = (ms + 500) / 1000;
      std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
      return FormatDate(jdn) + buf;
    }
    case 'M':
    case 'G':
    case 'P':
      return table_->Memo(*this, field);
    default:
      return std::string(raw);
  }
}

// A date returns its Julian day number and a logical returns 1 or 0. Other types parse AsString
// with a comma taken as the decimal point ("1,5" gives 1.5); blank gives 0, and any text left
// unparsed throws.
double TDbfRecord::AsFloat(int field) const {
  const TDbfField& f = table_->Fields().at(field);
  std::string_view raw = Raw(*this, field);
  switch (f.Type) {
    case 'I':
      return static_cast<int32_t>(GetLE32(raw.data()));
    case 'Y':
      return static_cast<double>(ReadI64(raw.data())) / 10000.0;
    case 'B':
      return ReadF64(raw.data());
    case 'D':
      return ParseDate(raw);
    case 'L':
      return AsString(field) == "T" ? 1 : 0;
    case 'N':
    case 'F':
      return ParseNumber(raw);
    default: {
      std::string s = AsString(field);
      std::string_view t = TrimLeft(TrimRight(s));
      if (t.empty()) return 0;
      std::string norm(t);
      std::replace(norm.begin(), norm.end(), ',', '.');
      double v = 0;
      auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
      if (r.ec != std::errc() || r.ptr != norm.data() + norm.size())
        throw EDbfError("\"" + s + "\" não é um valor numérico válido (" + f.Name + ")");
      return v;
    }
  }
}

// Currency rounds to the nearest whole unit. Character text must be a whole integer, so "12.0"
// throws. Every other type rounds AsFloat.
int64_t TDbfRecord::AsInteger(int field) const {
  const TDbfField& f = table_->Fields().at(field);
  if (f.Type == 'I') return static_cast<int32_t>(GetLE32(Raw(*this, field).data()));
  if (f.Type == 'Y') return std::llround(static_cast<double>(ReadI64(Raw(*this, field).data())) / 10000.0);
  if (f.Type == 'C') {
    std::string s = AsString(field);
    std::string_view t = TrimLeft(TrimRight(s));
    if (t.empty()) return 0;
    int64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
      throw EDbfError("\"" + s + "\" não é um valor inteiro válido (" + f.Name + ")");
    return v;
  }
  return std::llround(AsFloat(field));
}

// Only 'Y' is read exactly; the others scale AsFloat and round, so 1.5 gives 15000.
int64_t TDbfRecord::AsCurrency(int field) const {
  const TDbfField& f = table_->Fields().at(field);
  if (f.Type == 'Y') return ReadI64(Raw(*this, field).data());
  return std::llround(AsFloat(field) * 10000.0);
}

// Character fields are read as d/m/y numbers; blank text gives 0. Text that does not parse, and
// fields of any other type, throw.
int32_t TDbfRecord::AsJulianDay(int field) const {
  const TDbfField& f = table_->Fields().at(field);
  std::string_view raw = Raw(*this, field);
  if (f.Type == 'D') return ParseDate(raw);
  if (f.Type == 'T') return static_cast<int32_t>(GetLE32(raw.data()));
  if (f.Type == 'C') {  // "dd/mm/yyyy" text
    std::string s(TrimRight(raw));
    int d, m, y;
    if (std::sscanf(s.c_str(), "%d/%d/%d", &d, &m, &y) == 3) return JulianDay(y, m, d);
    if (s.empty()) return 0;
  }
  throw EDbfError("O campo " + f.Name + " não é uma data");
}

}  // namespace data
