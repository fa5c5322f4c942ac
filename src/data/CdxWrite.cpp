// Key changes of the table's writes, and the building of a new index file.
// A change is planned on copies of the pages (TCdxPager) so that every refusal happens before
// the first byte is written; the table then journals the originals and applies the copies.
#include <algorithm>
#include <cstring>

#include "CdxIndex.h"
#include "CdxNode.h"
#include "DbfTable.h"
#include "DbfValue.h"

namespace data {

namespace {

// One level of a descent: a decoded copy of the node and, for interior nodes, the index of the
// entry whose child was followed. Grow and Shrink use that index to rewrite the parent's entry
// after the child changes.
struct TPathItem {
  TCdxNode node;
  size_t idx = 0;  // entry followed down (interior nodes)
};

// Edits one tag's tree through the pager: reads go through pg_.Get and writes through pg_.Mut, so
// every change lands only in the pager's copies. pad_ is a space for character keys and a zero
// byte otherwise, and is passed to every decode and encode.
class TTree {
 public:
  TTree(TCdxPager& pg, const TCdxTag& t, const std::string& path)
      : pg_(pg), t_(t), pad_(t.KeyType == 'C' ? ' ' : '\0'), path_(path) {}

  // Descends to the leaf where (key, rec) belongs and inserts it in CompareCdx order. An identical
  // pair already present is refused. Grow then writes the leaf and carries any split or last-key
  // change up the path.
  void Insert(const std::string& key, uint32_t rec) {
    auto path = Descend(key, rec);
    auto& leaf = path.back().node;
    auto pos = std::lower_bound(leaf.e.begin(), leaf.e.end(), 0, [&](const TCdxEntry& e, int) {
      return CompareCdx(e.key, e.rec, key, rec) < 0;
    });
    if (pos != leaf.e.end() && pos->key == key && pos->rec == rec) Broken("entrada repetida");
    size_t at = static_cast<size_t>(pos - leaf.e.begin());
    leaf.e.insert(pos, TCdxEntry{key, rec, 0});
    // atEnd holds when the new entry is last in the rightmost leaf (right link none or 0). Grow
    // then splits off only that entry, so ascending appends leave full pages behind instead of
    // half-full ones.
    bool atEnd = at + 1 == leaf.e.size() && (leaf.right == kCdxNone || leaf.right == 0);
    Grow(path, path.size() - 1, atEnd);
  }

  // The exact (key, rec) pair must be in the leaf Descend reaches; if it is not, the index
  // disagrees with the table and the write is refused. Shrink then frees, merges or rewrites nodes
  // up to the root.
  void Remove(const std::string& key, uint32_t rec) {
    auto path = Descend(key, rec);
    auto& leaf = path.back().node;
    auto it = std::find_if(leaf.e.begin(), leaf.e.end(),
                           [&](const TCdxEntry& e) { return e.key == key && e.rec == rec; });
    if (it == leaf.e.end()) Broken("a chave do registro " + std::to_string(rec) + " não está no índice");
    leaf.e.erase(it);
    Shrink(path, path.size() - 1);
  }

  // True when key is held by a record other than rec.
  bool HasOther(const std::string& key, uint32_t rec) {
    // Descending with rec 0 reaches the leftmost leaf where entries with this key can start.
    // Entries are sorted, so the first greater key ends the search. The loop scans that leaf and
    // at most two more to its right.
    auto path = Descend(key, 0);
    TCdxNode n = path.back().node;
    for (int hops = 0; hops < 3; ++hops) {
      for (const auto& e : n.e) {
        int c = std::memcmp(e.key.data(), key.data(), key.size());
        if (c > 0) return false;
        if (c == 0 && e.rec != rec) return true;
      }
      if (n.right == kCdxNone || n.right == 0) return false;
      Decode(n.right, n);
    }
    return false;
  }

 private:
  // Raised during planning, before anything is written, with the index path and tag name in the
  // message.
  [[noreturn]] void Broken(const std::string& why) const {
    throw EDbfError("Índice " + path_ + ", tag " + t_.Name + ": " + why + "; gravação recusada");
  }
  void Decode(uint32_t off, TCdxNode& n) {
    std::string err;
    if (!DecodeCdxNode(pg_.Get(off), off, t_.KeyLength, pad_, n, &err)) Broken(err);
  }
  // The root offset is the first four bytes, little-endian, of the tag header page. SetRoot marks
  // that header page dirty.
  uint32_t Root() { return GetLE32(pg_.Get(t_.HeaderOffset).data()); }
  void SetRoot(uint32_t off) { PutLE32(pg_.Mut(t_.HeaderOffset).data(), off); }
  // SetLeft and SetRight patch the link words at bytes 4 and 8 of a neighbour page in place. They
  // are used for siblings that are not on the descent path and so are never decoded.
  void SetLeft(uint32_t off, uint32_t v) { PutLE32(pg_.Mut(off).data() + 4, v); }
  void SetRight(uint32_t off, uint32_t v) { PutLE32(pg_.Mut(off).data() + 8, v); }
  // A trial encode whose output is discarded; true when the node fits one page.
  bool Fits(const TCdxNode& n) {
    std::string tmp;
    return EncodeCdxNode(n, t_.KeyLength, pad_, tmp);
  }
  void Write(const TCdxNode& n) {
    std::string page;
    if (!EncodeCdxNode(n, t_.KeyLength, pad_, page)) Broken("nó não cabe na página");
    pg_.Mut(n.off) = std::move(page);
  }
  // Builds the parent entry for a node: its greatest (key, rec) with the node's own offset as
  // child. n.e must not be empty.
  static TCdxEntry Last(const TCdxNode& n) { return TCdxEntry{n.e.back().key, n.e.back().rec, n.off}; }

  // At each interior node this takes the first entry not less than (key, rec), or the last entry
  // when all are less, so keys past the greatest go to the rightmost child. The 32-level limit
  // stops cyclic or corrupt pages from looping forever. It returns the path from the root to the
  // leaf.
  std::vector<TPathItem> Descend(const std::string& key, uint32_t rec) {
    std::vector<TPathItem> path;
    uint32_t off = Root();
    for (int depth = 0;; ++depth) {
      if (depth > 32) Broken("árvore profunda demais");
      TPathItem it;
      Decode(off, it.node);
      if (it.node.Leaf() || it.node.e.empty()) {
        if (!it.node.Leaf()) {  // an empty interior root becomes an empty leaf root
          // attr 3 sets both the root and leaf bits, so Insert can put the first entry directly
          // into the root.
          it.node.attr = 3;
        }
        path.push_back(std::move(it));
        return path;
      }
      size_t i = 0;
      while (i + 1 < it.node.e.size() && CompareCdx(it.node.e[i].key, it.node.e[i].rec, key, rec) < 0) ++i;
      it.idx = i;
      off = it.node.e[i].child;
      path.push_back(std::move(it));
    }
  }

  // If the node fits, it is written, and the parents' entries are refreshed upward. This stops at
  // the first parent whose entry already equals the child's last pair, because every ancestor
  // above it is then unchanged. Otherwise the node is split.
  void Grow(std::vector<TPathItem>& path, size_t i, bool atEnd) {
    TCdxNode& n = path[i].node;
    if (Fits(n)) {
      Write(n);
      for (size_t k = i; k > 0; --k) {  // the parents' last-key entries
        TCdxNode& parent = path[k - 1].node;
        TCdxEntry last = Last(path[k].node);
        TCdxEntry& pe = parent.e[path[k - 1].idx];
        if (pe.key == last.key && pe.rec == last.rec) break;
        pe = last;
        Write(parent);
      }
      return;
    }
    TCdxNode r;
    r.off = pg_.Alloc();
    // Clears the root bit and keeps the leaf bit; both halves share the result.
    n.attr &= 2;
    r.attr = n.attr;
    // The cut is in the middle, or before the last entry when appending at the end. The two loops
    // then shift entries across until each half encodes into one page, leaving at least one entry
    // on each side.
    size_t cut = atEnd ? n.e.size() - 1 : n.e.size() / 2;
    r.e.assign(n.e.begin() + static_cast<long>(cut), n.e.end());
    n.e.resize(cut);
    while (!Fits(n) && n.e.size() > 1) {
      r.e.insert(r.e.begin(), n.e.back());
      n.e.pop_back();
    }
    while (!Fits(r) && r.e.size() > 1) {
      n.e.push_back(r.e.front());
      r.e.erase(r.e.begin());
    }
    // r goes between n and n's old right neighbour, and that neighbour's left link is patched in
    // place.
    r.left = n.off;
    r.right = n.right;
    if (n.right != kCdxNone && n.right != 0) SetLeft(n.right, r.off);
    n.right = r.off;
    Write(n);
    Write(r);
    // Splitting the root creates an interior-only root (attr 1) with one entry per half and points
    // the tag header at it.
    if (i == 0) {
      TCdxNode root;
      root.off = pg_.Alloc();
      root.attr = 1;
      root.e = {Last(n), Last(r)};
      Write(root);
      SetRoot(root.off);
      return;
    }
    TCdxNode& parent = path[i - 1].node;
    size_t pi = path[i - 1].idx;
    // n's parent entry takes n's new last key, and r's entry is inserted right after it. The
    // parent may overflow, so Grow recurses. parentEnd holds only when r's entry is the last one
    // in the rightmost parent.
    parent.e[pi] = Last(n);
    parent.e.insert(parent.e.begin() + static_cast<long>(pi) + 1, Last(r));
    bool parentEnd = atEnd && pi + 2 == parent.e.size() && (parent.right == kCdxNone || parent.right == 0);
    Grow(path, i - 1, parentEnd);
  }

  // At the root, an emptied root becomes an empty leaf root. An interior root left with one child
  // is freed, and the child becomes root by setting bit 0 of its little-endian attribute word.
  void Shrink(std::vector<TPathItem>& path, size_t i) {
    TCdxNode& n = path[i].node;
    if (i == 0) {
      if (n.e.empty()) n.attr = 3;
      Write(n);
      if (!n.Leaf() && n.e.size() == 1) {  // collapse a root with one child
        uint32_t child = n.e[0].child;
        std::string& cp = pg_.Mut(child);
        PutLE16(cp.data(), static_cast<uint16_t>(GetLE16(cp.data()) | 1));
        SetRoot(child);
        pg_.Free(n.off);
      }
      return;
    }
    TCdxNode& parent = path[i - 1].node;
    size_t pi = path[i - 1].idx;
    // An emptied non-root node is unlinked from both siblings, freed, and its parent entry is
    // erased. idx moves to the previous entry, or stays 0, so the parent's Shrink never indexes
    // past its entries.
    if (n.e.empty()) {
      if (n.left != kCdxNone && n.left != 0) SetRight(n.left, n.right);
      if (n.right != kCdxNone && n.right != 0) SetLeft(n.right, n.left);
      pg_.Free(n.off);
      parent.e.erase(parent.e.begin() + static_cast<long>(pi));
      path[i - 1].idx = pi > 0 ? pi - 1 : 0;
      Shrink(path, i - 1);
      return;
    }
    // If the merged node does not fit, n is written unchanged. In both cases the parent entry is
    // refreshed to n's last pair, and the recursion rewrites every ancestor up to the root.
    if (pi + 1 < parent.e.size()) {  // merge the right sibling in when both fit in one page
      TCdxNode sib;
      Decode(parent.e[pi + 1].child, sib);
      TCdxNode m = n;
      m.e.insert(m.e.end(), sib.e.begin(), sib.e.end());
      if (Fits(m)) {
        m.right = sib.right;
        if (sib.right != kCdxNone && sib.right != 0) SetLeft(sib.right, m.off);
        pg_.Free(sib.off);
        n = std::move(m);
        parent.e.erase(parent.e.begin() + static_cast<long>(pi) + 1);
      }
    }
    Write(n);
    parent.e[pi] = Last(n);
    Shrink(path, i - 1);
  }

  TCdxPager& pg_;
  const TCdxTag& t_;
  char pad_;
  const std::string& path_;
};

}  // namespace

std::unique_ptr<TCdxIndex::TChange> TCdxIndex::Plan(const std::string* oldRec, const std::string& newRec,
                                                    uint32_t recno) const {
  // Single-record form: wraps one old/new image pair in a one-element batch.
  return Plan(std::vector<TRecordImages>{{oldRec, &newRec, recno}});
}

// All tags and records are planned on one pager, so later tags and records see the pages earlier
// ones rewrote. A tag that cannot be kept up fails the whole change before any edit is made.
std::unique_ptr<TCdxIndex::TChange> TCdxIndex::Plan(const std::vector<TRecordImages>& records) const {
  auto c = std::make_unique<TChange>(file_);
  bool any = false;
  for (const auto& t : tags_) {
    if (!t.Writable()) {
      std::string why = !t.Key || (!t.ForExpr.empty() && !t.For)
                            ? t.ExprError
                            : "ordenação " + t.Collation + " não suportada";
      throw EDbfError("Não é possível manter o índice " + file_.Path() + " (tag " + t.Name + ": " + why +
                      "); gravação recusada");
    }
    TTree tree(c->pg, t, file_.Path());
    for (const auto& r : records) {
      std::string oldKey, newKey;
      bool oldHas = r.OldRec && KeyOf(t, *r.OldRec, r.RecNo, oldKey);
      bool newHas = KeyOf(t, *r.NewRec, r.RecNo, newKey);
      // A record whose key presence and value did not change is skipped. For example, old "AB" and
      // new "AB" is skipped, while no old key and new "AB" only inserts.
      if (oldHas == newHas && (!oldHas || oldKey == newKey)) continue;
      // The uniqueness check runs before the record's own old key is removed; HasOther ignores
      // entries with this record number.
      if (newHas && (t.Unique() || t.Candidate()) && tree.HasOther(newKey, r.RecNo))
        throw EDbfError("Chave duplicada na tag " + t.Name + " (única) de " + file_.Path() +
                        "; gravação recusada");
      if (oldHas) tree.Remove(oldKey, r.RecNo);
      if (newHas) tree.Insert(newKey, r.RecNo);
      any = true;
    }
  }
  // nullptr means no tag changed, so the caller has nothing to write.
  if (!any) return nullptr;
  // Page 0 gets the pager's free-list head at byte 4 (little-endian) and a big-endian counter at
  // byte 8, incremented by one.
  std::string& h = c->pg.Mut(0);
  PutLE32(h.data() + 4, c->pg.FreeHead());
  uint32_t ver = GetBE32(h.data() + 8) + 1;
  PutBE32(h.data() + 8, ver);
  return c;
}

// Returns the pager's current contents of each dirty page keyed by offset, including page 0. These
// are the same bytes Apply writes.
std::vector<std::pair<uint32_t, std::string>> TCdxIndex::Images(const TChange& c) const {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (uint32_t off : c.pg.Dirty()) out.emplace_back(off, c.pg.Cached(off));
  return out;
}

uint64_t TCdxIndex::SizeBefore(const TChange& c) const {
  // The size the pager recorded when it was made.
  return c.pg.SizeBefore();
}

// Tree pages go first, then page 0 last. The free-list head and counter change only after every
// tree page is written.
void TCdxIndex::Apply(TChange& c) {
  for (uint32_t off : c.pg.Dirty()) {
    if (off == 0) continue;
    file_.WriteAt(off, c.pg.Cached(off).data(), kCdxPage);
  }
  file_.WriteAt(0, c.pg.Cached(0).data(), kCdxPage);  // free list head and change counter last
}

// ---- building a new file

namespace {

// Builds a 1024-byte header: the root offset at 0, the key length at 12 and the options at 14. The
// key expression starts at 512 and the FOR expression follows one byte later. The string starts
// zero-filled, so the expressions end with zero bytes.
std::string TagHeader(uint32_t root, uint16_t keylen, uint8_t options, bool desc, const std::string& key,
                      const std::string& forExpr) {
  std::string h(1024, '\0');
  PutLE32(h.data(), root);
  PutLE16(h.data() + 12, keylen);
  h[14] = static_cast<char>(options);
  h[15] = 1;
  PutLE16(h.data() + 502, desc ? 1 : 0);
  PutLE16(h.data() + 504, static_cast<uint16_t>(key.size() + 1));
  PutLE16(h.data() + 506, static_cast<uint16_t>(forExpr.size() + 1));
  PutLE16(h.data() + 508, 0);
  PutLE16(h.data() + 510, static_cast<uint16_t>(key.size() + 1));
  std::memcpy(h.data() + 512, key.data(), key.size());
  std::memcpy(h.data() + 512 + key.size() + 1, forExpr.data(), forExpr.size());
  return h;
}

// Packs sorted entries into full leaves and interior levels; pages get offsets from `next`.
uint32_t BuildTree(std::vector<TCdxEntry> entries, uint16_t keylen, char pad, uint32_t& next,
                   std::string& out) {
  // entries must already be sorted by CompareCdx. Leaves are filled greedily: each entry is
  // trial-encoded, and on overflow it starts a new leaf. With no entries, the result is a single
  // empty leaf root.
  std::vector<TCdxNode> level;
  TCdxNode cur;
  cur.attr = 2;
  std::string tmp;
  for (auto& e : entries) {
    cur.e.push_back(e);
    if (!EncodeCdxNode(cur, keylen, pad, tmp)) {
      cur.e.pop_back();
      level.push_back(std::move(cur));
      cur = TCdxNode();
      cur.attr = 2;
      cur.e.push_back(e);
    }
  }
  level.push_back(std::move(cur));
  for (;;) {
    // Each level gets consecutive offsets from next, and its pages are appended to out in the same
    // order. Byte positions in out therefore follow the offsets.
    for (size_t i = 0; i < level.size(); ++i) {
      level[i].off = next;
      next += kCdxPage;
    }
    for (size_t i = 0; i < level.size(); ++i) {
      level[i].left = i ? level[i - 1].off : kCdxNone;
      level[i].right = i + 1 < level.size() ? level[i + 1].off : kCdxNone;
    }
    if (level.size() == 1) level[0].attr |= 1;
    for (const auto& n : level) {
      EncodeCdxNode(n, keylen, pad, tmp);
      out += tmp;
    }
    if (level.size() == 1) return level[0].off;
    // Interior nodes get cap children each; for example, keylen 10 gives (512-12)/18 = 27. Each
    // parent entry is its child's last pair and offset. Levels repeat until one node, which gets
    // the root bit.
    size_t cap = (kCdxPage - 12) / (keylen + 8u);
    std::vector<TCdxNode> up;
    for (size_t i = 0; i < level.size(); i += cap) {
      TCdxNode p;
      p.attr = 0;
      for (size_t j = i; j < std::min(level.size(), i + cap); ++j)
        p.e.push_back(TCdxEntry{level[j].e.back().key, level[j].e.back().rec, level[j].off});
      up.push_back(std::move(p));
    }
    level = std::move(up);
  }
}

}  // namespace

// The first loop builds every tag and evaluates its key on the blank record to learn the key type
// and length. Any bad spec throws before the file is opened.
void TCdxIndex::Create(const std::string& path, const TDbfTable& table,
                       const std::vector<TCdxTagSpec>& specs) {
  // Evaluate every tag first, so a bad expression fails before the file is touched.
  TCdxIndex probe;
  probe.table_ = &table;
  std::vector<TCdxTag> tags;
  for (const auto& s : specs) {
    TCdxTag t;
    t.Name = s.Name;
    for (auto& ch : t.Name)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    if (t.Name.empty() || t.Name.size() > 10) throw EDbfError("Nome de tag inválido: " + s.Name);
    t.KeyExpr = s.KeyExpr;
    t.ForExpr = s.ForExpr;
    t.Key = std::make_shared<TXBaseExpr>(s.KeyExpr, table);
    if (!s.ForExpr.empty()) t.For = std::make_shared<TXBaseExpr>(s.ForExpr, table);
    if (s.KeyExpr.size() + s.ForExpr.size() + 2 > 512)
      throw EDbfError("Expressões longas demais na tag " + t.Name);
    TXValue v = t.Key->Evaluate(table.Blank().Bytes(), 1);
    switch (v.Type) {
      case 'C':
        t.KeyType = 'C';
        t.KeyLength = static_cast<uint16_t>(v.Str.size());
        break;
      case 'N':
        t.KeyType = v.FieldType == 'I' ? 'I' : v.FieldType == 'Y' ? 'Y' : 'N';
        t.KeyLength = t.KeyType == 'I' ? 4 : 8;
        break;
      case 'D':
        t.KeyType = 'D';
        t.KeyLength = 8;
        break;
      case 'T':
        t.KeyType = 'T';
        t.KeyLength = 8;
        break;
      case 'L':
        t.KeyType = 'L';
        t.KeyLength = 1;
        break;
      default:
        throw EDbfError("Tipo de chave não suportado na tag " + t.Name);
    }
    if (t.KeyLength == 0 || t.KeyLength > 240) throw EDbfError("Tamanho de chave inválido na tag " + t.Name);
    t.Options = static_cast<uint8_t>(0x60 | (s.ForExpr.empty() ? 0 : 0x08) | (s.Unique ? 0x01 : 0) |
                                     (s.Candidate ? 0x04 : 0));
    t.Descending = s.Descending;
    tags.push_back(std::move(t));
  }
  // Layout: a 1024-byte file header, the directory leaf at 1024, then each tag's 1024-byte header
  // followed by its tree pages. next is the offset of the next byte appended to body.
  std::string body;  // pages after the directory leaf
  uint32_t next = 1024 + kCdxPage;
  std::vector<TCdxEntry> dir;
  uint32_t count = table.RecordCount();
  std::string buf;
  for (auto& t : tags) {
    std::vector<TCdxEntry> entries;
    // Records are read in batches of 4096. For example, 10000 records are read from 1, 4097 and
    // 8193 as 4096, 4096 and 1808.
    for (uint32_t first = 1; first <= count; first += 4096) {
      uint32_t n = table.ReadRaw(first, std::min<uint32_t>(4096, count - first + 1), buf);
      for (uint32_t i = 0; i < n; ++i) {
        std::string_view rec(buf.data() + static_cast<size_t>(i) * table.RecordLength(),
                             table.RecordLength());
        std::string key;
        if (probe.KeyOf(t, rec, first + i, key)) entries.push_back({key, first + i, 0});
      }
    }
    std::sort(entries.begin(), entries.end(), [](const TCdxEntry& a, const TCdxEntry& b) {
      return CompareCdx(a.key, a.rec, b.key, b.rec) < 0;
    });
    // A candidate tag rejects any repeated key. A unique tag keeps the first entry for each key,
    // which is the lowest record number because the entries are sorted by (key, rec).
    if (t.Unique() || t.Candidate()) {
      for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].key == entries[i - 1].key) {
          if (t.Candidate()) throw EDbfError("Chave duplicada na tag " + t.Name);
        }
      if (t.Unique())
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const TCdxEntry& a, const TCdxEntry& b) { return a.key == b.key; }),
                      entries.end());
    }
    // The header's 1024 bytes are reserved before BuildTree, so the tree's offsets start after it.
    uint32_t headerOff = next;
    next += 1024;
    std::string tree;
    uint32_t root = BuildTree(std::move(entries), t.KeyLength, t.KeyType == 'C' ? ' ' : '\0', next, tree);
    body += TagHeader(root, t.KeyLength, t.Options, t.Descending, t.KeyExpr, t.ForExpr);
    body += tree;
    std::string name = t.Name;
    name.resize(10, ' ');
    // A directory entry uses the name padded to 10 with spaces as its key, and the tag header
    // offset as its record number.
    dir.push_back({name, headerOff, 0});
  }
  // The directory is sorted by padded name and must fit in a single leaf.
  std::sort(dir.begin(), dir.end(), [](const TCdxEntry& a, const TCdxEntry& b) { return a.key < b.key; });
  TCdxNode dn;
  dn.off = 1024;
  dn.attr = 3;
  dn.e = dir;
  std::string dirPage;
  if (!EncodeCdxNode(dn, 10, ' ', dirPage)) throw EDbfError("Tags demais para um índice");
  // The file header reuses the tag-header layout with root 1024 and key length 10, then the word
  // at 504 is set to 1.
  std::string header = TagHeader(1024, 10, 0xE0, false, "", "");
  PutLE16(header.data() + 504, 1);
  std::string all = header + dirPage + body;
  TDbfFile f;
  // The file is opened only after every page is encoded, then truncated and written in one call.
  f.Open(path, true, true);
  f.Truncate(0);
  f.WriteAt(0, all.data(), all.size());
  f.Flush();
}

}  // namespace data
