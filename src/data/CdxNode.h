// CDX pages as the engine handles them (internal): decoding and encoding of interior and
// compressed leaf nodes, and the page cache one index change is planned in.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CdxIndex.h"
#include "DbfFile.h"

namespace data {

constexpr uint32_t kCdxPage = 512;
constexpr uint32_t kCdxNone = 0xFFFFFFFFu;

struct TCdxEntry {
  std::string key;
  uint32_t rec = 0;
  uint32_t child = 0;  // interior nodes only
};

struct TCdxNode {
  uint32_t off = 0;
  uint16_t attr = 0;  // 0x01 root, 0x02 leaf
  uint32_t left = kCdxNone, right = kCdxNone;
  std::vector<TCdxEntry> e;
  bool Leaf() const { return attr & 2; }
  bool Root() const { return attr & 1; }
};

// Decodes a page; returns false with a reason in err when the page is malformed.
bool DecodeCdxNode(const std::string& page, uint32_t off, uint16_t keylen, char pad, TCdxNode& n,
                   std::string* err);
// Encodes a node into page (512 bytes); false when it does not fit in one page.
bool EncodeCdxNode(const TCdxNode& n, uint16_t keylen, char pad, std::string& page);
// Compares (key, rec) pairs the way the tree orders them.
int CompareCdx(const std::string& k1, uint32_t r1, const std::string& k2, uint32_t r2);

// Pages read from the file and the copies one change rewrites.
class TCdxPager {
 public:
  explicit TCdxPager(const TDbfFile& file);
  const std::string& Get(uint32_t off);
  std::string& Mut(uint32_t off);
  uint32_t Alloc();
  void Free(uint32_t off);
  uint32_t FreeHead() const { return freeHead_; }
  uint64_t SizeBefore() const { return size_; }
  const std::set<uint32_t>& Dirty() const { return dirty_; }
  const std::string& Cached(uint32_t off) const { return pages_.at(off); }

 private:
  const TDbfFile& file_;
  uint64_t size_;
  uint64_t end_;
  uint32_t freeHead_;
  std::map<uint32_t, std::string> pages_;
  std::set<uint32_t> dirty_;
};

// One planned index change: the pages it rewrites.
struct TCdxIndex::TChange {
  explicit TChange(const TDbfFile& f) : pg(f) {}
  TCdxPager pg;
};

}  // namespace data
