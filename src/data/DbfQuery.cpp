/*
 * Runs the engine's small SQL subset on the company tables. A connection opens each table once per
 * upper-cased name and keeps it until Disconnect. Prepare turns each WHERE condition into a
 * TMatcher that holds the value already converted to the field's type, so Match can test raw
 * record bytes, either through an index tag keyed on the compared field or by scanning records in
 * chunks. Open copies the matched records, or one MAX value, into the query for reading through
 * TDbfQueryField; ExecSQL applies an UPDATE or DELETE in one UpdateMany call and tests each row
 * again inside it.
 */
#include "DbfQuery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "CdxIndex.h"
#include "DbfCodePage.h"
#include "DbfFile.h"
#include "DbfValue.h"

namespace data {

namespace {

// Subtracting it turns a Julian day number into a day count where 30 December 1899 is 0, the scale
// AsDateTime returns.
constexpr int32_t kJdnOf18991230 = 2415019;

std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Accepts surrounding spaces, a comma as the decimal point and a leading '+', and fails unless the
// whole rest parses: " 1,5 " gives 1.5, while "1,5x" fails.
bool ToNumber(std::string_view s, double& v) {
  std::string t(TrimLeft(TrimRight(s)));
  std::replace(t.begin(), t.end(), ',', '.');
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A condition made ready for one table: compares raw field bytes.
struct TMatcher {
  const TDbfField* f = nullptr;
  bool notEqual = false;
  bool never = false;  // the value cannot occur in this field (e.g. unrepresentable text)
  std::string text;    // C: value in the table code page, right-trimmed
  double num = 0;      // numeric fields
  int32_t jdn = 0;     // D
  char log = 0;        // L: 'T', 'F' or 0 for empty

  bool Equal(std::string_view rec) const {
    if (never) return false;
    std::string_view raw = rec.substr(f->Offset, f->Length);
    switch (f->Type) {
      case 'C':
      case 'V':
        // Only trailing spaces are trimmed, so leading spaces still count.
        return TrimRight(raw) == text;
      case 'D':
        return ParseDate(raw) == jdn;
      case 'L': {
        char c = raw.empty() ? ' ' : raw[0];
        // T/t/Y/y map to 'T' and F/f/N/n to 'F'; any other byte, such as '?' or a space, equals a
        // condition whose value was not recognised (log 0).
        char v = (c == 'T' || c == 't' || c == 'Y' || c == 'y')   ? 'T'
                 : (c == 'F' || c == 'f' || c == 'N' || c == 'n') ? 'F'
                                                                  : 0;
        return v == log;
      }
      case 'I':
        return static_cast<int32_t>(GetLE32(raw.data())) == num;
      case 'Y':
        // Currency is stored scaled by 10000, so a value of 1.5 is compared as 15000.
        return ReadI64(raw.data()) == std::llround(num * 10000.0);
      case 'B':
        return ReadF64(raw.data()) == num;
      default: {
        double v = ParseNumber(raw);
        // Other numeric types allow a relative error: for num 2.5 the tolerance is 1e-9, and for
        // 1e6 it is 1e-3.
        return std::fabs(v - num) <= 1e-9 * std::max(1.0, std::fabs(num));
      }
    }
  }
  // A never matcher with notEqual passes every record, since no record can hold the value.
  bool Test(std::string_view rec) const { return Equal(rec) != notEqual; }
};

TMatcher Prepare(const TDbfTable& t, const TSqlCondition& c, const std::vector<std::string>& params) {
  TMatcher m;
  int fi = t.FieldIndex(c.Column);
  if (fi < 0) throw EDbfError("Coluna " + c.Column + " não encontrada na tabela " + t.Name());
  m.f = &t.Fields()[fi];
  m.notEqual = c.NotEqual;
  std::string v;
  bool isText = c.Value.IsText;
  if (c.Value.IsParam) {
    if (c.Value.Param >= static_cast<int>(params.size()))
      throw EDbfError("Parâmetro " + std::to_string(c.Value.Param + 1) + " não informado");
    v = params[c.Value.Param];
    // Parameter values always count as text, so a parameter that is not a number makes the numeric
    // case set never instead of throwing.
    isText = true;
  } else {
    v = c.Value.Literal;
  }
  switch (m.f->Type) {
    case 'C':
    case 'V':
      // A number compared with a character field compares the trimmed text.
      try {
        // A value the table's code page cannot represent cannot be stored, so it matches no record
        // instead of failing the query.
        m.text = std::string(TrimRight(TDbfCodePage::Get(t.CodePage()).FromUtf8(v)));
      } catch (const EDbfError&) {
        m.never = true;
      }
      break;
    case 'D': {
      // The date text is parsed by writing it into a blank record and reading the day number back,
      // so conditions follow the same date rules as stored values; a blank value leaves jdn at 0.
      TDbfRecord r = t.Blank();
      if (!IsBlank(v)) {
        r.SetString(fi, v);
        m.jdn = r.AsJulianDay(fi);
      }
      break;
    }
    case 'L': {
      std::string u = Upper(std::string(TrimLeft(TrimRight(v))));
      m.log = (u == "T" || u == "TRUE" || u == ".T." || u == "1" || u == "Y" || u == "S") ? 'T'
              : (u == "F" || u == "FALSE" || u == ".F." || u == "0" || u == "N")          ? 'F'
                                                                                          : 0;
      break;
    }
    default:
      // A blank value compares as 0; a literal that is not a number is an error, while a text or
      // parameter value simply matches nothing.
      if (IsBlank(v))
        m.num = 0;
      else if (!ToNumber(v, m.num)) {
        if (isText)
          m.never = true;
        else
          throw EDbfError("Valor \"" + v + "\" inválido para a coluna numérica " + c.Column);
      }
  }
  return m;
}

}  // namespace

// ---- connection

void TDbfConnection::Connect(const std::string& folder, const TDbfOptions& opt) {
  std::error_code ec;
  // The folder is checked before Disconnect, so a bad folder leaves the previous connection in
  // place.
  if (!std::filesystem::is_directory(folder, ec)) throw EDbfError("Pasta de dados não encontrada: " + folder);
  Disconnect();
  folder_ = folder;
  opt_ = opt;
}

void TDbfConnection::Disconnect() {
  tables_.clear();
  folder_.clear();
}

TDbfTable& TDbfConnection::Table(const std::string& name) {
  if (folder_.empty()) throw EDbfError("Conexão com a base de dados não está aberta");
  std::string key = Upper(name);
  auto& slot = tables_[key];
  // The table is opened on first use; if opening throws, the empty slot stays and the next call
  // tries again.
  if (!slot) slot = TDbfTable::OpenInFolder(folder_, name, opt_);
  return *slot;
}

// ---- query

void TDbfQuery::Close() {
  active_ = false;
  rows_.clear();
  names_.clear();
  fieldOf_.clear();
  max_.reset();
  pos_ = 0;
  table_ = nullptr;
}

void TDbfQuery::SQL(const std::string& text) {
  Close();
  sql_ = text;
  // Parameters belong to one statement text, so they must be added after SQL.
  params_.clear();
}

void TDbfQuery::AddParam(const std::string& text) {
  params_.push_back(text);
}
void TDbfQuery::AddParam(int64_t v) {
  params_.push_back(std::to_string(v));
}

bool TDbfQuery::IsSelect() const {
  return TDbfStatement::Parse(sql_).Kind == TDbfStatement::skSelect;
}

std::vector<uint32_t> TDbfQuery::Match(TDbfTable& t, const TDbfStatement& st) const {
  // An alias other than the statement's alias or table name is rejected before any record is read.
  for (const auto& c : st.Where)
    if (!c.Alias.empty() && c.Alias != st.Alias && c.Alias != st.Table)
      throw EDbfError("Apelido " + c.Alias + " desconhecido no comando");
  std::vector<TMatcher> ms;
  for (const auto& c : st.Where) ms.push_back(Prepare(t, c, params_));
  std::vector<uint32_t> out;
  auto live = [&](std::string_view rec) {
    // A leading '*' marks a deleted record, and such records never match.
    if (!rec.empty() && rec[0] == '*') return false;
    for (const auto& m : ms)
      if (!m.Test(rec)) return false;
    return true;
  };
  // Seek on a tag whose key is exactly a field compared with `=`.
  if (TCdxIndex* ix = t.Index()) {
    for (const auto& m : ms) {
      if (m.notEqual || m.never) continue;
      for (const auto& tag : ix->Tags()) {
        // Only a plain tag qualifies: no FOR filter and no collation, with a key expression equal
        // to the field's name once trimmed and upper-cased.
        if (!tag.Key || tag.For || !tag.Collation.empty()) continue;
        if (Upper(std::string(TrimLeft(TrimRight(tag.KeyExpr)))) != m.f->Name) continue;
        std::string prefix;
        if (m.f->Type == 'C' && tag.KeyType == 'C') {
          // Seek only gathers candidates; live below tests every condition again, so a candidate
          // that merely shares the key prefix is dropped.
          prefix = m.text;
        } else if ((m.f->Type == 'N' || m.f->Type == 'F') && tag.KeyType == 'N') {
          TXValue v;
          v.Type = 'N';
          v.Num = m.num;
          prefix = ix->EncodeKey(tag, v);
        } else {
          continue;
        }
        std::vector<uint32_t> recs;
        ix->Seek(tag, prefix, [&](std::string_view, uint32_t r) {
          recs.push_back(r);
          return true;
        });
        // Sorting gives the index path the same record-number order as the scan.
        std::sort(recs.begin(), recs.end());
        uint32_t count = t.RecordCount();
        std::string buf;
        for (uint32_t r : recs) {
          if (r == 0 || r > count || t.ReadRaw(r, 1, buf) != 1) continue;
          if (live(buf)) out.push_back(r);
        }
        // The first usable tag decides, and live applies the remaining conditions.
        return out;
      }
    }
  }
  uint32_t count = t.RecordCount();
  std::string buf;
  const uint32_t chunk = 8192;
  // Reads up to 8192 records per call, and count - first + 1 caps the last chunk: 20000 records
  // are read as 8192, 8192 and 3616.
  for (uint32_t first = 1; first <= count; first += chunk) {
    uint32_t n = t.ReadRaw(first, std::min(chunk, count - first + 1), buf);
    for (uint32_t i = 0; i < n; ++i) {
      std::string_view rec(buf.data() + static_cast<size_t>(i) * t.RecordLength(), t.RecordLength());
      if (live(rec)) out.push_back(first + i);
    }
    // A read that returns nothing stops the scan, as when the file holds fewer records than count.
    if (n == 0) break;
  }
  return out;
}

void TDbfQuery::Open() {
  Close();
  TDbfStatement st = TDbfStatement::Parse(sql_);
  if (st.Kind != TDbfStatement::skSelect) throw EDbfError("Open exige um select; use ExecSQL");
  if (static_cast<int>(params_.size()) < st.ParamCount)
    throw EDbfError("Parâmetros insuficientes para o comando");
  TDbfTable& t = conn_->Table(st.Table);
  table_ = &t;
  std::vector<uint32_t> recs = Match(t, st);
  // MAX yields a single row holding the greatest non-empty value of the column among the matched
  // records; on a tie the first record is kept.
  if (st.Max) {
    int fi = t.FieldIndex(st.MaxColumn);
    if (fi < 0) throw EDbfError("Coluna " + st.MaxColumn + " não encontrada na tabela " + t.Name());
    const TDbfField& f = t.Fields()[fi];
    names_ = {st.MaxName};
    std::optional<TDbfRecord> best;
    for (uint32_t r : recs) {
      TDbfRecord rec = t.Read(r);
      if (rec.IsEmpty(fi)) continue;
      // Text compares by its string value byte by byte, dates by day number, and every other type
      // as a float.
      bool better;
      if (!best)
        better = true;
      else if (f.Type == 'C')
        better = rec.AsString(fi) > best->AsString(fi);
      else if (f.Type == 'D')
        better = rec.AsJulianDay(fi) > best->AsJulianDay(fi);
      else
        better = rec.AsFloat(fi) > best->AsFloat(fi);
      if (better) best = std::move(rec);
    }
    // When no record has a value, the result is "", which IsNull reports as null.
    max_ = best ? best->AsString(fi) : std::string();
    maxType_ = f.Type;
    // The blank record only gives the cursor one row; FieldByName reads the aggregate from max_.
    rows_.push_back(t.Blank());  // one row holding the aggregate
  } else {
    // Rows are read at Open, so later changes to the table are not seen until the query is opened
    // again.
    for (uint32_t r : recs) rows_.push_back(t.Read(r));
    if (st.Star) {
      for (size_t i = 0; i < t.Fields().size(); ++i)
        if (!t.Fields()[i].Hidden) {
          names_.push_back(t.Fields()[i].Name);
          fieldOf_.push_back(static_cast<int>(i));
        }
    } else {
      for (const auto& c : st.Columns) {
        names_.push_back(c);
        fieldOf_.push_back(t.FieldIndexOrThrow(c));
      }
    }
  }
  active_ = true;
  pos_ = 0;
}

int TDbfQuery::ExecSQL() {
  Close();
  TDbfStatement st = TDbfStatement::Parse(sql_);
  if (st.Kind == TDbfStatement::skSelect) {
    Open();
    return RecordCount();
  }
  if (static_cast<int>(params_.size()) < st.ParamCount)
    throw EDbfError("Parâmetros insuficientes para o comando");
  TDbfTable& t = conn_->Table(st.Table);
  std::vector<std::pair<int, std::string>> sets;
  for (const auto& [col, v] : st.Sets) {
    std::string val = v.IsParam ? params_.at(v.Param) : v.Literal;
    sets.emplace_back(t.FieldIndexOrThrow(col), val);
  }
  std::vector<TMatcher> ms;
  for (const auto& c : st.Where) ms.push_back(Prepare(t, c, params_));
  // One journalled write for the whole statement: every matched row changes, or none does.
  int changed = 0;
  t.UpdateMany(Match(t, st), [&](TDbfRecord& rec) {
    // The row may have changed since it was matched: test again under the lock.
    if (rec.Deleted()) return;
    for (const auto& m : ms)
      if (!m.Test(rec.Bytes())) return;
    // Only rows that pass the second test are counted, so the result can be lower than the number
    // matched.
    ++changed;
    if (st.Kind == TDbfStatement::skDelete)
      rec.SetDeleted(true);
    else
      for (const auto& [fi, val] : sets) rec.SetString(fi, val);
  });
  return changed;
}

uint32_t TDbfQuery::RecNo() const {
  return Eof() ? 0 : rows_[pos_].RecNo();
}

TDbfQueryField TDbfQuery::FieldByName(const std::string& name) const {
  if (!active_) throw EDbfError("A consulta não está aberta");
  TDbfQueryField f;
  std::string up = Upper(name);
  if (max_) {
    if (up != Upper(names_[0])) throw EDbfError("Campo " + up + " não encontrado");
    // The field points into max_, and rec_ below points into rows_, so a TDbfQueryField is valid
    // only until the query is closed or reopened.
    f.computed_ = &*max_;
    f.computedType_ = maxType_;
    return f;
  }
  int fi = -1;
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == up) fi = fieldOf_[i];
  if (fi < 0) throw EDbfError("Campo " + up + " não encontrado");
  if (Eof()) throw EDbfError("Não há registro corrente");
  f.rec_ = &rows_[pos_];
  f.field_ = fi;
  return f;
}

std::string TDbfQuery::Diagnostic() const {
  std::string s = sql_;
  if (!params_.empty()) {
    s += "\r\n-- parâmetros:";
    for (size_t i = 0; i < params_.size(); ++i) {
      s.append(1, ' ').append(std::to_string(i + 1)).append("='");
      for (char c : params_[i]) {
        // Single quotes are doubled: a parameter d'agua shows as 1='d''agua'.
        if (c == '\'') s.push_back('\'');
        s.push_back(c);
      }
      s.push_back('\'');
    }
  }
  return s;
}

// ---- field

std::string TDbfQueryField::AsString() const {
  return computed_ ? *computed_ : rec_->AsString(field_);
}
bool TDbfQueryField::IsNull() const {
  return computed_ ? computed_->empty() : rec_->IsEmpty(field_);
}

int64_t TDbfQueryField::AsInteger() const {
  if (!computed_) return rec_->AsInteger(field_);
  double v = 0;
  // An empty aggregate reads as 0; any other text must parse fully through ToNumber and is then
  // rounded to the nearest integer.
  if (!computed_->empty() && !ToNumber(*computed_, v))
    throw EDbfError("\"" + *computed_ + "\" não é um inteiro");
  return std::llround(v);
}
double TDbfQueryField::AsFloat() const {
  if (!computed_) return rec_->AsFloat(field_);
  double v = 0;
  if (!computed_->empty() && !ToNumber(*computed_, v))
    throw EDbfError("\"" + *computed_ + "\" não é um número");
  return v;
}
int64_t TDbfQueryField::AsCurrency() const {
  // Scaled by 10000 like currency fields, so "12,34" gives 123400.
  return computed_ ? std::llround(AsFloat() * 10000.0) : rec_->AsCurrency(field_);
}
double TDbfQueryField::AsDateTime() const {
  if (computed_) {
    int d, m, y;
    // An aggregate date is read as day/month/year text; text in any other form gives 0.
    if (std::sscanf(computed_->c_str(), "%d/%d/%d", &d, &m, &y) == 3)
      return JulianDay(y, m, d) - kJdnOf18991230;
    return 0;
  }
  const TDbfField& f = rec_->Table().Fields().at(field_);
  if (f.Type == 'T') {
    std::string_view raw = std::string_view(rec_->Bytes()).substr(f.Offset, 8);
    int32_t jdn = static_cast<int32_t>(GetLE32(raw.data()));
    int32_t ms = static_cast<int32_t>(GetLE32(raw.data() + 4));
    // A T field stores a day number and the milliseconds of that day, each 32-bit little-endian:
    // day 2415020 with 43200000 ms gives 1.5, and day 0 means empty.
    return jdn == 0 ? 0 : jdn - kJdnOf18991230 + ms / 86400000.0;
  }
  int32_t j = rec_->AsJulianDay(field_);
  return j == 0 ? 0 : j - kJdnOf18991230;
}

// Returns the number of the first live record whose field equals value, or 0. It always does a
// full scan and handles value as text, so an unparseable number finds nothing.
uint32_t LocateRecord(const TDbfTable& table, const std::string& field, const std::string& value) {
  TSqlCondition c;
  c.Column = Upper(field);
  c.Value.IsText = true;
  c.Value.Literal = value;
  TMatcher m = Prepare(table, c, {});
  uint32_t count = table.RecordCount();
  std::string buf;
  for (uint32_t first = 1; first <= count; first += 8192) {
    uint32_t n = table.ReadRaw(first, std::min<uint32_t>(8192, count - first + 1), buf);
    for (uint32_t i = 0; i < n; ++i) {
      std::string_view rec(buf.data() + static_cast<size_t>(i) * table.RecordLength(), table.RecordLength());
      if (rec[0] != '*' && m.Test(rec)) return first + i;
    }
    if (n == 0) break;
  }
  return 0;
}

}  // namespace data
