/*
 * Turns a statement text into a TDbfStatement in two passes. Lex splits the whole text into tokens
 * and ends the list with an End token. TParser then walks the tokens with the cursor p and fills
 * st as it accepts each clause. Lex upper-cases words, so keyword checks and stored names are all
 * upper case. Every rejection throws EDbfError with a 1-based character position, and each `?`
 * gets the next index in the order it appears.
 */
#include "DbfSql.h"

#include <cctype>

#include "DbfError.h"

namespace data {

namespace {

// One token: its kind, its text (unquoted for strings) and its 0-based offset in the statement,
// which is used only for error positions.
struct TTok {
  enum K { Ident, Str, Num, Sym, End } k = End;
  std::string s;
  size_t pos = 0;
};

std::vector<TTok> Lex(std::string_view q) {
  std::vector<TTok> out;
  size_t i = 0;
  while (i < q.size()) {
    char c = q[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    TTok t;
    t.pos = i;
    // Words are upper-cased here, so "select cod from cli" yields SELECT, COD, FROM and CLI.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t b = i;
      while (i < q.size() && (std::isalnum(static_cast<unsigned char>(q[i])) || q[i] == '_')) ++i;
      t.k = TTok::Ident;
      t.s = std::string(q.substr(b, i - b));
      for (auto& ch : t.s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    } else if (c == '\'') {
      t.k = TTok::Str;
      ++i;
      for (;;) {
        if (i >= q.size())
          throw EDbfError("SQL: texto sem apóstrofo final na posição " + std::to_string(t.pos + 1));
        if (q[i] == '\'') {
          // A doubled apostrophe inside quotes stands for one apostrophe: 'D''AVILA' gives
          // D'AVILA, and the loop continues past both characters.
          if (i + 1 < q.size() && q[i + 1] == '\'') {
            t.s += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.s += q[i++];
      }
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               ((c == '-' || c == '.') && i + 1 < q.size() &&
                std::isdigit(static_cast<unsigned char>(q[i + 1])))) {
      // A number may begin with '-' or '.' only when a digit follows it; after that, digits and
      // dots are taken together, so "-1.5" is one Num token.
      size_t b = i++;
      while (i < q.size() && (std::isdigit(static_cast<unsigned char>(q[i])) || q[i] == '.')) ++i;
      t.k = TTok::Num;
      t.s = std::string(q.substr(b, i - b));
    } else if (c == '<' && i + 1 < q.size() && q[i + 1] == '>') {
      t.k = TTok::Sym;
      t.s = "<>";
      i += 2;
    } else if (c == '!' && i + 1 < q.size() && q[i + 1] == '=') {
      // "!=" becomes the same "<>" token, so the parser only has to check one spelling.
      t.k = TTok::Sym;
      t.s = "<>";
      i += 2;
    } else if (std::string_view("=*,().?;").find(c) != std::string_view::npos) {
      t.k = TTok::Sym;
      t.s = std::string(1, c);
      ++i;
    } else {
      throw EDbfError("SQL: caractere inesperado '" + std::string(1, c) + "' na posição " +
                      std::to_string(i + 1));
    }
    out.push_back(std::move(t));
  }
  // The End token's position is the text length, so an error at the end reports one past the last
  // character.
  TTok end;
  end.pos = q.size();
  out.push_back(end);
  return out;
}

struct TParser {
  std::vector<TTok> t;
  size_t p = 0;
  TDbfStatement st;

  // Peek never runs past the vector because the parser never consumes the End token.
  const TTok& Peek() const { return t[p]; }
  [[noreturn]] void Fail(const std::string& want) const {
    throw EDbfError("SQL: esperado " + want + " na posição " + std::to_string(Peek().pos + 1));
  }
  bool IsWord(const char* w) const { return Peek().k == TTok::Ident && Peek().s == w; }
  bool IsSym(const char* s) const { return Peek().k == TTok::Sym && Peek().s == s; }
  void Word(const char* w) {
    if (!IsWord(w)) Fail(w);
    ++p;
  }
  void Sym(const char* s) {
    if (!IsSym(s)) Fail(std::string("'") + s + "'");
    ++p;
  }
  std::string Ident(const char* what) {
    if (Peek().k != TTok::Ident) Fail(what);
    return t[p++].s;
  }
  // These are words that may follow a table name or max(col). Because they cannot be taken as an
  // alias, "from CLI where" does not make WHERE the alias.
  static bool Reserved(const std::string& s) {
    return s == "WHERE" || s == "AND" || s == "FROM" || s == "SET" || s == "OR" || s == "ORDER" ||
           s == "GROUP";
  }
  // [alias.]column
  void ColRef(std::string& alias, std::string& col) {
    std::string a = Ident("nome de coluna");
    if (IsSym(".")) {
      ++p;
      alias = a;
      col = Ident("nome de coluna");
    } else {
      col = a;
    }
  }
  // Consumes one literal or `?`. A number keeps its written text, so 10 stays "10". A `?` takes
  // the next index from ParamCount, shared by the SET and WHERE clauses.
  TSqlValue Value() {
    TSqlValue v;
    const TTok& k = Peek();
    if (k.k == TTok::Str) {
      v.IsText = true;
      v.Literal = k.s;
      ++p;
      return v;
    }
    if (k.k == TTok::Num) {
      v.Literal = k.s;
      ++p;
      return v;
    }
    if (IsSym("?")) {
      v.IsParam = true;
      v.Param = st.ParamCount++;
      ++p;
      return v;
    }
    Fail("um valor ('texto', número ou ?)");
  }
  void TableRef() {
    st.Table = Ident("nome de tabela");
    if (Peek().k == TTok::Ident && !Reserved(Peek().s)) st.Alias = t[p++].s;
  }
  // Conditions are joined only by AND. Any other word after a condition ends the loop, and Done
  // then rejects whatever is left.
  void Where() {
    if (!IsWord("WHERE")) return;
    ++p;
    for (;;) {
      TSqlCondition c;
      ColRef(c.Alias, c.Column);
      if (IsSym("="))
        ++p;
      else if (IsSym("<>")) {
        ++p;
        c.NotEqual = true;
      } else
        Fail("'=' ou '<>'");
      c.Value = Value();
      st.Where.push_back(std::move(c));
      if (!IsWord("AND")) break;
      ++p;
    }
  }
  // Allows one trailing semicolon; anything after it fails.
  void Done() {
    if (IsSym(";")) ++p;
    if (Peek().k != TTok::End) Fail("fim do comando");
  }

  void Parse() {
    if (IsWord("SELECT")) {
      ++p;
      st.Kind = TDbfStatement::skSelect;
      if (IsSym("*")) {
        ++p;
        st.Star = true;
      } else if (IsWord("MAX") && t[p + 1].k == TTok::Sym && t[p + 1].s == "(") {
        p += 2;
        std::string alias;
        ColRef(alias, st.MaxColumn);
        Sym(")");
        st.Max = true;
        st.MaxName = "MAX";
        if (Peek().k == TTok::Ident && !Reserved(Peek().s)) st.MaxName = t[p++].s;
      } else if (Peek().k == TTok::Ident && t[p + 1].k == TTok::Sym && t[p + 1].s == "." &&
                 t[p + 2].k == TTok::Sym && t[p + 2].s == "*") {
        // Matches the alias.* form; the alias is not compared with the table's alias.
        p += 3;
        st.Star = true;
      } else {
        for (;;) {
          std::string alias, col;
          ColRef(alias, col);
          // Only the column name is kept; a leading alias is dropped.
          st.Columns.push_back(col);
          if (!IsSym(",")) break;
          ++p;
        }
      }
      Word("FROM");
      TableRef();
      Where();
    } else if (IsWord("UPDATE")) {
      ++p;
      st.Kind = TDbfStatement::skUpdate;
      TableRef();
      Word("SET");
      for (;;) {
        std::string alias, col;
        ColRef(alias, col);
        Sym("=");
        // Each SET pair keeps its order, so `?` parameters bind left to right.
        st.Sets.emplace_back(col, Value());
        if (!IsSym(",")) break;
        ++p;
      }
      Where();
    } else if (IsWord("DELETE")) {
      ++p;
      st.Kind = TDbfStatement::skDelete;
      Word("FROM");
      TableRef();
      Where();
    } else {
      Fail("select, update ou delete");
    }
    Done();
  }
};

}  // namespace

// Lex runs over the whole text before parsing, so a lexical error is reported before any grammar
// error.
TDbfStatement TDbfStatement::Parse(std::string_view sql) {
  TParser ps;
  ps.t = Lex(sql);
  ps.Parse();
  return std::move(ps.st);
}

}  // namespace data
