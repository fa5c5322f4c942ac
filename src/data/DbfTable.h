// A company table: a DBF file (dBase III, FoxPro 2, Visual FoxPro) with its memo file and
// its production CDX index, opened shared so the accounting suite keeps using it.
//
// Reading decodes fields by type, converts text from the table's code page to UTF-8 and
// hides nothing: callers skip deleted rows (TDbfRecord::Deleted). Writing follows the shared
// table protocol: record lock / append lock at the FoxPro offsets, index lock, re-read under
// the lock, a rollback journal beside the table, flush before unlock. Anything the engine
// cannot keep consistent is refused before the first byte is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbfError.h"

namespace data {

class TCdxIndex;
class TDbfTable;

struct TDbfOptions {
  int DefaultCodePage = 850;  // used when header byte 29 is 0 or unknown
  int LockTimeoutMs = 5000;   // bounded wait for every lock
  bool ReadOnly = false;
  bool Durable = true;  // flush (fdatasync) before every unlock
  // The rollback journal stays beside the table between writes and is reused (one flush per
  // file and write). false: it is created and removed around each write instead.
  bool KeepJournalOpen = true;
  // Reads of a table whose file is shorter than its header states: false (the program) throws
  // EDbfDamagedError naming the table; true (the support tool) shows the records the file holds.
  bool ReadDamaged = false;
  std::function<void(const std::string&)> Log;  // engine notices (repairs); may be empty
};

struct TDbfField {
  std::string Name;     // upper case as stored
  char Type = 'C';      // C N F D L I B Y T M G P V ...
  uint32_t Offset = 0;  // inside the record (the delete flag is byte 0)
  uint16_t Length = 0;
  uint8_t Decimals = 0;
  uint8_t Flags = 0;    // VFP field flags
  bool Hidden = false;  // VFP _NullFlags
};

// One record image (delete flag + fields) with typed access. Getters convert; setters encode
// and throw EDbfError when a value does not fit the field.
class TDbfRecord {
 public:
  TDbfRecord(const TDbfTable& table, uint32_t recno, std::string bytes);
  uint32_t RecNo() const { return recno_; }
  const std::string& Bytes() const { return bytes_; }
  bool Deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }
  void SetDeleted(bool d) { bytes_[0] = d ? '*' : ' '; }

  std::string AsString(int field) const;  // UTF-8, right-trimmed; "" for empty
  int64_t AsInteger(int field) const;
  double AsFloat(int field) const;
  int64_t AsCurrency(int field) const;   // value x 10 000
  int32_t AsJulianDay(int field) const;  // 0 for an empty date
  bool IsEmpty(int field) const;

  // Parsed by the field's type. Text longer than a character field is refused (EDbfError naming
  // the table, the field and its width); only trailing blanks may be dropped.
  void SetString(int field, std::string_view utf8);
  // The same, but text longer than a character field is cut to its width.
  void SetStringTruncated(int field, std::string_view utf8);
  void SetInteger(int field, int64_t v);
  void SetFloat(int field, double v);
  void SetCurrency(int field, int64_t v10000);
  void SetJulianDay(int field, int32_t jdn);
  void SetLogical(int field, bool v);
  void Clear(int field);

  const TDbfTable& Table() const { return *table_; }

 private:
  const TDbfTable* table_;
  uint32_t recno_;
  std::string bytes_;
};

class TDbfTable {
 public:
  // path names the .dbf file; its memo and production .cdx are found whatever their case.
  static std::unique_ptr<TDbfTable> Open(const std::string& path, const TDbfOptions& opt = {});
  // Opens table `name` of a folder (a plain name, checked before it becomes a path).
  static std::unique_ptr<TDbfTable> OpenInFolder(const std::string& folder, std::string_view name,
                                                 const TDbfOptions& opt = {});
  ~TDbfTable();

  const std::string& Path() const;
  std::string Name() const;  // upper-case file stem
  uint8_t Version() const;
  uint8_t TableFlags() const;
  uint8_t CodePageMark() const;
  int CodePage() const;  // the code page in use
  uint16_t HeaderLength() const;
  uint16_t RecordLength() const;
  int LastUpdateYear() const, LastUpdateMonth() const, LastUpdateDay() const;
  const std::vector<TDbfField>& Fields() const;
  int FieldIndex(std::string_view name) const;  // case-insensitive; -1 when absent
  int FieldIndexOrThrow(std::string_view name) const;
  const TDbfOptions& Options() const;

  // The header's record count, re-read from disk. When the file is shorter than that count says
  // (Damage), throws EDbfDamagedError naming the table once a writer holding the header lock has
  // finished, or, with the ReadDamaged option, returns the records the file holds.
  uint32_t RecordCount() const;
  // Why the file is shorter than its header states (a count beyond the end of the file, a counted
  // record cut short), or "" when it holds every counted record. Bytes behind the counted records
  // are not damage: an end-of-file mark with whatever another program left after it, or another
  // writer's append not finished yet. Every write is refused while this is not empty; Open
  // reports it through the Log option.
  std::string Damage() const;
  // Journals of interrupted writes that recovery kept aside because another program had written
  // to the table since (full paths).
  std::vector<std::string> KeptJournals() const;
  TDbfRecord Read(uint32_t recno) const;
  // Raw records [first, first+count) into buf (count*RecordLength bytes); returns the count read.
  uint32_t ReadRaw(uint32_t first, uint32_t count, std::string& buf) const;
  TDbfRecord Blank() const;                                // a new record image, every field empty
  std::string Memo(const TDbfRecord& r, int field) const;  // memo text in UTF-8

  TCdxIndex* Index() const;  // production index, nullptr when the table has none

  // Writes. `change` runs on the record as re-read under the lock and may throw to cancel.
  // Each returns only after the table, the index and the header are flushed. A table whose header
  // disagrees with its file (Damage) is refused before anything is written.
  // An update writes only what it changes: the record, the index pages and, under the header
  // lock when it is free, the date of last update (never the record count, which another writer
  // may be raising).
  void Update(uint32_t recno, const std::function<void(TDbfRecord&)>& change);
  // Several records as one journalled write: all of them or none, one flush of the table and the
  // index. Each record is locked and re-read, then `change` runs on it (in record order); a throw
  // cancels the whole write before anything is written. An empty list writes nothing.
  void UpdateMany(const std::vector<uint32_t>& recnos, const std::function<void(TDbfRecord&)>& change);
  uint32_t Append(const std::function<void(TDbfRecord&)>& fill);
  void Delete(uint32_t recno);

  struct TImpl;

 private:
  explicit TDbfTable(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> impl_;
  friend class TDbfRecord;
};

// Date helpers (Julian day numbers, 0 = empty).
int32_t JulianDay(int y, int m, int d);
void CivilFromJulian(int32_t jdn, int& y, int& m, int& d);

}  // namespace data
