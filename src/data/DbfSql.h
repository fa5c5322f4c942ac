// The small SQL dialect the window and the sourcing routines use over the company tables:
//   select * | alias.* | col[, col...] | max (col) [name] from TABLE [alias] [where cond [and cond]...]
//   update TABLE set col = value[, col = value...] [where ...]
//   delete from TABLE [where ...]
// with cond = `col = value` or `col <> value`, and value a literal ('text', number) or a `?`
// parameter bound in order. Names are case-insensitive. Values never become SQL text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

struct TSqlValue {
  bool IsParam = false;
  int Param = -1;       // index of the `?` (0-based)
  bool IsText = false;  // quoted literal
  std::string Literal;  // literal text as written (unquoted)
};

struct TSqlCondition {
  std::string Alias, Column;  // Column upper case
  bool NotEqual = false;
  TSqlValue Value;
};

struct TDbfStatement {
  enum TKind { skSelect, skUpdate, skDelete } Kind = skSelect;
  std::string Table, Alias;          // Table upper case
  bool Star = false;                 // * or alias.*
  std::vector<std::string> Columns;  // select col, col
  bool Max = false;
  std::string MaxColumn, MaxName;  // max (col) [name]
  std::vector<std::pair<std::string, TSqlValue>> Sets;
  std::vector<TSqlCondition> Where;
  int ParamCount = 0;

  // Throws EDbfError with the position of the first thing it does not accept.
  static TDbfStatement Parse(std::string_view sql);
};

}  // namespace data
