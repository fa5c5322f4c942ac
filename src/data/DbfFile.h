// One open file of the engine (table, memo, index or journal): positioned reads and writes,
// flush, OS byte-range locks with a bounded wait, and the case-insensitive name lookup the
// company folders need. Every write goes through here, which is also where tests inject a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace data {

class TDbfFile {
 public:
  TDbfFile() = default;
  ~TDbfFile();
  TDbfFile(const TDbfFile&) = delete;
  TDbfFile& operator=(const TDbfFile&) = delete;
  TDbfFile(TDbfFile&& o) noexcept;
  TDbfFile& operator=(TDbfFile&& o) noexcept;

  // Opens shared (never exclusive); throws EDbfError when the file cannot be opened.
  void Open(const std::string& path, bool writable, bool create = false);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  uint64_t Size() const;
  uint64_t Inode() const;
  // Reads up to n bytes at off; returns the count read (short at end of file).
  size_t ReadAt(uint64_t off, void* buf, size_t n) const;
  void ReadExact(uint64_t off, void* buf, size_t n) const;
  void WriteAt(uint64_t off, const void* buf, size_t n);
  void Truncate(uint64_t size);
  // Flushes the data and the size to disk (fdatasync: the times are not waited for).
  void Flush();
  // Flushes a table and its index (index may be null) at the same time, the second on a
  // short-lived thread: the filesystem commits both in one journal transaction, so a durable
  // write waits for one disk flush where it waited for two. The test hook sees both flushes, in
  // this order, before either starts.
  static void FlushTogether(TDbfFile& table, TDbfFile* index);

  // Byte-range lock (open-file-description lock: held per open file, so it works between
  // threads and processes alike). Waits at most timeoutMs; returns false on time-out.
  bool Lock(uint64_t off, uint64_t len, bool exclusive, int timeoutMs);
  void Unlock(uint64_t off, uint64_t len);

  // Test hook: called before every write, truncate, flush and unlink the engine does.
  static std::function<void(const char* what)>& FaultHook();
  static void Unlink(const std::string& path);
  static void Rename(const std::string& from, const std::string& to);
  // Flushes the folder holding path, so that a file created there survives a crash.
  static void FlushFolderOf(const std::string& path);

 private:
  void SyncData();  // fdatasync without the test hook
  int fd_ = -1;
  std::string path_;
};

// Inode of the file at path, 0 when there is none.
uint64_t PathInode(const std::string& path);
// Finds name in folder whatever its case on disk; returns the full path or "" when absent.
std::string FindFileNoCase(const std::string& folder, std::string_view name);
// Replaces the extension of a path found on disk by ext, whatever its case ("" when absent).
std::string FindSibling(const std::string& path, std::string_view ext);
// True when name is a plain table name (letters, digits, '_' and '-', at most 64 characters),
// so it can become a file name without leaving the folder.
bool IsSafeTableName(std::string_view name);

}  // namespace data
