// reinfctl dbf from the outside: info, dump, check (clean and broken), query with parameters,
// append through the locked path, and the journal repair reported on a read-only open.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "DbfTestUtil.h"

using namespace dbftest;

namespace {
std::string Ctl(const std::string& args, int* st) {
  return Shell(std::string(TAVO_BINARY_DIR) + "/tools/reinfctl dbf " + args + " 2>&1", st);
}
}  // namespace

TEST(ReinfctlDbf, InfoDumpQueryAppendAndCheck) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  int st = -1;
  std::string info = Ctl("info " + Citar(dir / "test1.dbf"), &st);
  EXPECT_EQ(st, 0);
  for (const char* want : {"version = 0xF5", "records = 99", "deleted = 1", "field SALARY N(6,2)",
                           "tag FIRST NAME key \"TEST1->FIRST + TEST1->LAST\""})
    EXPECT_NE(info.find(want), std::string::npos) << want << "\n" << info;

  auto csv = Lines(Ctl("dump --csv " + Citar(dir / "test1.dbf"), &st));
  EXPECT_EQ(st, 0);
  ASSERT_GE(csv.size(), 100u);  // header + 99 live rows (memo text may span lines)
  EXPECT_EQ(csv[1].substr(0, 14), "Homer,Simpson,");

  std::string q =
      Ctl("query " + Citar(dir.Caminho().string()) + " " +
              Citar("select first, age from TEST1 t where t.last = ? and age <> ?") + " Simpson 1",
          &st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(q.find("Homer\t44"), std::string::npos) << q;

  std::string a = Ctl(
      "append " + Citar(dir.Caminho().string()) + " test1 FIRST=Maria LAST=Souza AGE=33 HIREDATE=01/02/2003",
      &st);
  EXPECT_EQ(st, 0) << a;
  EXPECT_NE(a.find("registro 101"), std::string::npos) << a;
  q = Ctl("query " + Citar(dir.Caminho().string()) + " " + Citar("update test1 set age = 34 where last = ?") +
              " Souza",
          &st);
  EXPECT_NE(q.find("1 linhas alteradas"), std::string::npos) << q;
  std::string ck = Ctl("check " + Citar(dir / "test1.dbf"), &st);
  EXPECT_EQ(st, 0) << ck;

  EXPECT_NE(Ctl("append " + Citar(dir.Caminho().string()) + " ../test1 FIRST=x", &st).find("inválido"),
            std::string::npos);
  EXPECT_EQ(st, 2);
  Ctl("query " + Citar(dir.Caminho().string()) + " " + Citar("select * from test1 where x = 1 or 1 = 1"),
      &st);
  EXPECT_EQ(st, 2);
}

TEST(ReinfctlDbf, CheckFindsAKeyThatDisagreesWithItsRecord) {
  PastaTemporaria dir;
  CopyFixture("oem866_customer", dir);
  std::string dbf = LerArquivo(dir / "customer.dbf");
  // Change record 3's CUSTNO behind the index's back.
  uint16_t hl = static_cast<uint8_t>(dbf[8]) | (static_cast<uint8_t>(dbf[9]) << 8);
  uint16_t rl = static_cast<uint8_t>(dbf[10]) | (static_cast<uint8_t>(dbf[11]) << 8);
  dbf.replace(hl + 2u * rl + 1, 15, "         999999");
  { std::ofstream(dir / "customer.dbf", std::ios::binary) << dbf; }
  int st = -1;
  std::string out = Ctl("check " + Citar(dir / "customer.dbf"), &st);
  EXPECT_EQ(st, 1);
  EXPECT_NE(out.find("tag CUSTNO"), std::string::npos) << out;
}

// A header count beyond the end of the file: check reports the mismatch instead of "tags ok", dump
// shows the rows the file holds and says the table is damaged, append is refused naming the table.
TEST(ReinfctlDbf, ADamagedTableIsReportedShownAndNotWritten) {
  PastaTemporaria dir;
  CopyFixture("minigui_test1", dir);
  std::string dbf = LerArquivo(dir / "test1.dbf");
  const uint32_t count = 250;
  std::memcpy(&dbf[4], &count, 4);
  { std::ofstream(dir / "test1.dbf", std::ios::binary | std::ios::trunc) << dbf; }
  int st = -1;
  std::string out = Ctl("check " + Citar(dir / "test1.dbf"), &st);
  EXPECT_EQ(st, 1) << out;
  EXPECT_NE(out.find("TEST1: tabela danificada: o cabeçalho indica 250 registros"), std::string::npos) << out;
  EXPECT_EQ(out.find("tags ok"), std::string::npos) << out;

  out = Ctl("dump --csv " + Citar(dir / "test1.dbf"), &st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(out.find("Tabela TEST1 danificada"), std::string::npos) << out;
  EXPECT_NE(out.find("Homer,Simpson,"), std::string::npos);

  out = Ctl("append " + Citar(dir.Caminho().string()) + " test1 FIRST=Maria", &st);
  EXPECT_EQ(st, 2) << out;
  EXPECT_NE(out.find("Tabela TEST1 danificada"), std::string::npos) << out;
  EXPECT_EQ(LerArquivo(dir / "test1.dbf"), dbf);
}

// A table another program left with bytes after its end-of-file mark (rooms.dbf: 0x1A, 0x0A) is
// clean: only a file shorter than its header states is damaged.
TEST(ReinfctlDbf, BytesAfterTheEndOfFileMarkAreNotDamage) {
  PastaTemporaria dir;
  CopyFixture("rooms_for_tags", dir);
  int st = -1;
  std::string out = Ctl("check " + Citar(dir / "rooms.dbf"), &st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_NE(out.find("ROOMS: 5 tags ok"), std::string::npos) << out;
}
