// Writers in several processes: record locks with their time-out, concurrent appends, python3-dbf
// appending beside our receipt writes, and writers killed at every write system call of an update,
// an append and a multi-row write (rollback journal), with another program writing between the
// crash and the recovery.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "CdxIndex.h"
#include "DbfFile.h"
#include "DbfJournal.h"
#include "DbfTable.h"
#include "DbfTestUtil.h"

using namespace data;
using namespace dbftest;

namespace {

// Whether a journal at path still describes an interrupted write.
bool Pending(const std::string& path) {
  TJournal j;
  return ReadJournal(path, j) == TJournalState::Active || ReadJournal(path, j) == TJournalState::Torn;
}

int WaitChild(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

using TEscritor = std::function<void(const std::string& path)>;

// The engine's fault points (writes, truncates, flushes, unlinks) of one run of writer on a fresh
// copy of the fixture.
int FaultPoints(const TEscritor& writer) {
  int points = 0;
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  TDbfFile::FaultHook() = [&](const char*) { ++points; };
  writer(dir / "test1.dbf");
  TDbfFile::FaultHook() = nullptr;
  return points;
}

// Runs writer on path in a child process killed at its k-th fault point; the child's exit code
// (77: killed there, 0: finished before, 1: it failed).
int WriterKilledAt(int k, const TEscritor& writer, const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    int n = 0;
    TDbfFile::FaultHook() = [&](const char*) {
      if (++n == k) _exit(77);
    };
    try {
      writer(path);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  return WaitChild(pid);
}

std::string PythonWriter() {
  return "/usr/bin/python3 " +
         Citar(std::string(TAVO_SOURCE_DIR) + "/tests/integration/data/anexar_python_dbf.py");
}

}  // namespace

TEST(DbfSharedWrites, ARecordLockedElsewhereTimesOutAndNothingIsWritten) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  if (pid == 0) {
    TDbfFile f;
    f.Open(dir / "test1.dbf", true);
    // Record 1 lock of the FoxPro/CDX scheme, as another program holding the row would take it.
    bool ok = f.Lock(0x7FFFFFFEull - 1, 1, true, 1000);
    char c = ok ? 'L' : 'E';
    if (write(toParent[1], &c, 1) != 1) _exit(2);
    if (read(toChild[0], &c, 1) != 1) _exit(3);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  std::string before = LerArquivo(dir / "test1.dbf");
  TDbfOptions opt;
  opt.LockTimeoutMs = 300;
  auto t = TDbfTable::Open(dir / "test1.dbf", opt);
  int last = t->FieldIndex("LAST");
  try {
    t->Update(1, [&](TDbfRecord& r) { r.SetString(last, "Outro"); });
    ADD_FAILURE() << "update went through a held lock";
  } catch (const EDbfLockError& e) {
    EXPECT_NE(std::string(e.what()).find("A tabela TEST1 está em uso por outro programa"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(LerArquivo(dir / "test1.dbf"), before);
  t->Update(2, [&](TDbfRecord& r) { r.SetString(last, "Livre"); });  // other rows stay writable
  c = 'Q';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(WaitChild(pid), 0);
  t->Update(1, [&](TDbfRecord& r) { r.SetString(last, "Outro"); });
  EXPECT_EQ(t->Read(1).AsString(last), "Outro");
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST(DbfSharedWrites, AppendsFromTwoProcessesLoseNoRow) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  uint32_t before;
  {
    auto t = TDbfTable::Open(dir / "test1.dbf");
    before = t->RecordCount();
  }
  const int perChild = 60;
  // Both children wait on one start signal, so that their appends overlap.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 1) _exit(2);
      try {
        auto t = TDbfTable::Open(dir / "test1.dbf");
        for (int i = 0; i < perChild; ++i)
          t->Append([&](TDbfRecord& r) {
            r.SetString(t->FieldIndex("FIRST"), "P" + std::to_string(k));
            r.SetString(t->FieldIndex("LAST"), "R" + std::to_string(k) + "-" + std::to_string(i));
          });
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    kids.push_back(pid);
  }
  close(start[0]);
  ASSERT_EQ(write(start[1], "gg", 2), 2);
  close(start[1]);
  for (pid_t p : kids) EXPECT_EQ(WaitChild(p), 0);
  auto t = TDbfTable::Open(dir / "test1.dbf");
  ASSERT_EQ(t->RecordCount(), before + 2 * perChild);
  std::set<std::string> seen;
  for (uint32_t r = before + 1; r <= t->RecordCount(); ++r)
    seen.insert(t->Read(r).AsString(t->FieldIndex("LAST")));
  EXPECT_EQ(seen.size(), 2u * perChild);
  EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
}

// Kills a writer at its k-th write, truncate, flush, rename or unlink, then reopens the table. At
// every other point a second writer, which knows nothing of our journal (as the accounting suite),
// appends a row between the crash and the reopening: that row must survive the recovery.
TEST(DbfSharedWrites, AWriterKilledAtAnyPointLeavesTableAndIndexConsistent) {
  auto writer = [](const std::string& path) {
    auto t = TDbfTable::Open(path);
    int first = t->FieldIndex("FIRST"), last = t->FieldIndex("LAST");
    t->Update(5, [&](TDbfRecord& r) {
      r.SetString(last, "Aaron");
      r.SetString(first, "Zed");
    });
    t->Append([&](TDbfRecord& r) {
      r.SetString(first, "Novo");
      r.SetString(last, "Registro");
    });
  };
  const int points = FaultPoints(writer);
  ASSERT_GT(points, 10);
  std::printf("writer fault points: %d (every one is killed)\n", points);
  PastaTemporaria base;
  CopyFixture("minigui_test1", base);
  std::string oldLast;
  uint32_t before;
  {
    auto t = TDbfTable::Open(base / "test1.dbf");
    before = t->RecordCount();
    oldLast = t->Read(5).AsString(t->FieldIndex("LAST"));
  }
  int kept = 0, secondRows = 0;
  // Every point is killed; the independent readers run on every third one to bound the time.
  for (int k = 1; k <= points; ++k) {
    SCOPED_TRACE("killed at point " + std::to_string(k) + " of " + std::to_string(points));
    PastaTemporaria dir;
    CopyFixture("minigui_test1", dir);
    int rc = WriterKilledAt(k, writer, dir / "test1.dbf");
    ASSERT_TRUE(rc == 77 || rc == 0) << rc;
    const bool second = k % 2 == 0;
    int rc2 = -1;
    if (second) {
      std::string jp = dir / "test1.dbf-journal", hidden = dir / "journal.hidden";
      bool hadJournal = std::filesystem::exists(jp);
      if (hadJournal) std::filesystem::rename(jp, hidden);
      pid_t other = fork();
      if (other == 0) {
        try {
          auto t = TDbfTable::Open(dir / "test1.dbf");
          t->Append([&](TDbfRecord& r) { r.SetString(t->FieldIndex("LAST"), "Segundo"); });
        } catch (const EDbfError&) {
          _exit(1);  // refused: a table it cannot keep consistent
        }
        _exit(0);
      }
      rc2 = WaitChild(other);
      ASSERT_TRUE(rc2 == 0 || rc2 == 1) << rc2;
      if (hadJournal) std::filesystem::rename(hidden, jp);
    }
    if (rc == 77 && !second && k % 3 == 1) {
      // A read-only open (the support tool's check) repairs too, and says so.
      int st = -1;
      std::string out = Shell(
          std::string(TAVO_BINARY_DIR) + "/tools/reinfctl dbf check " + Citar(dir / "test1.dbf") + " 2>&1",
          &st);
      EXPECT_EQ(st, 0) << out;
      if (Pending(dir / "test1.dbf-journal")) ADD_FAILURE() << "interrupted write left after check";
    }
    std::vector<std::string> log;
    TDbfOptions opt;
    opt.Log = [&](const std::string& m) { log.push_back(m); };
    auto t = TDbfTable::Open(dir / "test1.dbf", opt);  // settles the interrupted write first
    EXPECT_FALSE(Pending(dir / "test1.dbf-journal"));  // a crash between writes may leave it idle
    int lastField = t->FieldIndex("LAST");
    uint32_t count = t->RecordCount();
    if (rc2 == 0) {
      ++secondRows;
      bool found = false;
      for (uint32_t r = before + 1; r <= count; ++r)
        found = found || t->Read(r).AsString(lastField) == "Segundo";
      EXPECT_TRUE(found) << "the second writer's row was lost";
    }
    if (!t->KeptJournals().empty()) {
      // Another program wrote since the crash: nothing is undone, the user is told, check explains.
      ++kept;
      EXPECT_TRUE(second);
      ASSERT_FALSE(log.empty());
      EXPECT_NE(log.back().find("não desfeita"), std::string::npos) << log.back();
      int st = -1;
      std::string out = Shell(
          std::string(TAVO_BINARY_DIR) + "/tools/reinfctl dbf check " + Citar(dir / "test1.dbf") + " 2>&1",
          &st);
      EXPECT_NE(out.find("gravação interrompida"), std::string::npos) << out;
      continue;
    }
    EXPECT_TRUE(count == before || count == before + 1 || (rc2 == 0 && count <= before + 2)) << count;
    std::string l5 = t->Read(5).AsString(lastField);
    EXPECT_TRUE(l5 == oldLast || l5 == "Aaron") << l5;
    if (rc2 != 0 && count == before + 1) {
      EXPECT_EQ(t->Read(count).AsString(lastField), "Registro");
    }
    EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
    if (k % 3 == 0) {
      int st = 0;
      Shell("/usr/bin/python3 -c " +
                Citar("import dbfread,sys; dbfread.DBF(sys.argv[1], encoding='cp850', load=True)") + " " +
                Citar(dir / "test1.dbf"),
            &st);
      EXPECT_EQ(st, 0);
      Shell("index_dump -type=char -tag='LAST NAME' " + Citar(dir / "test1.cdx") + " >/dev/null 2>&1", &st);
      EXPECT_EQ(st, 0);
    }
  }
  std::printf("second writer appended after %d crashes; %d journals kept aside\n", secondRows, kept);
  EXPECT_GT(secondRows, 0);
  EXPECT_GT(kept, 0);
}

// The accounting suite appends to an event table while we write a period's receipts into it.
// python3-dbf stands in for it: 100 rows, one at a time, reopening the table each time, with and
// without the header lock, started at once with our writes (a start file both wait for). Our side
// writes receipts into the 200 rows over and over, row by row and as one multi-row write, until
// the appender is done. No row is lost, the header's count never goes down, and python3-dbf and
// dbfread read the same rows.
TEST(DbfSharedWrites, APythonAppenderBesideOurReceiptWritesLosesNoRow) {
  for (bool pythonLocks : {true, false}) {
    SCOPED_TRACE(pythonLocks ? "python3-dbf under the header lock" : "python3-dbf without locks");
    PastaTemporaria dir;
    const std::string path = dir / "rf_2010n.dbf", go = dir / "go";
    int st = -1;
    Shell(PythonWriter() + " criar " + Citar(path) + " 200", &st);
    ASSERT_EQ(st, 0);
    {
      auto t = TDbfTable::Open(path);
      TCdxIndex::Create(dir / "rf_2010n.cdx", *t, {{"NO_REG", "NO_REG", "", false, false, false}});
    }
    FILE* py = popen((PythonWriter() + " anexar " + Citar(path) + " 100 1001 " + Citar(go) + " " +
                      (pythonLocks ? "1" : "0"))
                         .c_str(),
                     "r");
    ASSERT_NE(py, nullptr);
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, py), nullptr);
    ASSERT_EQ(std::string(line), "pronto\n");

    auto t = TDbfTable::Open(path);  // durable, as the program writes
    const int recibo = t->FieldIndex("NR_RECIBO");
    std::vector<uint32_t> periodo;
    for (uint32_t r = 1; r <= 200; ++r) periodo.push_back(r);
    std::atomic<bool> pythonDone{false}, writerDone{false};
    std::atomic<int> drops{0}, rounds{0};
    std::thread monitor([&] {
      TDbfFile f;
      f.Open(path, false);
      uint32_t highest = 0;
      while (!writerDone) {
        uint32_t n = 0;
        f.ReadExact(4, &n, 4);
        if (n < highest) ++drops;
        highest = std::max(highest, n);
      }
    });
    std::string writerError;
    std::atomic<bool> writing{false};
    std::thread writer([&] {
      try {
        writing = true;
        do {  // at least one whole round, however fast the appender is
          const std::string round = std::to_string(++rounds);
          for (uint32_t r : periodo) t->Update(r, [&](TDbfRecord& x) { x.SetString(recibo, "1." + round); });
          t->UpdateMany(periodo, [&](TDbfRecord& x) { x.SetString(recibo, "2." + round); });
        } while (!pythonDone && rounds < 50);
      } catch (const std::exception& e) {
        writerError = e.what();
      }
    });
    while (!writing) std::this_thread::yield();
    { std::ofstream(go) << "go"; }
    std::string rest;
    while (fgets(line, sizeof line, py)) rest += line;
    pythonDone = true;
    writer.join();
    writerDone = true;
    monitor.join();
    EXPECT_EQ(pclose(py), 0);
    EXPECT_EQ(rest, "feito\n");
    EXPECT_EQ(writerError, "");
    EXPECT_EQ(drops, 0) << "the header's record count went down";
    std::printf("%d receipt rounds beside python3-dbf's 100 appends\n", rounds.load());

    EXPECT_EQ(t->RecordCount(), 300u);
    const int noReg = t->FieldIndex("NO_REG");
    std::set<int64_t> appended;
    for (uint32_t r = 201; r <= t->RecordCount(); ++r) appended.insert(t->Read(r).AsInteger(noReg));
    EXPECT_EQ(appended.size(), 100u);
    EXPECT_EQ(appended.empty() ? 0 : *appended.begin(), 1001);
    EXPECT_EQ(appended.empty() ? 0 : *appended.rbegin(), 1100);
    for (uint32_t r : periodo)
      EXPECT_EQ(t->Read(r).AsString(recibo), "2." + std::to_string(rounds.load())) << r;

    auto counts = Lines(Shell(PythonWriter() + " contar " + Citar(path), &st));
    ASSERT_EQ(st, 0);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].substr(0, 16), "python3-dbf 300 ");
    EXPECT_EQ(counts[0].substr(counts[0].find(' ')), counts[1].substr(counts[1].find(' ')));
  }
}

// A multi-row write (a period's receipts, changing an indexed column so index pages move too)
// killed at each of its write system calls: reopening leaves every row with the new value or none
// of them, and the index agrees with the table.
TEST(DbfSharedWrites, AMultiRowWriteKilledAtAnyPointLeavesAllRowsOrNone) {
  std::vector<uint32_t> rows;
  for (uint32_t r = 20; r < 80; ++r) rows.push_back(r);
  auto writer = [&](const std::string& path) {
    auto t = TDbfTable::Open(path);
    int last = t->FieldIndex("LAST");
    t->UpdateMany(rows, [&](TDbfRecord& r) { r.SetString(last, "Recibo" + std::to_string(r.RecNo() % 9)); });
  };
  const int points = FaultPoints(writer);
  ASSERT_GT(points, 5);
  std::printf("multi-row writer fault points: %d (every one is killed)\n", points);
  int none = 0, all = 0;
  for (int k = 1; k <= points; ++k) {
    SCOPED_TRACE("killed at point " + std::to_string(k) + " of " + std::to_string(points));
    PastaTemporaria dir;
    CopyFixture("minigui_test1", dir);
    ASSERT_EQ(WriterKilledAt(k, writer, dir / "test1.dbf"), 77);
    auto t = TDbfTable::Open(dir / "test1.dbf");  // settles the interrupted write first
    EXPECT_FALSE(Pending(dir / "test1.dbf-journal"));
    int last = t->FieldIndex("LAST"), changed = 0;
    for (uint32_t r : rows) changed += t->Read(r).AsString(last) == "Recibo" + std::to_string(r % 9);
    EXPECT_TRUE(changed == 0 || changed == static_cast<int>(rows.size())) << changed << " rows changed";
    none += changed == 0;
    all += changed == static_cast<int>(rows.size());
    EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
    if (k % 3 == 0) {
      int st = 0;
      Shell("index_dump -type=char -tag='LAST NAME' " + Citar(dir / "test1.cdx") + " >/dev/null 2>&1", &st);
      EXPECT_EQ(st, 0);
    }
  }
  std::printf("after the kills: %d tables without the write, %d with all of it\n", none, all);
  EXPECT_GT(none, 0);
  EXPECT_GT(all, 0);
}
