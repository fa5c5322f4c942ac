// Rollback journal of one table write (internal). Before the table or its index is touched,
// the original bytes of every region about to change, and the original file sizes, are
// written and flushed to "<table>.dbf-journal". The journal is removed once the write is
// flushed; a journal found later means the write was interrupted and is rolled back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DbfFile.h"

namespace data {

struct TJournalSegment {
  uint8_t file = 0;  // 0 table, 1 index
  uint64_t offset = 0;
  std::string bytes;
};

struct TJournal {
  uint64_t dbfSize = 0, cdxSize = 0;
  uint64_t dbfInode = 0, cdxInode = 0;  // the files it belongs to (a recreated table ignores it)
  std::vector<TJournalSegment> segments;

  void Write(const std::string& path, bool flush) const;
  // Reads a complete journal; false when it is absent, torn or not ours.
  bool Read(const std::string& path);
};

}  // namespace data
