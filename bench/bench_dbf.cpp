// Company-database engine: a full scan with a two-column condition against a seek on a tag,
// python3-dbfread reading the same 1,000,000-row table, locked appends to a table with three tags
// (appends per second with the journal reused or made per write, CDX size against a fresh build of
// the same tags), and a period's receipt written into 200 rows as one journalled write against the
// same write of one row (medians and their ratio printed at the end; the goal is at most 5); the
// durable appends beside the disk's floor, two flushes per write (their ratio printed too).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CdxIndex.h"
#include "DbfQuery.h"
#include "DbfTable.h"
#include "RazoesBench.h"

namespace fs = std::filesystem;
using namespace data;

namespace {

const uint32_t kRows = 1000000;

std::string Folder(const char* name) {
  fs::path p = fs::temp_directory_path() / ("tavo-bench-dbf-" + std::string(name));
  fs::create_directories(p);
  return p.string();
}

// Writes a dBase III table shaped like RF_2010N (no_reg, per_apur, cnpj_pre, values, receipt).
void WriteTable(const std::string& path, uint32_t rows) {
  struct F {
    const char* name;
    char type;
    int len, dec;
  } fs_[] = {{"NO_REG", 'N', 10, 0},    {"PER_APUR", 'C', 7, 0},   {"CNPJ_PRE", 'C', 14, 0},
             {"CNPJ_TOM", 'C', 14, 0},  {"NUM_DOCTO", 'C', 15, 0}, {"DT_EMISSAO", 'D', 8, 0},
             {"VR_BRUTO", 'N', 14, 2},  {"VR_B_RET", 'N', 14, 2},  {"VR_RET", 'N', 14, 2},
             {"NR_RECIBO", 'C', 40, 0}, {"ALTERADO", 'C', 1, 0}};
  const int n = sizeof fs_ / sizeof fs_[0];
  int reclen = 1;
  for (auto& f : fs_) reclen += f.len;
  std::string h(32 + 32 * n + 1, '\0');
  h[0] = 0x03;
  h[1] = 126;
  h[2] = 12;
  h[3] = 13;
  std::memcpy(&h[4], &rows, 4);
  uint16_t hl = static_cast<uint16_t>(h.size()), rl = static_cast<uint16_t>(reclen);
  std::memcpy(&h[8], &hl, 2);
  std::memcpy(&h[10], &rl, 2);
  h[29] = 0x02;
  for (int i = 0; i < n; ++i) {
    std::strncpy(&h[32 + 32 * i], fs_[i].name, 10);
    h[32 + 32 * i + 11] = fs_[i].type;
    h[32 + 32 * i + 16] = static_cast<char>(fs_[i].len);
    h[32 + 32 * i + 17] = static_cast<char>(fs_[i].dec);
  }
  h.back() = 0x0D;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << h;
  std::string rec;
  char buf[64];
  for (uint32_t r = 1; r <= rows; ++r) {
    rec.assign(1, ' ');
    std::snprintf(buf, sizeof buf, "%10u", r);
    rec += buf;
    std::snprintf(buf, sizeof buf, "20%02u-%02u", 18 + r % 6, 1 + r % 12);
    rec += buf;
    std::snprintf(buf, sizeof buf, "%014u", 11111111 + (r % 5000) * 7);
    rec += buf;
    std::snprintf(buf, sizeof buf, "%014u", 22222222u + r % 97);
    rec += buf;
    std::snprintf(buf, sizeof buf, "%-15u", r * 3);
    rec += buf;
    std::snprintf(buf, sizeof buf, "20%02u%02u%02u", 18 + r % 6, 1 + r % 12, 1 + r % 28);
    rec += buf;
    for (int k = 0; k < 3; ++k) {
      std::snprintf(buf, sizeof buf, "%14.2f", (r % 100000) / 7.0 + k);
      rec += buf;
    }
    rec += std::string(40, ' ');
    rec += ' ';
    out << rec;
  }
  out << '\x1A';
}

struct TBigTable {
  std::string scanDir, seekDir;
  TBigTable() {
    scanDir = Folder("scan");
    seekDir = Folder("seek");
    std::string a = scanDir + "/rf_2010n.dbf", b = seekDir + "/rf_2010n.dbf";
    if (!fs::exists(a) || fs::file_size(a) < 100) WriteTable(a, kRows);
    if (!fs::exists(b)) {
      fs::copy_file(a, b);
      auto t = TDbfTable::Open(b);
      TCdxIndex::Create(seekDir + "/rf_2010n.cdx", *t, {{"CNPJ_PRE", "CNPJ_PRE", "", false, false, false}});
    }
  }
};
TBigTable& Big() {
  static TBigTable b;
  return b;
}

void Query(benchmark::State& state, const std::string& folder) {
  TDbfOptions opt;
  opt.ReadOnly = true;
  TDbfConnection conn(folder, opt);
  int64_t rows = 0;
  for (auto _ : state) {
    TDbfQuery q(conn);
    q.SQL(" select * from RF_2010N n    where per_apur = ? and cnpj_pre = ? ");
    q.AddParam("2019-02");
    q.AddParam("00000011111146");
    q.Open();
    rows = q.RecordCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_Scan_TwoColumns_1M(benchmark::State& state) {
  Query(state, Big().scanDir);
}
void BM_Seek_TwoColumns_1M(benchmark::State& state) {
  Query(state, Big().seekDir);
}

// python3-dbfread reading the same table with the same condition, timed as a child process.
void BM_Dbfread_TwoColumns_1M(benchmark::State& state) {
  std::string cmd =
      "/usr/bin/python3 -c \"import dbfread,sys\n"
      "n=0\n"
      "for r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
      "  n += r['PER_APUR']=='2019-02' and r['CNPJ_PRE']=='00000011111146'\n"
      "print(n)\" " +
      Big().scanDir + "/rf_2010n.dbf";
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    char buf[64] = {};
    if (!p || !fgets(buf, sizeof buf, p)) state.SkipWithError("dbfread failed");
    if (p) pclose(p);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.counters["rows"] = std::atof(buf);
  }
}

// Appends, each its own locked and journaled operation, to a table with three tags.
// Arguments: appends per iteration; durable (1: flushed to disk before each unlock, the program's
// setting; 0: without the flushes, which shows the engine's own cost apart from the disk's);
// journal (1: kept open and reused by every write of the handle; 0: created and removed around
// each write, as the engine did before). Run the durable pair side by side with
// --benchmark_enable_random_interleaving=true and compare appends_per_s.
const std::vector<TCdxTagSpec> kThreeTags = {{"NO_REG", "NO_REG", "", false, false, false},
                                             {"PERCNPJ", "PER_APUR+CNPJ_PRE", "", false, false, false},
                                             {"RECIBO", "UPPER(NR_RECIBO)", "", false, false, false}};

void BM_Append_ThreeTags(benchmark::State& state) {
  const int appends = static_cast<int>(state.range(0));
  TDbfOptions opt;
  opt.Durable = state.range(1) != 0;
  opt.KeepJournalOpen = state.range(2) != 0;
  std::string dir = Folder("append");
  const std::vector<TCdxTagSpec>& tags = kThreeTags;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = dir + "/rf_hist.dbf";
    fs::remove(path + "-journal");
    WriteTable(path, 100);
    {
      auto t = TDbfTable::Open(path);
      TCdxIndex::Create(dir + "/rf_hist.cdx", *t, tags);
    }
    auto t = TDbfTable::Open(path, opt);
    int no = t->FieldIndex("NO_REG"), per = t->FieldIndex("PER_APUR"), cnpj = t->FieldIndex("CNPJ_PRE"),
        rec = t->FieldIndex("NR_RECIBO");
    state.ResumeTiming();
    for (int i = 0; i < appends; ++i)
      t->Append([&](TDbfRecord& r) {
        r.SetInteger(no, 101 + i);
        r.SetString(per, "2024-0" + std::to_string(1 + i % 9));
        r.SetString(cnpj, std::to_string(10000000000000ll + (i * 7919) % 100000));
        r.SetString(rec, "1." + std::to_string(i) + ".0000000000000000001");
      });
    state.PauseTiming();
    uint64_t grown = fs::file_size(dir + "/rf_hist.cdx");
    TCdxIndex::Create(dir + "/fresh.cdx", *t, tags);
    state.counters["cdx_kb"] = grown / 1024.0;
    state.counters["fresh_cdx_kb"] = fs::file_size(dir + "/fresh.cdx") / 1024.0;
    state.counters["check_findings"] = static_cast<double>(t->Index()->Check(*t, false).size());
    t.reset();
    state.ResumeTiming();
  }
  state.counters["appends_per_s"] =
      benchmark::Counter(static_cast<double>(appends) * state.iterations(), benchmark::Counter::kIsRate);
}

// The disk's floor for a durable write: a journal flushed before the table is touched, then the
// table (and its index, committed together) flushed before the lock is let go: two flushes one
// after the other, nothing else. The durable appends above are compared with it.
void BM_DiskFlushFloor(benchmark::State& state) {
  const int ops = static_cast<int>(state.range(0));
  std::string dir = Folder("floor");
  int journal = ::open((dir + "/journal").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int table = ::open((dir + "/table").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (journal < 0 || table < 0) {
    state.SkipWithError("não foi possível criar os arquivos de medida");
    return;
  }
  char bytes[128] = {};
  for (auto _ : state) {
    off_t end = 0;
    for (int i = 0; i < ops; ++i) {
      bool ok = ::pwrite(journal, bytes, sizeof bytes, 0) == sizeof bytes && ::fdatasync(journal) == 0 &&
                ::pwrite(table, bytes, sizeof bytes, end) == sizeof bytes && ::fdatasync(table) == 0;
      if (!ok) state.SkipWithError("falha de gravação na medida do disco");
      end += sizeof bytes;
    }
  }
  ::close(journal);
  ::close(table);
  state.counters["ops_per_s"] =
      benchmark::Counter(static_cast<double>(ops) * state.iterations(), benchmark::Counter::kIsRate);
}

// A period's receipt (a new NR_RECIBO, a key of the RECIBO tag) written durably into `rows` rows of
// a 1,000-row table with three tags, as one journalled write (UpdateMany). Compare the medians of
// rows:200 and rows:1 (printed with their ratio at the end).
void BM_ReceiptRows(benchmark::State& state) {
  const auto rows = static_cast<uint32_t>(state.range(0));
  std::string dir = Folder("receipt");
  std::string path = dir + "/rf_2010n.dbf";
  fs::remove(path + "-journal");
  WriteTable(path, 1000);
  {
    auto t = TDbfTable::Open(path);
    TCdxIndex::Create(dir + "/rf_2010n.cdx", *t, kThreeTags);
  }
  auto t = TDbfTable::Open(path);  // durable, as the program writes
  const int recibo = t->FieldIndex("NR_RECIBO");
  std::vector<uint32_t> period;
  for (uint32_t r = 301; r < 301 + rows; ++r) period.push_back(r);
  t->UpdateMany(period, [&](TDbfRecord& r) { r.SetString(recibo, "1.0.0"); });  // the journal exists
  int64_t n = 0;
  for (auto _ : state) {
    const std::string value = "1." + std::to_string(++n) + ".0000000000000000001";
    t->UpdateMany(period, [&](TDbfRecord& r) { r.SetString(recibo, value); });
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["check_findings"] = static_cast<double>(t->Index()->Check(*t, false).size());
}

}  // namespace

BENCHMARK(BM_Scan_TwoColumns_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seek_TwoColumns_1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbfread_TwoColumns_1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Append_ThreeTags)
    ->ArgNames({"appends", "durable", "journal_reused"})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Args({10000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_DiskFlushFloor)
    ->ArgName("ops")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReceiptRows)
    ->ArgName("rows")
    ->Arg(1)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

int main(int argc, char** argv) {
  return bench::RodarComRazoes(
      argc, argv,
      {{"BM_ReceiptRows/rows:200", "BM_ReceiptRows/rows:1"},
       {"BM_Append_ThreeTags/appends:1000/durable:1/journal_reused:1", "BM_DiskFlushFloor/ops:1000"}});
}
