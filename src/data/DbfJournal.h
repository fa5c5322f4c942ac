// Rollback journal of the table writes (internal).
//
// Before a write touches the table or its index, "<table>.dbf-journal" receives, for every region
// the write is about to change, the bytes that are there and a digest of the bytes the write will
// leave there, with the file sizes before and after; it is flushed before the first byte of the
// table is written. Once the table and the index are flushed the journal is marked idle. The file
// is kept open by the table handle and reused by its next write, so a durable write costs no file
// creation or removal.
//
// An active journal found later means a write was interrupted. Recovery compares every region with
// both images: a region holding something else, or a file whose size left the range of the write,
// shows that another program wrote since, and then nothing is rolled back (see DbfWrite.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DbfFile.h"

namespace data {

struct TJournalSegment {
  uint8_t file = 0;  // 0 table, 1 index
  uint64_t offset = 0;
  uint64_t length = 0;       // bytes the write puts here
  std::string before;        // what was there; shorter than length past the old end of the file
  uint64_t afterDigest = 0;  // JournalDigest of the length bytes the write puts here
};

struct TJournal {
  uint64_t dbfSize = 0, cdxSize = 0;            // before the write
  uint64_t dbfSizeAfter = 0, cdxSizeAfter = 0;  // once the write is complete
  uint64_t dbfInode = 0, cdxInode = 0;          // the files it belongs to
  std::vector<TJournalSegment> segments;

  // Adds a region: its current bytes are read from f (up to the end of the file).
  void AddSegment(uint8_t file, const TDbfFile& f, uint64_t offset, std::string_view after);
};

enum class TJournalState {
  Absent,  // no journal file
  Idle,    // the last write finished
  Torn,    // the journal itself was not finished: the write never touched the table
  Active,  // a write was interrupted after its journal was flushed
};

uint64_t JournalDigest(std::string_view bytes);

// Reads the journal file at path.
TJournalState ReadJournal(const std::string& path, TJournal& out);

// The journal file of one table handle: created by its first write and reused by the next ones.
// Every call happens under the table's writer lock.
class TJournalFile {
 public:
  explicit TJournalFile(std::string path) : path_(std::move(path)) {}
  // Writes j as the active journal and flushes it when durable. When the file was moved or
  // removed since the last write (recovery does that), a new one is created.
  void Begin(const TJournal& j, bool durable);
  // Marks the journal idle. Not flushed: if the mark is lost, recovery finds every region
  // holding what the write put there and keeps the write.
  void End();
  // keepOpen false: the file is removed after each write instead (nothing is left beside the
  // table between writes, at the cost of creating and removing a file per write).
  void SetKeepOpen(bool keepOpen) { keepOpen_ = keepOpen; }
  // Removes the file when it is idle (at close, under the writer lock).
  void RemoveIfIdle();
  bool IsOpen() const { return file_.IsOpen(); }  // this handle has written through it
  const std::string& Path() const { return path_; }

 private:
  bool OpenCurrent();  // true when the file was created
  std::string path_;
  TDbfFile file_;
  bool keepOpen_ = true;
};

}  // namespace data
