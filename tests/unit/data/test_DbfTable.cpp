// Reading the real fixture tables, compared with python3-dbfread and pgdbf.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "CdxIndex.h"
#include "DbfTable.h"
#include "DbfTestUtil.h"

using namespace data;
using namespace dbftest;

namespace {

// Paths under FixtureDir(); both the dbfread comparison and the index test walk this list, so each
// table here must open with an index, as the check on Index() requires.
const char* kTables[] = {"rooms_for_tags/rooms.dbf",         "vfp_employees/employees.dbf",
                         "vfp_expenses/expense_reports.dbf", "vfp_expenses/expense_details.dbf",
                         "harbour_forfilter/test.dbf",       "minigui_test1/test1.dbf",
                         "minigui_tipos/tipos.dbf",          "oem866_customer/customer.dbf"};

// The backslash is doubled first, so an escaped control character cannot be confused with a real
// backslash: a TAB between 'a' and 'b' becomes the four characters a, backslash, t, b. This keeps
// one record per line and the tab free as the column separator.
std::string Escape(const std::string& v) {
  std::string r;
  for (char c : v) {
    if (c == '\\')
      r += "\\\\";
    else if (c == '\r')
      r += "\\r";
    else if (c == '\n')
      r += "\\n";
    else if (c == '\t')
      r += "\\t";
    else
      r += c;
  }
  return r;
}

// The engine's rows in the form dbf_rows.py prints.
std::vector<std::string> EngineRows(const TDbfTable& t, int* deleted) {
  std::vector<std::string> out;
  *deleted = 0;
  // Record numbers run from 1 to RecordCount() inclusive. Deleted records print no row; they are
  // only counted, for the script's closing "deleted=N" line.
  for (uint32_t i = 1; i <= t.RecordCount(); ++i) {
    TDbfRecord r = t.Read(i);
    if (r.Deleted()) {
      ++*deleted;
      continue;
    }
    std::string line;
    bool first = true;
    for (size_t k = 0; k < t.Fields().size(); ++k) {
      const TDbfField& f = t.Fields()[k];
      // Hidden fields add no column to the row.
      if (f.Hidden) continue;
      std::string v;
      // Numeric types N, F, I, Y and B are printed in fixed notation with four decimals, through
      // to_chars so the decimal point does not depend on the locale: 436 becomes "436.0000". An
      // empty numeric field gives an empty column.
      if (std::string("NFIYB").find(f.Type) != std::string::npos) {
        if (!(r.IsEmpty(static_cast<int>(k)))) {
          char buf[64];  // "." as dbf_rows.py writes it, whatever the locale
          auto res = std::to_chars(buf, buf + sizeof buf, r.AsFloat(static_cast<int>(k)),
                                   std::chars_format::fixed, 4);
          v.assign(buf, res.ptr);
        }
      } else {
        v = Escape(r.AsString(static_cast<int>(k)));
      }
      // Columns are joined by tabs; the first flag keeps the row from starting with a tab.
      line += (first ? "" : "\t") + v;
      first = false;
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace

// The table is opened read-only and the script gets its code page as "cp" plus the number, so 850
// becomes "cp850". Both sides must then decode text the same way.
void ExpectSameAsDbfread(const std::string& path) {
  TDbfOptions opt;
  opt.ReadOnly = true;
  auto t = TDbfTable::Open(path, opt);
  int deleted = 0;
  auto ours = EngineRows(*t, &deleted);
  int st = 0;
  auto theirs =
      Lines(Shell("/usr/bin/python3 " + Citar(std::string(TAVO_SOURCE_DIR) + "/tests/unit/data/dbf_rows.py") +
                      " " + Citar(path) + " cp" + std::to_string(t->CodePage()),
                  &st));
  ASSERT_EQ(st, 0);
  // The script's last line is "deleted=N". It is checked against the engine's deleted count and
  // dropped before the rows are compared one by one.
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(theirs.back(), "deleted=" + std::to_string(deleted));
  theirs.pop_back();
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << "row " << i + 1;
}

TEST(DbfTable, EveryFixtureReadsAsDbfreadReadsIt) {
  for (const char* name : kTables) {
    SCOPED_TRACE(name);
    ExpectSameAsDbfread(FixtureDir() + "/" + name);
  }
}

// Versions and types the fixtures lack: python3-dbf writes dBase III with .dbt memo (0x83),
// FoxPro 2 (0xF5) and Visual FoxPro (0x30) with I, Y, T, B; a dBase IV table with memo (0x8B)
// is laid out by hand.
TEST(DbfTable, GeneratedVersionsReadAsDbfreadReadsThem) {
  // The script runs with the temporary folder as its working directory, so the generated tables
  // land there.
  PastaTemporaria dir;
  int st = 0;
  Shell("cd " + Citar(dir.Caminho().string()) + " && /usr/bin/python3 " +
            Citar(std::string(TAVO_SOURCE_DIR) + "/tests/unit/data/make_tables.py"),
        &st);
  ASSERT_EQ(st, 0);
  for (const char* name : {"t83.dbf", "tf5.dbf", "t30.dbf", "t8b.dbf"}) {
    SCOPED_TRACE(name);
    ExpectSameAsDbfread(dir / name);
  }
  TDbfOptions opt;
  opt.ReadOnly = true;
  auto t = TDbfTable::Open(dir / "t30.dbf", opt);
  EXPECT_EQ(t->Version(), 0x30);
  TDbfRecord r = t->Read(1);
  // AsCurrency gives the value scaled by 10000: 1234.5678 gives 12345678.
  EXPECT_EQ(r.AsCurrency(t->FieldIndex("Y")), 12345678);
  EXPECT_EQ(r.AsString(t->FieldIndex("Y")), "1234.5678");
  EXPECT_EQ(r.AsString(t->FieldIndex("T")), "06/05/2020 07:08:09");
  EXPECT_EQ(r.AsInteger(t->FieldIndex("I")), -7);
  auto t4 = TDbfTable::Open(dir / "t8b.dbf", opt);
  EXPECT_EQ(t4->Version(), 0x8B);
  EXPECT_EQ(t4->Read(1).AsString(t4->FieldIndex("OBS")), "dBase IV memo");
}

TEST(DbfTable, TextFieldsAgreeWithPgdbf) {
  // pgdbf skips deleted rows and prints text, dates (yyyy-mm-dd) and logicals (t/f).
  for (const char* name :
       {"minigui_test1/test1.dbf", "oem866_customer/customer.dbf", "harbour_forfilter/test.dbf"}) {
    SCOPED_TRACE(name);
    std::string path = FixtureDir() + "/" + name;
    TDbfOptions opt;
    opt.ReadOnly = true;
    auto t = TDbfTable::Open(path, opt);
    // When a sibling .fpt exists, it is passed with -m so that pgdbf can read the memo columns.
    std::string memo = FindSibling(path, ".fpt");
    std::string out = Shell("pgdbf -s cp" + std::to_string(t->CodePage()) +
                            (memo.empty() ? "" : " -m " + Citar(memo)) + " " + Citar(path) + " 2>/dev/null");
    auto lines = Lines(out);
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind("\\COPY", 0) != 0) ++at;
    ASSERT_LT(at, lines.size());
    ++at;
    std::vector<std::vector<std::string>> rows;
    for (; at < lines.size() && lines[at] != "\\."; ++at) {
      std::vector<std::string> cols;
      std::string cur;
      // A trailing tab is appended so the last column is pushed too: "a", tab, "b" gives the
      // columns {a, b}.
      for (char c : lines[at] + "\t") {
        if (c == '\t') {
          cols.push_back(cur);
          cur.clear();
        } else
          cur += c;
      }
      rows.push_back(cols);
    }
    size_t row = 0;
    for (uint32_t i = 1; i <= t->RecordCount(); ++i) {
      TDbfRecord r = t->Read(i);
      if (r.Deleted()) continue;
      ASSERT_LT(row, rows.size());
      for (size_t k = 0; k < t->Fields().size(); ++k) {
        const TDbfField& f = t->Fields()[k];
        // "\N" is pgdbf's null marker; for text it is compared as an empty string.
        std::string theirs = rows[row].at(k);
        if (f.Type == 'C') {
          EXPECT_EQ(r.AsString(static_cast<int>(k)), theirs == "\\N" ? "" : theirs) << f.Name << " row " << i;
        } else if (f.Type == 'D' && theirs != "\\N") {
          std::string d = r.AsString(static_cast<int>(k));
          ASSERT_EQ(d.size(), 10u);
          // The engine prints dates day first. Rearranging "05/06/1991" gives "1991-06-05",
          // pgdbf's form.
          EXPECT_EQ(d.substr(6, 4) + "-" + d.substr(3, 2) + "-" + d.substr(0, 2), theirs);
        } else if (f.Type == 'L' && theirs != "\\N") {
          // pgdbf reads an unset logical (blank) as false
          std::string ours = r.AsString(static_cast<int>(k));
          // Both sides are folded to T or F, with a blank logical on our side counting as F.
          EXPECT_EQ(ours.empty() ? "F" : ours, theirs == "t" ? "T" : "F");
        }
      }
      ++row;
    }
    // Equal counts also catch rows that pgdbf printed and the engine did not.
    EXPECT_EQ(row, rows.size());
  }
}

TEST(DbfTable, EveryFixtureIndexIsCleanAndMatchesIndexDump) {
  for (const char* name : kTables) {
    SCOPED_TRACE(name);
    TDbfOptions opt;
    opt.ReadOnly = true;
    auto t = TDbfTable::Open(FixtureDir() + "/" + name, opt);
    ASSERT_NE(t->Index(), nullptr);
    // Check(..., false) returns a list of problems; an empty list means the index agrees with the
    // table.
    EXPECT_EQ(t->Index()->Check(*t, false), std::vector<std::string>{});
    for (const auto& tag : t->Index()->Tags()) {
      std::vector<uint32_t> ours;
      // The callback returns true to keep the walk going, so every key of the tag is collected in
      // order.
      t->Index()->Walk(tag, [&](std::string_view, uint32_t r) {
        ours.push_back(r);
        return true;
      });
      auto dump = Lines(Shell("index_dump -type=" + std::string(tag.KeyType == 'C' ? "char" : "num") +
                              " -tag=" + Citar(tag.Name) + " " + Citar(t->Index()->Path()) + " 2>/dev/null"));
      std::vector<uint32_t> theirs;
      for (const auto& l : dump)
        theirs.push_back(static_cast<uint32_t>(std::stoul(l.substr(l.rfind(' ') + 1))));
      EXPECT_EQ(ours, theirs) << tag.Name;
    }
  }
}

TEST(DbfTable, FieldsAndTypedValues) {
  TDbfOptions opt;
  opt.ReadOnly = true;
  auto t = TDbfTable::Open(FixtureDir() + "/vfp_expenses/expense_details.dbf", opt);
  TDbfRecord r = t->Read(1);
  // The lower-case name still finds the field, because lookup ignores case.
  int amount = t->FieldIndex("expenseite");  // case-insensitive
  ASSERT_GE(amount, 0);
  EXPECT_EQ(t->Fields()[amount].Type, 'Y');
  // The raw currency value equals the float value times 10000, rounded.
  EXPECT_EQ(r.AsCurrency(amount), std::llround(r.AsFloat(amount) * 10000));
  auto t1 = TDbfTable::Open(FixtureDir() + "/minigui_test1/test1.dbf", opt);
  TDbfRecord h = t1->Read(1);
  EXPECT_EQ(h.AsString(t1->FieldIndex("HIREDATE")), "05/06/1991");
  // "05/06/1991" is day first, so it is 5 June 1991.
  EXPECT_EQ(h.AsJulianDay(t1->FieldIndex("HIREDATE")), JulianDay(1991, 6, 5));
  EXPECT_EQ(h.AsInteger(t1->FieldIndex("AGE")), 44);
  EXPECT_DOUBLE_EQ(h.AsFloat(t1->FieldIndex("SALARY")), 436.0);
  EXPECT_EQ(h.AsString(t1->FieldIndex("NOTES")), "This is a test for record 1");
  // A missing field gives -1 from FieldIndex, while FieldIndexOrThrow throws EDbfError.
  EXPECT_EQ(t1->FieldIndex("NOPE"), -1);
  EXPECT_THROW(t1->FieldIndexOrThrow("NOPE"), EDbfError);
}

TEST(DbfTable, NamesAreFoundWhateverTheirCaseAndCheckedBeforeUse) {
  PastaTemporaria dir;
  // The three files are copied under differently cased names. OpenInFolder must still find the
  // table, its index and its memo from the bare name "test1".
  std::filesystem::copy_file(FixtureDir() + "/minigui_test1/test1.dbf", dir / "TEST1.DBF");
  std::filesystem::copy_file(FixtureDir() + "/minigui_test1/test1.cdx", dir / "Test1.Cdx");
  std::filesystem::copy_file(FixtureDir() + "/minigui_test1/test1.fpt", dir / "test1.FPT");
  TDbfOptions opt;
  opt.ReadOnly = true;
  auto t = TDbfTable::OpenInFolder(dir.Caminho().string(), "test1", opt);
  EXPECT_NE(t->Index(), nullptr);
  EXPECT_EQ(t->Read(1).AsString(t->FieldIndex("NOTES")), "This is a test for record 1");
  // Names with a path separator or a parent reference, the empty name and a name with a dot are
  // refused before any file is opened.
  for (const char* bad : {"../test1", "/etc/passwd", "a/b", "", "x.y"})
    EXPECT_THROW(TDbfTable::OpenInFolder(dir.Caminho().string(), bad, opt), EDbfError) << bad;
}
