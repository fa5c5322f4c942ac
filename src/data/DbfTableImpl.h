// Internal state of an open table, shared by the reading, writing and index code of the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CdxIndex.h"
#include "DbfFile.h"
#include "DbfJournal.h"
#include "DbfMemo.h"
#include "DbfTable.h"

namespace data {

struct TDbfTable::TImpl {
  std::string path;
  TDbfOptions opt;
  TDbfFile file;
  TDbfMemo memo;
  std::unique_ptr<TCdxIndex> index;
  uint8_t hdr[32] = {};
  int codePage = 850;
  std::vector<TDbfField> fields;
  uint16_t headerLength = 0, recordLength = 0;
  std::unique_ptr<TJournalFile> journal;  // the rollback journal this handle's writes reuse

  void ReadHeader();  // re-reads the 32 header bytes
  uint32_t HeaderCount() const;
  // Why the header (record count, header and record length) disagrees with the file, or "".
  std::string Damage() const;
};

// Offset of the header (append) lock in the table file, by the table's lock scheme (DbfWrite.cpp).
uint64_t AppendLockOffset(const TDbfTable::TImpl& impl);

// File name of the rollback journal kept beside a table while a write is in progress.
std::string JournalPath(const std::string& dbfPath);

}  // namespace data
