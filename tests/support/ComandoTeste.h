// Test support: runs a command line through the shell and keeps what a test checks of it (exit
// code, standard output, standard error). Used by the tests that run reinfctl as a separate process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ArquivosTeste.h"

namespace teste {

struct SaidaComando {
  int codigo = -1;  // exit code; -1 when the command could not run or did not exit normally
  std::string out;
  std::string err;
};

// Runs `comando` (a shell command line, already quoted by the caller); standard error goes through
// a temporary file of this process, removed afterwards.
inline SaidaComando RodarComando(const std::string& comando) {
  static int serie = 0;
  const auto errArq = std::filesystem::temp_directory_path() /
                      ("tavo-teste-err-" + std::to_string(::getpid()) + "-" + std::to_string(++serie));
  SaidaComando s;
  FILE* p = ::popen((comando + " 2>'" + errArq.string() + "'").c_str(), "r");
  if (!p) return s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) s.out.append(buf, n);
  const int st = ::pclose(p);
  s.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  s.err = LerArquivo(errArq);
  std::error_code ec;
  std::filesystem::remove(errArq, ec);
  return s;
}

// A text as one shell word (single quotes, embedded quotes escaped).
inline std::string Citar(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// True when `saida` holds `linha` as a whole line.
inline bool TemLinha(const std::string& saida, const std::string& linha) {
  return ("\n" + saida).find("\n" + linha + "\n") != std::string::npos;
}

}  // namespace teste
