// The connection to a company folder and the query object the program reuses: set the SQL
// text, bind the `?` parameters in order, open (select) or execute (update, delete), then
// read the rows: record count, first/next/end, fields by name as text, integer, float,
// currency and date. Deleted rows are hidden.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DbfSql.h"
#include "DbfTable.h"

namespace data {

class TDbfConnection {
 public:
  TDbfConnection() = default;
  explicit TDbfConnection(const std::string& folder, const TDbfOptions& opt = {}) { Connect(folder, opt); }
  // Fails when the folder does not exist.
  void Connect(const std::string& folder, const TDbfOptions& opt = {});
  void Disconnect();
  bool Connected() const { return !folder_.empty(); }
  const std::string& Path() const { return folder_; }
  const TDbfOptions& Options() const { return opt_; }
  // Table of the folder by name (checked, case-insensitive on disk); kept open while connected.
  TDbfTable& Table(const std::string& name);

 private:
  std::string folder_;
  TDbfOptions opt_;
  std::map<std::string, std::unique_ptr<TDbfTable>> tables_;
};

// One field of the current row.
class TDbfQueryField {
 public:
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  int64_t AsCurrency() const;  // value x 10 000
  double AsDateTime() const;   // days since 1899-12-30; 0 when empty
  bool IsNull() const;

 private:
  friend class TDbfQuery;
  const TDbfRecord* rec_ = nullptr;
  int field_ = -1;
  const std::string* computed_ = nullptr;  // max() result as text
  char computedType_ = 'C';
};

class TDbfQuery {
 public:
  explicit TDbfQuery(TDbfConnection& conn) : conn_(&conn) {}
  void Close();
  void SQL(const std::string& text);  // replaces the statement and clears the parameters
  const std::string& SQLText() const { return sql_; }
  void AddParam(const std::string& text);
  void AddParam(int64_t value);
  bool IsSelect() const;

  void Open();    // select
  int ExecSQL();  // update / delete: rows changed, every row in one journalled write (all or none)
  bool Active() const { return active_; }

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  void First() { pos_ = 0; }
  void Next() {
    if (pos_ < rows_.size()) ++pos_;
  }
  bool Eof() const { return pos_ >= rows_.size(); }
  const std::vector<std::string>& FieldNames() const { return names_; }
  TDbfQueryField FieldByName(const std::string& name) const;  // missing field: EDbfError
  uint32_t RecNo() const;

  // The statement and its parameters, for the diagnostic file.
  std::string Diagnostic() const;

 private:
  std::vector<uint32_t> Match(TDbfTable& t, const TDbfStatement& st) const;
  TDbfConnection* conn_;
  std::string sql_;
  std::vector<std::string> params_;
  bool active_ = false;
  TDbfTable* table_ = nullptr;
  std::vector<TDbfRecord> rows_;
  std::vector<std::string> names_;
  std::vector<int> fieldOf_;
  std::optional<std::string> max_;
  char maxType_ = 'C';
  size_t pos_ = 0;
};

// First live row whose field holds exactly value (case-sensitive, trailing blanks ignored); 0 if none.
uint32_t LocateRecord(const TDbfTable& table, const std::string& field, const std::string& value);

}  // namespace data
