// Consistency check of a CDX file against its table: tree structure of every tag (node
// attributes, leaf encodings, order, sibling links, parent entries), the keys every record
// should have (key and FOR expressions, unique and candidate rules) and the free-page list.
#include <algorithm>
#include <set>

#include "CdxIndex.h"
#include "CdxNode.h"
#include "DbfTable.h"
#include "DbfValue.h"

namespace data {

namespace {

// Thrown by Report when stop is set. Check catches it apart from EDbfError and returns the lines
// gathered so far.
struct TFinding {};  // thrown to stop at the first finding

// One pager serves every tree, so pages read by one walk stay cached for the rest. `used` collects
// each page offset claimed by a tree or a tag header. A page reached twice across tags is
// reported, and the free-list walk later treats any offset in this set as in use.
struct TChecker {
  const TDbfFile& file;
  TCdxPager pg;
  std::vector<std::string>& out;
  bool stop;
  std::set<uint32_t> used;

  void Report(const std::string& s) {
    out.push_back(s);
    if (stop) throw TFinding{};
  }

  // Walks one tree level by level; returns the leaf entries in order.
  bool Tree(const std::string& what, uint32_t root, uint16_t keylen, char pad,
            std::vector<TCdxEntry>& leaves) {
    // Each pass decodes all pages of one level, left to right, then gathers their children for the
    // next pass. `first` is true only for the root level, so exactly the depth-0 page must carry
    // the root flag.
    std::vector<uint32_t> level{root};
    bool first = true;
    for (int depth = 0; !level.empty(); ++depth) {
      // A bound on depth ends a walk whose child pointers keep producing new levels.
      if (depth > 32) {
        Report(what + ": árvore profunda demais (ciclo?)");
        return false;
      }
      std::vector<uint32_t> next;
      std::vector<TCdxNode> nodes;
      for (uint32_t off : level) {
        // A page must be 512-aligned, outside the first 1024 bytes (the file header), and wholly
        // inside the size the pager saw when built. Example: in a 2048-byte file, 1536 passes,
        // 1600 fails alignment and 2048 runs past the end.
        if (off % kCdxPage || off < 1024 || off + static_cast<uint64_t>(kCdxPage) > pg.SizeBefore()) {
          Report(what + ": ponteiro de página inválido " + std::to_string(off));
          return false;
        }
        // insert fails when this or an earlier tree already reached the page.
        if (!used.insert(off).second) {
          Report(what + ": página " + std::to_string(off) + " usada duas vezes");
          return false;
        }
        TCdxNode n;
        std::string err;
        if (!DecodeCdxNode(pg.Get(off), off, keylen, pad, n, &err)) {
          Report(what + ": " + err);
          return false;
        }
        // This finding and the ones below do not end the walk unless Report throws.
        if (n.Root() != first) Report(what + ": página " + std::to_string(off) + " com marca de raiz errada");
        nodes.push_back(std::move(n));
      }
      first = false;
      // The first page's kind is taken as the level's; any page that differs is reported.
      bool leaf = nodes.front().Leaf();
      for (size_t i = 0; i < nodes.size(); ++i) {
        const TCdxNode& n = nodes[i];
        if (n.Leaf() != leaf) Report(what + ": folhas em níveis diferentes");
        // The first page must have no left sibling and the last no right one, with a stored 0 read
        // as none. Example: level [1536, 2048] expects 1536 to be (none, 2048) and 2048 to be
        // (1536, none).
        uint32_t wantLeft = i == 0 ? kCdxNone : nodes[i - 1].off;
        uint32_t wantRight = i + 1 == nodes.size() ? kCdxNone : nodes[i + 1].off;
        auto norm = [](uint32_t v) { return v == 0 ? kCdxNone : v; };
        if (norm(n.left) != wantLeft || norm(n.right) != wantRight)
          Report(what + ": ligações de irmãos erradas na página " + std::to_string(n.off));
        // Only a root that is also a leaf, an empty tree, may hold no entries.
        if (n.e.empty() && !(n.Root() && n.Leaf()))
          Report(what + ": página " + std::to_string(n.off) + " vazia");
        if (!leaf) {
          for (const auto& e : n.e) next.push_back(e.child);
        } else {
          for (const auto& e : n.e) leaves.push_back(e);
        }
      }
      // Each child is decoded a second time; the pager's cache returns the page already read. Its
      // last (key, record) must equal the parent's entry.
      if (!leaf) {
        // Each interior entry must hold the last key of its child.
        std::vector<TCdxNode> children;
        for (const auto& n : nodes)
          for (const auto& e : n.e) {
            TCdxNode c;
            std::string err;
            // Alignment and bounds are checked here only as far as decoding needs; the low-offset
            // and reuse checks run when the next level is walked.
            if (e.child % kCdxPage || e.child + static_cast<uint64_t>(kCdxPage) > pg.SizeBefore() ||
                !DecodeCdxNode(pg.Get(e.child), e.child, keylen, pad, c, &err)) {
              Report(what + ": filho inválido " + std::to_string(e.child));
              return false;
            }
            if (c.e.empty() || c.e.back().key != e.key || c.e.back().rec != e.rec)
              Report(what + ": entrada do pai difere da última chave da página " + std::to_string(e.child));
          }
      }
      level = std::move(next);
    }
    // Leaves collected across the whole bottom level must rise strictly by (key, record). Only the
    // first disorder is reported.
    for (size_t i = 1; i < leaves.size(); ++i)
      if (CompareCdx(leaves[i - 1].key, leaves[i - 1].rec, leaves[i].key, leaves[i].rec) >= 0) {
        Report(what + ": chaves fora de ordem (registro " + std::to_string(leaves[i].rec) + ")");
        break;
      }
    // True even after non-fatal findings; false only when the walk could not go on.
    return true;
  }
};

// The first u32 of a tree header, either the file header at 0 or a tag header, is the root page
// offset.
uint32_t RootAt(const TDbfFile& f, uint32_t off) {
  uint8_t b[4];
  f.ReadExact(off, b, 4);
  return GetLE32(b);
}

}  // namespace

// The file size is checked first, then the directory tree, then each tag's tree and keys, then the
// free list. With stopAtFirst the first Report throws TFinding and the lines so far are returned.
std::vector<std::string> TCdxIndex::Check(const TDbfTable& table, bool stopAtFirst) const {
  std::vector<std::string> out;
  TChecker ck{file_, TCdxPager(file_), out, stopAtFirst, {}};
  try {
    if (file_.Size() % kCdxPage) ck.Report("tamanho do arquivo não é múltiplo de 512");
    std::vector<TCdxEntry> dir;
    // Directory keys are tag names of 10 bytes padded with spaces.
    ck.Tree("diretório", RootAt(file_, 0), 10, ' ', dir);
    if (dir.size() != tags_.size())
      ck.Report("diretório de tags com " + std::to_string(dir.size()) + " entradas");
    uint32_t count = table.RecordCount();
    std::string buf;
    for (const auto& t : tags_) {
      std::string what = "tag " + t.Name;
      // A tag header spans two pages (1024 bytes). Both are marked used, so no tree or free-list
      // entry may claim them.
      ck.used.insert(t.HeaderOffset);
      ck.used.insert(t.HeaderOffset + kCdxPage);
      std::vector<TCdxEntry> leaves;
      // When the tree walk fails, the leaves may be partial, so key comparison is skipped for that
      // tag.
      if (!ck.Tree(what, RootAt(file_, t.HeaderOffset), t.KeyLength, t.KeyType == 'C' ? ' ' : '\0', leaves))
        continue;
      if (!t.Key) {
        ck.Report(what + ": " + t.ExprError);
        continue;
      }
      // Keys under a collation other than machine cannot be rebuilt here, so only structure is
      // checked.
      if (!t.Collation.empty()) {
        ck.Report(what + ": ordenação " + t.Collation + " não suportada, chaves não conferidas");
        continue;
      }
      // The keys every record should have, in index order.
      std::vector<TCdxEntry> want;
      // Records are read in chunks of 4096, and count - first + 1 is what remains. Example: count
      // 10000 gives chunks at 1, 4097 and 8193 of 4096, 4096 and 1808 records.
      const uint32_t chunk = 4096;
      for (uint32_t first = 1; first <= count; first += chunk) {
        uint32_t n = table.ReadRaw(first, std::min(chunk, count - first + 1), buf);
        for (uint32_t i = 0; i < n; ++i) {
          std::string_view rec(buf.data() + static_cast<size_t>(i) * table.RecordLength(),
                               table.RecordLength());
          std::string key;
          // KeyOf returns false for records the FOR clause leaves out. The child field stays 0.
          if (KeyOf(t, rec, first + i, key)) want.push_back({key, first + i, 0});
        }
      }
      // Sorted by the tree's own order, so leaves and want compare position by position.
      std::sort(want.begin(), want.end(), [](const TCdxEntry& a, const TCdxEntry& b) {
        return CompareCdx(a.key, a.rec, b.key, b.rec) < 0;
      });
      // In key order equal keys are adjacent, so comparing neighbours finds every repeat.
      if (t.Unique() || t.Candidate()) {
        for (size_t i = 1; i < leaves.size(); ++i)
          if (leaves[i].key == leaves[i - 1].key)
            ck.Report(what + ": chave repetida em tag única (registros " + std::to_string(leaves[i - 1].rec) +
                      " e " + std::to_string(leaves[i].rec) + ")");
        // Only the first of each run of equal keys is kept, which after the sort is the lowest
        // record. Example: A@3, A@7, B@5 become A@3, B@5. Candidate tags keep every record.
        if (t.Unique()) {  // a unique tag holds the first record of each key
          std::vector<TCdxEntry> u;
          for (auto& e : want)
            if (u.empty() || u.back().key != e.key) u.push_back(e);
          want = std::move(u);
        }
      }
      if (leaves.size() != want.size())
        ck.Report(what + ": " + std::to_string(leaves.size()) + " chaves no índice, " +
                  std::to_string(want.size()) + " esperadas");
      // Only the common length is compared; the first differing position is reported, counted from
      // 1.
      for (size_t i = 0; i < std::min(leaves.size(), want.size()); ++i)
        if (leaves[i].key != want[i].key || leaves[i].rec != want[i].rec) {
          ck.Report(what + ": chave do registro " + std::to_string(want[i].rec) +
                    " difere do registro na tabela (posição " + std::to_string(i + 1) + ")");
          break;
        }
    }
    // Free list: aligned pages inside the file, used by no tree, no loop.
    uint8_t h[8];
    // The file header's u32 at offset 4 heads the free list.
    file_.ReadExact(0, h, 8);
    uint32_t fr = GetLE32(h + 4);
    std::set<uint32_t> seen;
    while (fr != 0 && fr != kCdxNone) {
      if (fr % kCdxPage || fr + static_cast<uint64_t>(kCdxPage) > file_.Size()) {
        ck.Report("lista livre: página inválida " + std::to_string(fr));
        break;
      }
      // By now `used` holds every tree page and tag header, so a free page found there is still in
      // use.
      if (ck.used.count(fr)) {
        ck.Report("lista livre: página " + std::to_string(fr) + " está em uso");
        break;
      }
      if (!seen.insert(fr).second) {
        ck.Report("lista livre: ciclo");
        break;
      }
      uint8_t b[4];
      file_.ReadExact(fr, b, 4);
      fr = GetLE32(b);
    }
  } catch (const TFinding&) {
  } catch (const EDbfError& e) {
    // A read error ends the check; its message becomes the last line.
    out.push_back(e.what());
  }
  return out;
}

}  // namespace data
