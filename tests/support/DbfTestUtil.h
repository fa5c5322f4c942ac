// Helpers of the data tests: the DBF fixtures copied into a temporary folder, and the independent tools
// run through the shell.
#pragma once

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ArquivosTeste.h"
#include "ComandoTeste.h"
#include "PastaTemporaria.h"

namespace dbftest {

namespace fs = std::filesystem;

using teste::Citar;
using teste::LerArquivo;
using teste::PastaTemporaria;

inline std::string FixtureDir() {
  return std::string(TAVO_SHARED_DIR) + "/fixtures/dbf";
}

// Copies every file of a fixture folder (writable) into dir; returns dir.
inline std::string CopyFixture(const std::string& folder, const PastaTemporaria& dir) {
  for (const auto& e : fs::directory_iterator(FixtureDir() + "/" + folder)) {
    fs::path to = dir.Caminho() / e.path().filename();
    fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  }
  return dir.Caminho().string();
}

// Runs a shell command line (redirections and chains included); returns its standard output, and its
// exit status in *status. Its standard error goes on to the test's.
inline std::string Shell(const std::string& cmd, int* status = nullptr) {
  const teste::SaidaComando s = teste::RodarComando("{ " + cmd + "\n}");
  std::fputs(s.err.c_str(), stderr);
  if (status) *status = s.codigo;
  return s.out;
}

inline std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

}  // namespace dbftest
