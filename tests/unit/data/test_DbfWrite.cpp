// Writing copies of the fixtures: updates, appends and deletion marks keep the table and every
// tag consistent, as our checker, Perl XBase index_dump and python3-dbfread see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "CdxIndex.h"
#include "DbfFile.h"
#include "DbfQuery.h"
#include "DbfTable.h"
#include "DbfTestUtil.h"

using namespace data;
using namespace dbftest;

namespace {

TDbfOptions Fast() {
  TDbfOptions o;
  o.Durable = false;  // no fsync in unit tests; the crash test covers durability ordering
  return o;
}

// Every tag: our walk equals index_dump's list (key count, order and record numbers).
void ExpectIndexDumpAgrees(const TDbfTable& t) {
  for (const auto& tag : t.Index()->Tags()) {
    std::vector<uint32_t> ours;
    t.Index()->Walk(tag, [&](std::string_view, uint32_t r) {
      ours.push_back(r);
      return true;
    });
    int st = 0;
    auto dump = Lines(Shell("index_dump -type=" + std::string(tag.KeyType == 'C' ? "char" : "num") +
                                " -tag=" + Citar(tag.Name) + " " + Citar(t.Index()->Path()) + " 2>/dev/null",
                            &st));
    EXPECT_EQ(st, 0);
    std::vector<uint32_t> theirs;
    for (const auto& l : dump)
      theirs.push_back(static_cast<uint32_t>(std::stoul(l.substr(l.rfind(' ') + 1))));
    EXPECT_EQ(ours, theirs) << tag.Name;
  }
}

int DbfreadCount(const std::string& path, const std::string& enc) {
  auto out = Shell("/usr/bin/python3 -c " +
                   Citar("import dbfread,sys; t=dbfread.DBF(sys.argv[1], encoding=sys.argv[2], load=True); "
                         "print(len(t.records))") +
                   " " + Citar(path) + " " + enc);
  return std::atoi(out.c_str());
}

}  // namespace

TEST(DbfWrite, UpdatesAppendsAndDeletesKeepEveryTagConsistent) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
  int first = t->FieldIndex("FIRST"), last = t->FieldIndex("LAST"), age = t->FieldIndex("AGE");
  int hired = t->FieldIndex("HIREDATE"), married = t->FieldIndex("MARRIED");
  uint32_t before = t->RecordCount();
  uint32_t counter = t->Index()->ChangeCounter();
  // Key changes in the middle of the trees.
  t->Update(5, [&](TDbfRecord& r) {
    r.SetString(last, "Aardvark");
    r.SetInteger(age, 19);
  });
  t->Update(7, [&](TDbfRecord& r) {
    r.SetString(hired, "31/12/2001");
    r.SetLogical(married, false);
  });
  t->Delete(9);
  // Enough appends to grow the 40-byte FIRST NAME tag to three levels.
  for (int i = 0; i < 400; ++i) {
    t->Append([&](TDbfRecord& r) {
      r.SetString(first, "N" + std::to_string((i * 7919) % 1000));
      r.SetString(last, "Row" + std::to_string(i));
      r.SetInteger(age, i % 90);
      r.SetString(hired, "2020-01-" + std::to_string(1 + i % 28));
    });
  }
  EXPECT_EQ(t->RecordCount(), before + 400);
  EXPECT_GT(t->Index()->ChangeCounter(), counter);
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*t);

  // Depth of FIRST NAME: follow the leftmost path.
  auto reopened = TDbfTable::Open(dir / "test1.dbf", Fast());
  EXPECT_EQ(reopened->Read(5).AsString(last), "Aardvark");
  EXPECT_TRUE(reopened->Read(9).Deleted());
  EXPECT_EQ(reopened->Read(before + 400).AsString(last), "Row399");
  EXPECT_EQ(DbfreadCount(dir / "test1.dbf", "cp850"),
            static_cast<int>(before + 400 - 2));  // 9 and 100 deleted

  // Key removals that empty leaves and merge pages.
  for (uint32_t r = before + 1; r <= before + 400; r += 2)
    reopened->Update(r, [&](TDbfRecord& rec) { rec.SetString(first, "ZZZ"); });
  EXPECT_EQ(reopened->Index()->Check(*reopened, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*reopened);
}

TEST(DbfWrite, TreeGrowsToThreeLevels) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
  int first = t->FieldIndex("FIRST"), last = t->FieldIndex("LAST");
  const TCdxTag& tag = t->Index()->Tags()[t->Index()->TagIndex("FIRST NAME")];
  for (int i = 0; i < 700; ++i)
    t->Append([&](TDbfRecord& r) {
      r.SetString(first, "K" + std::to_string((i * 7919) % 100000));
      r.SetString(last, "Name" + std::to_string(i * 31 % 977));
    });
  // Three levels: the root's first child is an interior node.
  std::string page(512, '\0');
  TDbfFile f;
  f.Open(t->Index()->Path(), false);
  f.ReadExact(tag.HeaderOffset, page.data(), 4);
  uint32_t root = static_cast<uint8_t>(page[0]) | (static_cast<uint8_t>(page[1]) << 8) |
                  (static_cast<uint8_t>(page[2]) << 16) |
                  (static_cast<uint32_t>(static_cast<uint8_t>(page[3])) << 24);
  f.ReadExact(root, page.data(), 512);
  ASSERT_EQ(page[0] & 2, 0);  // root is interior
  size_t keylen = tag.KeyLength;
  const unsigned char* child = reinterpret_cast<const unsigned char*>(page.data()) + 12 + keylen + 4;
  uint32_t c = (child[0] << 24) | (child[1] << 16) | (child[2] << 8) | child[3];
  f.ReadExact(c, page.data(), 512);
  EXPECT_EQ(page[0] & 2, 0) << "second level is interior";
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*t);
}

TEST(DbfWrite, ForClausesFollowDeletionMarks) {
  PastaTemporaria dir;
  CopyFixture("harbour_forfilter", dir);
  auto t = TDbfTable::Open(dir / "test.dbf", Fast());
  t->Delete(3);
  t->Delete(10);
  t->Update(10, [](TDbfRecord& r) { r.SetDeleted(false); });
  auto* ix = t->Index();
  std::vector<uint32_t> del;
  ix->Walk(ix->Tags()[ix->TagIndex("DEL")], [&](std::string_view, uint32_t r) {
    del.push_back(r);
    return true;
  });
  EXPECT_EQ(del, std::vector<uint32_t>{3});
  EXPECT_EQ(ix->Check(*t, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*t);
}

TEST(DbfWrite, RefusesBeforeWritingWhatItCannotKeepConsistent) {
  PastaTemporaria dir;
  CopyFixture("vfp_employees", dir);
  std::string dbf = LerArquivo(dir / "employees.dbf"), cdx = LerArquivo(dir / "employees.cdx");
  auto t = TDbfTable::Open(dir / "employees.dbf", Fast());
  int id = t->FieldIndex("EMPLOYEEID");
  // Candidate tag PRIMARYKEY: a second row with id 1.
  EXPECT_THROW(t->Append([&](TDbfRecord& r) { r.SetInteger(id, 1); }), EDbfError);
  EXPECT_THROW(t->Update(2, [&](TDbfRecord& r) { r.SetInteger(id, 1); }), EDbfError);
  // A value that does not fit, and a field type that is not written.
  EXPECT_THROW(t->Update(2, [&](TDbfRecord& r) { r.SetInteger(id, 1ll << 40); }), EDbfError);
  EXPECT_THROW(t->Update(2, [&](TDbfRecord& r) { r.SetString(t->FieldIndex("NOTES"), "x"); }), EDbfError);
  EXPECT_EQ(LerArquivo(dir / "employees.dbf"), dbf);
  EXPECT_EQ(LerArquivo(dir / "employees.cdx"), cdx);
  EXPECT_FALSE(std::filesystem::exists(dir / "employees.dbf-journal"));

  // A tag whose expression the engine cannot evaluate: reads work, writes are refused.
  PastaTemporaria dir2;
  CopyFixture("minigui_tipos", dir2);
  std::string idx = LerArquivo(dir2 / "tipos.cdx");
  size_t at = idx.find("UPPER (DESC )");
  ASSERT_NE(at, std::string::npos);
  idx.replace(at, 5, "XPPER");
  { std::ofstream(dir2 / "tipos.cdx", std::ios::binary) << idx; }
  std::string before = LerArquivo(dir2 / "tipos.dbf");
  auto t2 = TDbfTable::Open(dir2 / "tipos.dbf", Fast());
  EXPECT_EQ(t2->Read(1).AsString(t2->FieldIndex("COD_TIPO")).empty(), false);
  try {
    t2->Update(1, [&](TDbfRecord& r) { r.SetString(t2->FieldIndex("DESC"), "Novo"); });
    FAIL() << "write was accepted";
  } catch (const EDbfError& e) {
    EXPECT_NE(std::string(e.what()).find("gravação recusada"), std::string::npos) << e.what();
  }
  EXPECT_EQ(LerArquivo(dir2 / "tipos.dbf"), before);

  // A tag with a collation other than MACHINE: refused too.
  PastaTemporaria dir3;
  CopyFixture("minigui_tipos", dir3);
  std::string idx3 = LerArquivo(dir3 / "tipos.cdx");
  {
    auto probe = TDbfTable::Open(dir3 / "tipos.dbf", Fast());
    uint32_t hdr = probe->Index()->Tags()[0].HeaderOffset;
    idx3.replace(hdr + 494, 7, "GENERAL");
  }
  { std::ofstream(dir3 / "tipos.cdx", std::ios::binary) << idx3; }
  std::string before3 = LerArquivo(dir3 / "tipos.dbf");
  auto t3 = TDbfTable::Open(dir3 / "tipos.dbf", Fast());
  EXPECT_EQ(t3->Index()->Tags()[0].Collation, "GENERAL");
  EXPECT_THROW(t3->Append([&](TDbfRecord& r) { r.SetInteger(t3->FieldIndex("COD_TIPO"), 9); }), EDbfError);
  EXPECT_EQ(LerArquivo(dir3 / "tipos.dbf"), before3);
  EXPECT_EQ(LerArquivo(dir3 / "tipos.cdx"), idx3);
}

TEST(DbfWrite, Cp850AccentsInAnIndexedFieldRoundTrip) {
  PastaTemporaria dir;
  // The table comes from python3-dbf (cp850, mark 0x02); the index from our engine.
  int st = 0;
  Shell("/usr/bin/python3 -c " +
            Citar("import dbf,sys\n"
                  "t=dbf.Table(sys.argv[1], 'NOME C(20); COD N(5,0)', dbf_type='db3', codepage='cp850')\n"
                  "t.open(dbf.READ_WRITE)\n"
                  "for i,n in enumerate(['João','Ângela','Conceição','ação']): t.append((n,i+1))\n"
                  "t.close()\n") +
            " " + Citar(dir / "pessoas.dbf"),
        &st);
  ASSERT_EQ(st, 0);
  {
    auto t = TDbfTable::Open(dir / "pessoas.dbf", Fast());
    ASSERT_EQ(t->CodePageMark(), 0x02);
    TCdxIndex::Create(dir / "pessoas.cdx", *t, {{"NOME", "UPPER(NOME)", "", false, false, false}});
  }
  auto t = TDbfTable::Open(dir / "pessoas.dbf", Fast());
  ASSERT_NE(t->Index(), nullptr);
  t->Append([&](TDbfRecord& r) {
    r.SetString(t->FieldIndex("NOME"), "Érico Ávila");
    r.SetInteger(t->FieldIndex("COD"), 5);
  });
  EXPECT_EQ(t->Read(2).AsString(0), "Ângela");
  EXPECT_EQ(t->Read(5).AsString(0), "Érico Ávila");
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*t);
  auto rows = Shell(
      "/usr/bin/python3 -c " +
      Citar("import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1], encoding='cp850'): print(r['NOME'])") +
      " " + Citar(dir / "pessoas.dbf"));
  EXPECT_EQ(rows, "João\nÂngela\nConceição\nação\nÉrico Ávila\n");
  // The key holds the upper-cased cp850 bytes: "AÇÃO" = 41 80 C7 4F.
  bool found = false;
  t->Index()->Walk(t->Index()->Tags()[0], [&](std::string_view k, uint32_t r) {
    if (r == 4) found = k.substr(0, 4) == std::string_view("\x41\x80\xC7\x4F", 4);
    return true;
  });
  EXPECT_TRUE(found);
}

TEST(DbfWrite, AnIndexRebuiltByAnotherProgramIsReloadedBeforeTheNextWrite) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
  int last = t->FieldIndex("LAST");
  {
    auto other = TDbfTable::Open(dir / "test1.dbf", Fast());
    TCdxIndex::Create(dir / "test1.cdx", *other,
                      {{"ZIPSTATE", "STATE + ZIP", "", false, false, false},
                       {"LASTUP", "UPPER(LAST)", "!DELETED()", false, false, false}});
  }
  t->Update(3, [&](TDbfRecord& r) { r.SetString(last, "Mudado"); });
  t->Append([&](TDbfRecord& r) { r.SetString(last, "Novo"); });
  ASSERT_EQ(t->Index()->Tags().size(), 2u);
  EXPECT_EQ(t->Index()->Tags()[1].Name, "LASTUP");
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*t);
}

TEST(DbfWrite, AFailedWriteIsRolledBackAndAStaleJournalIsIgnored) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  std::string dbf = LerArquivo(dir / "test1.dbf"), cdx = LerArquivo(dir / "test1.cdx");
  auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
  // Fail at the first write after the journal's (the table's record), then inside the index.
  std::vector<std::string> log;
  TDbfOptions opt = Fast();
  opt.Log = [&](const std::string& m) { log.push_back(m); };
  std::string journal;
  for (int failAt : {2, 5}) {
    SCOPED_TRACE("failing at write " + std::to_string(failAt));
    {
      auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
      int last = t->FieldIndex("LAST");
      int n = 0;
      TDbfFile::FaultHook() = [&](const char*) {
        if (++n == failAt) throw EDbfError("falha simulada");
      };
      if (failAt == 2)
        EXPECT_THROW(t->Append([&](TDbfRecord& r) { r.SetString(last, "X"); }), EDbfError);
      else
        EXPECT_THROW(t->Update(1, [&](TDbfRecord& r) { r.SetString(last, "Y"); }), EDbfError);
      TDbfFile::FaultHook() = nullptr;
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "test1.dbf-journal"));
    journal = LerArquivo(dir / "test1.dbf-journal");
    log.clear();
    auto again = TDbfTable::Open(dir / "test1.dbf", opt);
    EXPECT_EQ(LerArquivo(dir / "test1.dbf"), dbf);
    EXPECT_EQ(LerArquivo(dir / "test1.cdx"), cdx);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("desfeita"), std::string::npos) << log[0];
  }

  // A journal left beside a table that was replaced since does not touch the new files.
  { std::ofstream(dir / "test1.dbf-journal", std::ios::binary) << journal; }
  std::filesystem::remove(dir / "test1.dbf");
  std::filesystem::copy_file(FixtureDir() + "/minigui_test1/test1.dbf", dir / "test1.dbf");
  log.clear();
  auto replaced = TDbfTable::Open(dir / "test1.dbf", opt);
  EXPECT_EQ(LerArquivo(dir / "test1.dbf"), dbf);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("descartado"), std::string::npos) << log[0];
  EXPECT_FALSE(std::filesystem::exists(dir / "test1.dbf-journal"));
}

// One journal serves every write of a table handle and is gone once the handle closes.
TEST(DbfWrite, TheJournalIsReusedAndRemovedAtClose) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  std::vector<std::string> ops;
  {
    auto t = TDbfTable::Open(dir / "test1.dbf");  // durable
    int last = t->FieldIndex("LAST");
    t->Append([&](TDbfRecord& r) { r.SetString(last, "Primeiro"); });
    TDbfFile::FaultHook() = [&](const char* what) { ops.push_back(what); };
    t->Append([&](TDbfRecord& r) { r.SetString(last, "Segundo"); });
    TDbfFile::FaultHook() = nullptr;
    EXPECT_TRUE(std::filesystem::exists(dir / "test1.dbf-journal"));
  }
  // journal, record, header, index pages, flushes of journal, table and index, idle mark
  EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("unlink")), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("flush")), 3);
  EXPECT_FALSE(std::filesystem::exists(dir / "test1.dbf-journal"));
  auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
  EXPECT_EQ(t->Read(t->RecordCount()).AsString(t->FieldIndex("LAST")), "Segundo");
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
}

// An interrupted write is rolled back only while the files hold nothing but its own bytes: a row
// another program appended after the crash survives, and the journal is kept aside for check.
TEST(DbfWrite, RecoveryKeepsWhatAnotherProgramWroteAfterTheCrash) {
  struct TCase {
    const char* name;
    int failAt;  // the write step that fails: 2 the record, 3 the header, 4 the first index page
  };
  for (TCase c :
       {TCase{"before the record", 2}, TCase{"before the header", 3}, TCase{"inside the index", 4}}) {
    SCOPED_TRACE(c.name);
    PastaTemporaria dir;
    CopyFixture("minigui_test1", dir);
    uint32_t before;
    {
      auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
      before = t->RecordCount();
      int n = 0;
      TDbfFile::FaultHook() = [&](const char*) {
        if (++n == c.failAt) throw EDbfError("falha simulada");
      };
      EXPECT_THROW(t->Append([&](TDbfRecord& r) { r.SetString(t->FieldIndex("LAST"), "Nosso"); }), EDbfError);
      TDbfFile::FaultHook() = nullptr;
    }
    // Another program, which knows nothing of our journal, appends a row.
    std::string jp = dir / "test1.dbf-journal", hidden = dir / "journal.hidden";
    std::filesystem::rename(jp, hidden);
    {
      auto other = TDbfTable::Open(dir / "test1.dbf", Fast());
      other->Append([&](TDbfRecord& r) { r.SetString(other->FieldIndex("LAST"), "Outro"); });
    }
    std::filesystem::rename(hidden, jp);

    std::vector<std::string> log;
    TDbfOptions opt = Fast();
    opt.Log = [&](const std::string& m) { log.push_back(m); };
    auto t = TDbfTable::Open(dir / "test1.dbf", opt);
    int last = t->FieldIndex("LAST");
    bool outro = false;
    for (uint32_t r = before + 1; r <= t->RecordCount(); ++r)
      outro = outro || t->Read(r).AsString(last) == "Outro";
    EXPECT_TRUE(outro) << "the other program's row was rolled back";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("não desfeita"), std::string::npos) << log[0];
    EXPECT_FALSE(std::filesystem::exists(jp));
    ASSERT_EQ(t->KeptJournals().size(), 1u);
    EXPECT_NE(log[0].find(t->KeptJournals()[0]), std::string::npos) << log[0];
  }
}

// A file shorter than its header states (a count beyond the end, the last counted record cut):
// reading it is an error naming the table (the records missing would be missing from whatever is
// built from them), the support tool's option shows what the file holds, every write is refused.
TEST(DbfWrite, ATableShorterThanItsHeaderIsNeitherReadNorWritten) {
  struct TCase {
    const char* name;
    std::function<void(std::string& dbf, uint32_t hl, uint32_t rl, uint32_t count)> damage;
    uint32_t readable;  // records the file still holds (of the 100)
  };
  auto setCount = [](std::string& dbf, uint32_t v) { std::memcpy(&dbf[4], &v, 4); };
  std::vector<TCase> cases = {
      {"count raised", [&](std::string& d, uint32_t, uint32_t, uint32_t n) { setCount(d, n + 3); }, 100},
      {"count 0xFFFFFFFF", [&](std::string& d, uint32_t, uint32_t, uint32_t) { setCount(d, 0xFFFFFFFFu); },
       100},
      {"file cut to 55 of 100 records",
       [](std::string& d, uint32_t hl, uint32_t rl, uint32_t) { d.resize(hl + 55u * rl); }, 55},
      {"last counted record cut",
       [](std::string& d, uint32_t hl, uint32_t rl, uint32_t) { d.resize(hl + 99u * rl + rl / 2); }, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PastaTemporaria dir;
    CopyFixture("minigui_test1", dir);
    std::string dbf = LerArquivo(dir / "test1.dbf");
    uint32_t hl = static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8;
    uint32_t rl = static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8;
    uint32_t count;
    std::memcpy(&count, &dbf[4], 4);
    ASSERT_EQ(count, 100u);
    c.damage(dbf, hl, rl, count);
    { std::ofstream(dir / "test1.dbf", std::ios::binary | std::ios::trunc) << dbf; }
    std::string cdx = LerArquivo(dir / "test1.cdx");

    std::vector<std::string> log;
    TDbfOptions opt = Fast();
    opt.LockTimeoutMs = 200;
    opt.Log = [&](const std::string& m) { log.push_back(m); };
    auto t = TDbfTable::Open(dir / "test1.dbf", opt);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Tabela TEST1 danificada"), std::string::npos) << log[0];
    EXPECT_FALSE(t->Damage().empty());
    auto expectDamaged = [](const std::function<void()>& f, const char* what) {
      try {
        f();
        ADD_FAILURE() << what << " went through on a damaged table";
      } catch (const EDbfDamagedError& e) {
        EXPECT_NE(std::string(e.what()).find("Tabela TEST1 danificada"), std::string::npos) << e.what();
      } catch (const EDbfError& e) {
        EXPECT_NE(std::string(e.what()).find("Tabela TEST1 danificada"), std::string::npos) << e.what();
      }
    };
    expectDamaged([&] { t->RecordCount(); }, "the record count");
    expectDamaged([&] { t->Read(1); }, "a read");
    expectDamaged(
        [&] {
          TDbfConnection conn(dir.Caminho().string(), opt);
          TDbfQuery q(conn);
          q.SQL(" select * from test1 ");
          q.Open();
        },
        "a query");
    int last = t->FieldIndex("LAST");
    expectDamaged([&] { t->Append([&](TDbfRecord& r) { r.SetString(last, "Novo"); }); }, "an append");
    expectDamaged([&] { t->Update(2, [&](TDbfRecord& r) { r.SetString(last, "Mudado"); }); }, "an update");

    TDbfOptions tool = opt;
    tool.ReadDamaged = true;
    auto shown = TDbfTable::Open(dir / "test1.dbf", tool);
    EXPECT_EQ(shown->RecordCount(), c.readable);
    EXPECT_EQ(shown->Read(c.readable).RecNo(), c.readable);

    EXPECT_EQ(LerArquivo(dir / "test1.dbf"), dbf);
    EXPECT_EQ(LerArquivo(dir / "test1.cdx"), cdx);
    EXPECT_FALSE(std::filesystem::exists(dir / "test1.dbf-journal"));
  }
}

// What stands behind the counted records is not damage: a row written by a writer that stopped
// before its header (the next append counts it), a doubled end-of-file mark, another writer's
// append not finished yet (a torn record behind the count, left alone), bytes after the end-of-file
// mark (rooms.dbf: 0x1A then 0x0A, as another program left it).
TEST(DbfWrite, BytesBehindTheCountedRecordsAreNotDamage) {
  struct TCase {
    const char* name;
    const char* fixture;
    const char* file;
    std::function<void(std::string& dbf, uint32_t hl, uint32_t rl, uint32_t count)> tail;
    uint32_t appendedAs;  // the record number an append gets
  };
  std::vector<TCase> cases = {
      {"a row behind the count and a doubled end mark", "minigui_test1", "test1.dbf",
       [](std::string& d, uint32_t hl, uint32_t rl, uint32_t n) {
         std::string row = d.substr(hl, rl);
         d.resize(hl + n * rl);
         d += row + "\x1A\x1A";
       },
       102},
      {"another writer's unfinished append", "minigui_test1", "test1.dbf",
       [](std::string& d, uint32_t hl, uint32_t rl, uint32_t n) {
         std::string row = d.substr(hl, rl);
         d.resize(hl + n * rl);
         d += row.substr(0, rl / 3);
       },
       101},
      {"bytes after the end-of-file mark", "rooms_for_tags", "rooms.dbf", nullptr, 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PastaTemporaria dir;
    CopyFixture(c.fixture, dir);
    const std::string path = dir / c.file;
    std::string dbf = LerArquivo(path);
    uint32_t hl = static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8;
    uint32_t rl = static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8;
    uint32_t count;
    std::memcpy(&count, &dbf[4], 4);
    if (c.tail) c.tail(dbf, hl, rl, count);
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << dbf; }
    const std::string tail = dbf.substr(hl + static_cast<size_t>(count) * rl);

    auto t = TDbfTable::Open(path, Fast());
    EXPECT_EQ(t->Damage(), "");
    EXPECT_EQ(t->RecordCount(), count);
    // An update writes its record and leaves what stands behind the count as it is.
    int text = -1;
    for (size_t i = 0; i < t->Fields().size() && text < 0; ++i)
      if (t->Fields()[i].Type == 'C') text = static_cast<int>(i);
    t->Update(2, [&](TDbfRecord& r) { r.SetString(text, "Mudado"); });
    EXPECT_EQ(t->Read(2).AsString(text), "Mudado");
    EXPECT_EQ(LerArquivo(path).substr(hl + static_cast<size_t>(count) * rl), tail);
    if (t->Index()) {
      EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
    }
    if (std::string(c.name) != "another writer's unfinished append") {
      // (that writer holds the header lock while it appends; it finishes its own row)
      EXPECT_EQ(t->Append([&](TDbfRecord& r) { r.SetString(text, "Depois"); }), c.appendedAs);
      // (the row behind the count was never indexed by the writer that stopped: not checked)
      if (t->Index() && !c.tail) {
        EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
      }
    }
  }
}

// Another program appends while an update is between reading the header and writing: the update
// writes only its record (and, when the header lock is free, the date), never the record count
// it read, so the other program's row stays counted.
TEST(DbfWrite, AnUpdateNeverWritesTheRecordCount) {
  for (bool headerLockHeld : {false, true}) {
    SCOPED_TRACE(headerLockHeld ? "header lock held by the other program" : "header lock free");
    PastaTemporaria dir;
    CopyFixture("minigui_test1", dir);
    const std::string path = dir / "test1.dbf";
    std::string dbf = LerArquivo(path);
    uint32_t hl = static_cast<uint8_t>(dbf[8]) | static_cast<uint8_t>(dbf[9]) << 8;
    uint32_t rl = static_cast<uint8_t>(dbf[10]) | static_cast<uint8_t>(dbf[11]) << 8;
    dbf[1] = 99, dbf[2] = 1, dbf[3] = 1;  // last updated long ago: the update has a date to write
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << dbf; }
    TDbfFile other;
    other.Open(path, true);
    if (headerLockHeld) {
      ASSERT_TRUE(other.Lock(0x7FFFFFFEull, 1, true, 0));
    }
    auto t = TDbfTable::Open(path, Fast());
    int last = t->FieldIndex("LAST");
    // The other program's append lands at the update's first table write (after its journal).
    bool appended = false;
    TDbfFile::FaultHook() = [&](const char* what) {
      if (appended || std::string(what) != "write" || !std::filesystem::exists(path + "-journal")) return;
      appended = true;
      std::string row = dbf.substr(hl, rl);
      row.replace(1, 6, "Alheio");
      other.WriteAt(hl + 100ull * rl, row.data(), row.size());
      uint32_t n = 101;
      other.WriteAt(4, &n, 4);
    };
    t->Update(3, [&](TDbfRecord& r) { r.SetString(last, "Nosso"); });
    TDbfFile::FaultHook() = nullptr;
    ASSERT_TRUE(appended);
    std::string after = LerArquivo(path);
    uint32_t count;
    std::memcpy(&count, &after[4], 4);
    EXPECT_EQ(count, 101u);
    EXPECT_EQ(after.substr(hl + 100ull * rl + 1, 6), "Alheio");
    EXPECT_EQ(t->Read(3).AsString(last), "Nosso");
    // The date is written only under the header lock; a holder of that lock writes it itself.
    if (headerLockHeld)
      EXPECT_EQ(after.substr(1, 3), dbf.substr(1, 3));
    else
      EXPECT_NE(after.substr(1, 3), dbf.substr(1, 3));
  }
}

// Several records as one journalled write: one flush of the journal, the table and the index
// whatever the number of rows (the SQL update too), all rows or none when a change throws, and
// nothing at all for an empty list.
TEST(DbfWrite, UpdateManyWritesEveryRowOrNone) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  const std::string path = dir / "test1.dbf";
  TDbfOptions durable;
  auto t = TDbfTable::Open(path, durable);
  int last = t->FieldIndex("LAST"), first = t->FieldIndex("FIRST");
  std::vector<uint32_t> rows;
  for (uint32_t r = 10; r < 70; ++r)
    if (r != 50) rows.push_back(r);
  rows.push_back(3);  // out of order: written in record order

  auto flushes = [&](const std::function<void()>& write) {
    int n = 0;
    TDbfFile::FaultHook() = [&](const char* what) { n += std::string(what) == "flush"; };
    write();
    TDbfFile::FaultHook() = nullptr;
    return n;
  };
  t->Update(1, [&](TDbfRecord& r) { r.SetString(first, "Antes"); });  // creates the journal beside the table
  std::string dbf = LerArquivo(path), cdx = LerArquivo(dir / "test1.cdx");
  EXPECT_EQ(flushes([&] { t->UpdateMany({}, [](TDbfRecord&) { throw EDbfError("never called"); }); }), 0);
  int seen = 0;
  EXPECT_THROW(t->UpdateMany(rows,
                             [&](TDbfRecord& r) {
                               if (++seen == 40) throw EDbfError("cancelada");
                               r.SetString(last, "Parcial");
                             }),
               EDbfError);
  EXPECT_EQ(LerArquivo(path), dbf);
  EXPECT_EQ(LerArquivo(dir / "test1.cdx"), cdx);

  std::vector<uint32_t> order;
  EXPECT_EQ(flushes([&] {
              t->UpdateMany(rows, [&](TDbfRecord& r) {
                order.push_back(r.RecNo());
                r.SetString(last, "Lote" + std::to_string(r.RecNo() % 7));
              });
            }),
            3);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(order.size(), rows.size());
  for (uint32_t r : rows) EXPECT_EQ(t->Read(r).AsString(last), "Lote" + std::to_string(r % 7)) << r;
  EXPECT_NE(t->Read(50).AsString(last), "Lote1");
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
  ExpectIndexDumpAgrees(*t);

  TDbfConnection conn(dir.Caminho().string(), durable);
  TDbfQuery q(conn);
  q.SQL(" update test1 set FIRST = ? where LAST = ? ");
  q.AddParam("Mesmo");
  q.AddParam("Lote3");
  int changed = 0;
  EXPECT_EQ(flushes([&] { changed = q.ExecSQL(); }), 3);
  EXPECT_GT(changed, 5);
  auto again = TDbfTable::Open(path, Fast());
  int mesmo = 0;
  for (uint32_t r = 1; r <= again->RecordCount(); ++r) mesmo += again->Read(r).AsString(first) == "Mesmo";
  EXPECT_EQ(mesmo, changed);
  EXPECT_EQ(again->Index()->Check(*again, false), std::vector<std::string>{});
}

TEST(DbfWrite, TextLongerThanItsColumnIsRefusedUnlessCuttingIsAskedFor) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  auto t = TDbfTable::Open(dir / "test1.dbf", Fast());
  int last = t->FieldIndex("LAST");
  const TDbfField& f = t->Fields()[last];
  std::string fits(f.Length, 'R'), longer = fits + "9";
  std::string before = LerArquivo(dir / "test1.dbf");
  try {
    t->Append([&](TDbfRecord& r) { r.SetString(last, longer); });
    FAIL() << "text longer than its column was accepted";
  } catch (const EDbfError& e) {
    std::string m = e.what();
    for (std::string want :
         {std::string("LAST"), std::string("TEST1"), "(" + std::to_string(f.Length) + " caracteres)"})
      EXPECT_NE(m.find(want), std::string::npos) << want << " in " << m;
  }
  EXPECT_EQ(LerArquivo(dir / "test1.dbf"), before);
  TDbfRecord r = t->Blank();
  r.SetString(last, fits + "   ");  // trailing blanks are padding
  EXPECT_EQ(r.AsString(last), fits);
  r.SetStringTruncated(last, longer);
  EXPECT_EQ(r.AsString(last), fits);
}
