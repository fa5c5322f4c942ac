// The production index of a table: a FoxPro compound CDX file of 512-byte pages holding one
// B-tree per tag (compressed leaves, interior nodes with the last key of each child).
// Reads every tag, seeks by key, checks the whole structure against the table, applies key
// changes for the table's writes (leaf re-pack, splits, merges, free list, change counter)
// and builds a new file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbfFile.h"
#include "XBaseExpr.h"

namespace data {

class TDbfTable;

struct TCdxTag {
  std::string Name;
  std::string KeyExpr, ForExpr;
  uint8_t Options = 0;  // 0x01 unique, 0x04 candidate, 0x08 FOR clause, 0x20 compact, 0x40 compound
  uint16_t KeyLength = 0;
  bool Descending = false;
  std::string Collation;  // "" = MACHINE
  uint32_t HeaderOffset = 0;
  char KeyType = 'C';  // C (space padded), N/D/T (double), I (4-byte integer), Y (currency), L
  std::shared_ptr<TXBaseExpr> Key, For;  // null when the expression is not supported
  std::string ExprError;                 // why Key/For are missing

  bool Unique() const { return Options & 0x01; }
  bool Candidate() const { return Options & 0x04; }
  bool Writable() const { return Key && (ForExpr.empty() || For) && Collation.empty(); }
};

struct TCdxTagSpec {  // for building a new index
  std::string Name, KeyExpr, ForExpr;
  bool Unique = false, Candidate = false, Descending = false;
};

class TCdxIndex {
 public:
  static std::unique_ptr<TCdxIndex> Open(const std::string& path, const TDbfTable& table, bool writable);
  // Writes a new index file for table with the given tags (replacing any file at path).
  static void Create(const std::string& path, const TDbfTable& table, const std::vector<TCdxTagSpec>& tags);
  ~TCdxIndex();

  const std::string& Path() const { return file_.Path(); }
  const std::vector<TCdxTag>& Tags() const { return tags_; }
  int TagIndex(std::string_view name) const;  // case-insensitive, -1 when absent
  uint32_t ChangeCounter() const;             // file header bytes 8-11 (big-endian)

  // The key a record has in a tag; false when the FOR clause leaves the record out.
  bool KeyOf(const TCdxTag& tag, std::string_view record, uint32_t recno, std::string& key) const;
  // Encodes a value as a key of the tag (padded to the key length).
  std::string EncodeKey(const TCdxTag& tag, const TXValue& v) const;
  // Visits, in index order, the entries whose key starts with prefix; stop by returning false.
  void Seek(const TCdxTag& tag, std::string_view prefix,
            const std::function<bool(std::string_view key, uint32_t recno)>& visit) const;
  void Walk(const TCdxTag& tag, const std::function<bool(std::string_view key, uint32_t recno)>& visit) const;

  // Structural and content check; each finding is one line. stopAtFirst ends at the first one.
  std::vector<std::string> Check(const TDbfTable& table, bool stopAtFirst) const;

  // ---- used by the table's write path, under the index lock
  struct TChange;
  // Plans the key changes of one record (old image null for an append); throws before anything
  // is written when the change cannot be kept consistent. Returns the changed pages, or null when
  // no key changes.
  std::unique_ptr<TChange> Plan(const std::string* oldRec, const std::string& newRec, uint32_t recno) const;
  // The same for several records of one write, planned on one set of pages (one change counter
  // step): each change sees the keys of the ones before it.
  struct TRecordImages {
    const std::string* OldRec = nullptr;  // null for an append
    const std::string* NewRec = nullptr;
    uint32_t RecNo = 0;
  };
  std::unique_ptr<TChange> Plan(const std::vector<TRecordImages>& records) const;
  // Every page the change writes, with its new bytes (for the rollback journal), and the file
  // size before the change.
  std::vector<std::pair<uint32_t, std::string>> Images(const TChange& c) const;
  uint64_t SizeBefore(const TChange& c) const;
  // Writes the pages, the file header (free list head and change counter) last; not flushed.
  void Apply(TChange& c);
  TDbfFile& File() { return file_; }
  // Re-reads the tag directory and headers when another program rebuilt the index; called
  // under the index lock before each write.
  void EnsureCurrent();

 private:
  TCdxIndex() = default;
  void Load();
  TDbfFile file_;
  const TDbfTable* table_ = nullptr;
  std::vector<TCdxTag> tags_;
};

}  // namespace data
