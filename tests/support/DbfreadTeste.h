// Test support: the rows of a DBF table as python3-dbfread (a reader the project did not write) reads
// them: live rows only, in file order, text decoded from cp850 (the suite's code page, also when the
// header names none), each value as Python prints it (an empty numeric field is "None").
#pragma once

#include <string>
#include <vector>

#include "ComandoTeste.h"

namespace teste {

// One line per live row: the values of `campos`, joined by '|'.
inline std::vector<std::string> LinhasDbfread(const std::string& tabela,
                                              const std::vector<std::string>& campos) {
  std::string argumentos;
  for (const auto& c : campos) argumentos += " " + Citar(c);
  const SaidaComando r =
      RodarComando("/usr/bin/python3 -c " +
                   Citar("import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                         "  print('|'.join(str(r[c]) for c in sys.argv[2:]))\n") +
                   " " + Citar(tabela) + argumentos);
  std::vector<std::string> linhas;
  std::string l;
  for (char c : r.out) {
    if (c != '\n') {
      l += c;
      continue;
    }
    linhas.push_back(l);
    l.clear();
  }
  return linhas;
}

// One value per live row.
inline std::vector<std::string> ColunaDbfread(const std::string& tabela, const std::string& campo) {
  return LinhasDbfread(tabela, {campo});
}

}  // namespace teste
