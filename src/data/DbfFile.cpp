/*
 * Wraps one POSIX file descriptor with what the engine's storage code needs: positioned reads and
 * writes that loop until done, size, inode, truncation, data sync, rename and unlink, and
 * byte-range locks with a backoff wait. It also holds the path helpers for case-insensitive
 * lookup. Each call that changes a file or folder first passes its kind ("write", "truncate",
 * "flush", "unlink", "rename") to the process-wide fault hook, so a hook that throws stops the
 * operation before the system call. A handle owns its descriptor: a move hands it over and leaves
 * the source at -1, and destruction closes it.
 */
#include "DbfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <thread>

#include "DbfError.h"

namespace data {

namespace fs = std::filesystem;

namespace {
// Lowers ASCII letters only; every other byte, UTF-8 sequences included, is left as it is, so only
// ASCII letters differ by case in FindFileNoCase.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}
// Does nothing when no hook is installed; a hook that throws aborts the caller before its system
// call.
void Fault(const char* what) {
  auto& h = TDbfFile::FaultHook();
  if (h) h(what);
}
}  // namespace

std::function<void(const char*)>& TDbfFile::FaultHook() {
  // A function-local static: one hook for the whole process, shared by every handle and thread.
  static std::function<void(const char*)> hook;
  return hook;
}

TDbfFile::~TDbfFile() {
  Close();
}
TDbfFile::TDbfFile(TDbfFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) {
  // The source gives up the descriptor so that its destructor does not close it.
  o.fd_ = -1;
}
TDbfFile& TDbfFile::operator=(TDbfFile&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

void TDbfFile::Open(const std::string& path, bool writable, bool create) {
  // A handle that was open is closed first; if the open then fails, fd_ stays -1 and the exception
  // carries the strerror text.
  Close();
  int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | (create ? O_CREAT : 0);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) throw EDbfError("Não foi possível abrir o arquivo " + path + ": " + std::strerror(errno));
  path_ = path;
}

void TDbfFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint64_t TDbfFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw EDbfError("Erro ao ler o tamanho de " + path_);
  return static_cast<uint64_t>(st.st_size);
}

uint64_t TDbfFile::Inode() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw EDbfError("Erro ao ler os atributos de " + path_);
  return static_cast<uint64_t>(st.st_ino);
}

size_t TDbfFile::ReadAt(uint64_t off, void* buf, size_t n) const {
  size_t done = 0;
  // pread may return fewer bytes than asked: the loop resumes at the advanced offset, retries on
  // EINTR and stops at end of file (r == 0), returning the short count.
  while (done < n) {
    ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw EDbfError("Erro de leitura em " + path_ + ": " + std::strerror(errno));
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

void TDbfFile::ReadExact(uint64_t off, void* buf, size_t n) const {
  if (ReadAt(off, buf, n) != n) throw EDbfError("Arquivo truncado: " + path_);
}

void TDbfFile::WriteAt(uint64_t off, const void* buf, size_t n) {
  Fault("write");
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw EDbfError("Erro de gravação em " + path_ + ": " + std::strerror(errno));
    }
    // A partial write is resumed from where it stopped until all n bytes are out.
    done += static_cast<size_t>(r);
  }
}

void TDbfFile::Truncate(uint64_t size) {
  Fault("truncate");
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw EDbfError("Erro ao truncar " + path_ + ": " + std::strerror(errno));
}

void TDbfFile::Flush() {
  Fault("flush");
  SyncData();
}

void TDbfFile::SyncData() {
  if (::fdatasync(fd_) != 0)
    throw EDbfError("Erro ao gravar " + path_ + " no disco: " + std::strerror(errno));
}

void TDbfFile::FlushTogether(TDbfFile& table, TDbfFile* index) {
  if (!index) return table.Flush();
  // Both hook calls come before either sync, so a hook that throws on the second leaves neither
  // file flushed.
  Fault("flush");
  Fault("flush");
  auto indexSynced = std::async(std::launch::async, [index] { index->SyncData(); });
  std::exception_ptr tableError;
  try {
    table.SyncData();
  } catch (...) {
    tableError = std::current_exception();
  }
  // get() always runs, so the thread is joined before anything is thrown; when both syncs fail,
  // the index's error is thrown and the table's is dropped.
  indexSynced.get();  // waits, and reports the index's failure
  if (tableError) std::rethrow_exception(tableError);
}

void TDbfFile::Unlink(const std::string& path) {
  Fault("unlink");
  ::unlink(path.c_str());
}

void TDbfFile::Rename(const std::string& from, const std::string& to) {
  Fault("rename");
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw EDbfError("Erro ao renomear " + from + " para " + to + ": " + std::strerror(errno));
}

void TDbfFile::FlushFolderOf(const std::string& path) {
  Fault("flush");
  fs::path folder = fs::path(path).parent_path();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // If the folder cannot be opened, it returns without flushing.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

uint64_t PathInode(const std::string& path) {
  struct stat st {};
  // Any stat failure, not only a missing file, gives 0.
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_ino);
}

bool TDbfFile::Lock(uint64_t off, uint64_t len, bool exclusive, int timeoutMs) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  // The deadline is checked only after a failed attempt, so a timeout of 0 still tries once.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int sleepMs = 1;
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR)
      throw EDbfError("Erro ao bloquear " + path_ + ": " + std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    // Waits between attempts run 1, 2, 4, 8 and 16 ms, then 20 ms each time.
    sleepMs = std::min(sleepMs * 2, 20);
  }
}

void TDbfFile::Unlock(uint64_t off, uint64_t len) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
  fs::path exact = fs::path(folder) / std::string(name);
  std::error_code ec;
  // The exact name is tried first, so the folder is scanned only when the case differs; a folder
  // that cannot be listed ends the loop at once through ec and yields "".
  if (fs::is_regular_file(exact, ec)) return exact.string();
  std::string want = Lower(name);
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    // When several names differ only by case, the first in directory order wins.
    if (Lower(e.path().filename().string()) == want && e.is_regular_file(ec)) return e.path().string();
  }
  return "";
}

std::string FindSibling(const std::string& path, std::string_view ext) {
  fs::path p(path);
  // For example, "dados/CLIENTES.DBF" with ".cdx" searches "dados" for "CLIENTES.cdx" in any case,
  // so "clientes.CDX" is found.
  std::string stem = p.stem().string();
  std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  return FindFileNoCase(folder, stem + std::string(ext));
}

bool IsSafeTableName(std::string_view name) {
  // No '.', '/' or '\\' can pass, which rules out ".." and absolute paths.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace data
