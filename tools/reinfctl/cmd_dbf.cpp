// reinfctl dbf: the support tool over the company-database engine.
//   info TABLE.dbf | dump TABLE.dbf [--csv] | check TABLE.dbf
//   query FOLDER "SQL" [PARAM...] | append FOLDER TABLE FIELD=VALUE...
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "CdxIndex.h"
#include "Command.h"
#include "DbfQuery.h"
#include "DbfTable.h"

namespace {

using namespace data;

// Formats the value as "0x" plus at least two uppercase hex digits. For example, 3 gives "0x03"
// and 0x1F5 gives "0x1F5". Info uses it for the version, code-page mark, flags and tag options.
std::string Hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}

// The value is quoted only when it holds a comma, quote, CR or LF, and each quote inside is
// doubled. For example, a"b,c becomes "a""b,c". Any other value is returned unchanged.
std::string Csv(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// Run fills this before any verb runs. Every verb copies it or passes it on, so the lock timeout
// and the stderr logger apply to all of them.
TDbfOptions gOptions;  // --lock-timeout, and repairs reported on standard error

// info, dump and check: a damaged table shows the records its file holds (check says why).
TDbfOptions ReadOnly() {
  // Starts from gOptions so the timeout and logger still apply, then forces read-only and damaged
  // reading for info, dump and check.
  TDbfOptions o = gOptions;
  o.ReadOnly = true;
  o.ReadDamaged = true;
  return o;
}

int Info(const std::string& path) {
  TDbfOptions opt = ReadOnly();
  auto t = TDbfTable::Open(path, opt);
  // Records are numbered from 1 to RecordCount inclusive, and the count includes deleted ones.
  // Each record is read to count them. For example, 10 in the file with 3 deleted prints records =
  // 7 and deleted = 3.
  uint32_t n = t->RecordCount(), deleted = 0;
  for (uint32_t i = 1; i <= n; ++i)
    if (t->Read(i).Deleted()) ++deleted;
  std::cout << "table = " << t->Name() << "\n"
            << "version = " << Hex(t->Version()) << "\n"
            << "codepage = " << t->CodePage() << " (mark " << Hex(t->CodePageMark()) << ")\n"
            << "flags = " << Hex(t->TableFlags()) << "\n"
            << "records = " << (n - deleted) << "\n"
            << "deleted = " << deleted << "\n";
  // Damage() is empty for an intact table, so this line appears only for a damaged one.
  if (std::string d = t->Damage(); !d.empty()) std::cout << "damaged = " << d << "\n";
  for (const auto& f : t->Fields()) {
    if (f.Hidden) continue;
    std::cout << "field " << f.Name << " " << f.Type << "(" << f.Length;
    // Decimals are shown only when nonzero, as in N(10,2) but C(30). The cast makes the value
    // print as a number.
    if (f.Decimals) std::cout << "," << int(f.Decimals);
    std::cout << ")\n";
  }
  // A null Index() means no CDX is attached, and then no index lines are printed.
  if (auto* ix = t->Index()) {
    std::cout << "index = " << ix->Path() << "\n";
    for (const auto& tag : ix->Tags()) {
      std::cout << "tag " << tag.Name << " key \"" << tag.KeyExpr << "\"";
      if (!tag.ForExpr.empty()) std::cout << " for \"" << tag.ForExpr << "\"";
      std::cout << " options " << Hex(tag.Options) << " keylen " << tag.KeyLength;
      if (tag.Unique()) std::cout << " unique";
      if (tag.Candidate()) std::cout << " candidate";
      if (tag.Descending) std::cout << " descending";
      std::cout << " collation " << (tag.Collation.empty() ? "MACHINE" : tag.Collation);
      // A tag whose expression could not be handled still gets its line, with the error in
      // brackets at the end.
      if (!tag.ExprError.empty()) std::cout << " [" << tag.ExprError << "]";
      std::cout << "\n";
    }
  }
  return 0;
}

int Dump(const std::string& path, bool csv) {
  TDbfOptions opt = ReadOnly();
  auto t = TDbfTable::Open(path, opt);
  const auto& fs = t->Fields();
  // The separator is a tab unless --csv is given. Values are quoted only in the CSV form.
  std::string sep = csv ? "," : "\t";
  bool first = true;
  for (const auto& f : fs) {
    if (f.Hidden) continue;
    std::cout << (first ? "" : sep) << f.Name;
    first = false;
  }
  std::cout << "\n";
  uint32_t n = t->RecordCount();
  for (uint32_t i = 1; i <= n; ++i) {
    TDbfRecord r = t->Read(i);
    // Deleted records are skipped, so the rows match the "records" count of info.
    if (r.Deleted()) continue;
    first = true;
    // k walks the full field list, hidden fields included, because AsString takes the position in
    // that list. Hidden positions are skipped, so the columns line up with the header.
    for (size_t k = 0; k < fs.size(); ++k) {
      if (fs[k].Hidden) continue;
      std::string v = r.AsString(static_cast<int>(k));
      std::cout << (first ? "" : sep) << (csv ? Csv(v) : v);
      first = false;
    }
    std::cout << "\n";
  }
  return 0;
}

// The table's header against its file, journals kept aside by a recovery, then the index.
int Check(const std::string& path) {
  TDbfOptions opt = ReadOnly();
  auto t = TDbfTable::Open(path, opt);
  int rc = 0;
  // Kept journals are listed but do not change the exit code.
  for (const auto& kept : t->KeptJournals())
    std::cout << t->Name() << ": diário de uma gravação interrompida que não pôde ser desfeita: " << kept
              << "\n";
  std::string damage = t->Damage();
  // Damage makes the exit code 1, but the index is still checked afterwards.
  if (!damage.empty()) {
    std::cout << t->Name() << ": tabela danificada: " << damage << "\n";
    rc = 1;
  }
  auto* ix = t->Index();
  if (!ix) {
    // The note about a missing index is printed only when nothing else was reported. An unindexed
    // table on its own exits with 0.
    if (rc == 0) std::cout << t->Name() << ": sem índice CDX\n";
    return rc;
  }
  // Only the first finding is printed, and any finding returns 1.
  auto findings = ix->Check(*t, true);
  if (!findings.empty()) {
    std::cout << t->Name() << ": " << findings.front() << "\n";
    return 1;
  }
  // With damage but a clean index, this success line is not printed and the code stays 1.
  if (rc == 0) std::cout << t->Name() << ": " << ix->Tags().size() << " tags ok\n";
  return rc;
}

int Query(const std::string& folder, const std::string& sql, const std::vector<std::string>& params) {
  TDbfConnection conn(folder, gOptions);
  TDbfQuery q(conn);
  q.SQL(sql);
  // Parameters are bound in command-line order.
  for (const auto& p : params) q.AddParam(p);
  // A SELECT is opened and printed tab-separated, with a header and a row count. Any other
  // statement is executed and only the number of changed rows is printed.
  if (q.IsSelect()) {
    q.Open();
    const auto& cols = q.FieldNames();
    for (size_t i = 0; i < cols.size(); ++i) std::cout << (i ? "\t" : "") << cols[i];
    std::cout << "\n";
    for (q.First(); !q.Eof(); q.Next()) {
      for (size_t i = 0; i < cols.size(); ++i)
        std::cout << (i ? "\t" : "") << q.FieldByName(cols[i]).AsString();
      std::cout << "\n";
    }
    std::cout << "(" << q.RecordCount() << " linhas)\n";
  } else {
    int n = q.ExecSQL();
    std::cout << n << " linhas alteradas\n";
  }
  return 0;
}

int Append(const std::string& folder, const std::string& table, const std::vector<std::string>& assigns) {
  auto t = TDbfTable::OpenInFolder(folder, table, gOptions);
  std::vector<std::pair<int, std::string>> values;
  for (const auto& a : assigns) {
    // The split is at the first '=', so NOME=a=b sets NOME to "a=b", and an empty value is
    // allowed.
    auto eq = a.find('=');
    if (eq == std::string::npos) throw EDbfError("Esperado CAMPO=VALOR: " + a);
    // Every field name is resolved before the record is appended, so an unknown name throws before
    // anything is written.
    values.emplace_back(t->FieldIndexOrThrow(a.substr(0, eq)), a.substr(eq + 1));
  }
  uint32_t recno = t->Append([&](TDbfRecord& r) {
    // Assignments run in argument order, so a field named twice is set last by its later
    // assignment.
    for (const auto& [f, v] : values) r.SetString(f, v);
  });
  std::cout << "registro " << recno << " incluído\n";
  return 0;
}

int Run(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  if (args.empty()) return reinfctl::Fail("dbf: falta o verbo (info, dump, check, query, append)");
  std::string verb = args[0];
  args.erase(args.begin());
  std::string timeout;
  // The option is taken before dispatch, so it may appear anywhere after the verb. atoi gives 0
  // for text that is not a number.
  if (reinfctl::TakeOption(args, "--lock-timeout", timeout))
    gOptions.LockTimeoutMs = std::atoi(timeout.c_str());
  gOptions.Log = [](const std::string& m) { std::cerr << "reinfctl: " << m << "\n"; };
  try {
    if (verb == "info" && args.size() == 1) return Info(args[0]);
    if (verb == "dump") {
      // --csv is removed before counting, so both orders leave one argument. Any other count falls
      // through to the usage message.
      bool csv = reinfctl::TakeFlag(args, "--csv");
      if (args.size() == 1) return Dump(args[0], csv);
    }
    if (verb == "check" && args.size() == 1) return Check(args[0]);
    if (verb == "query" && args.size() >= 2)
      return Query(args[0], args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (verb == "append" && args.size() >= 2)
      return Append(args[0], args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    return reinfctl::Fail("dbf: uso inválido; veja reinfctl --help");
  } catch (const EDbfError& e) {
    std::cerr << "reinfctl: " << e.what() << "\n";
    return 2;
  }
}

const reinfctl::RegisterCommand kDbf({"dbf",
                                      "info|dump [--csv]|check TABLE.dbf | query FOLDER \"SQL\" [PARAM...] | "
                                      "append FOLDER TABLE FIELD=VALUE... [--lock-timeout MS]",
                                      "lê, confere e grava tabelas DBF/CDX da empresa", &Run});

}  // namespace
