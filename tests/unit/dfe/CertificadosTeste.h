// Test certificates, made once per build tree by tests/fixtures/security/make-certs.sh and
// shared by the test processes (each test runs in its own process under ctest). The folder
// is made again when the script changes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ZIVuDFeConfiguracoes.h"
#include "ZIVuDFeException.h"

namespace teste {

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void GravarArquivo(const std::filesystem::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << s;
}

// The SoftHSM2 configuration names its token folder by absolute path: point it at the folder's
// final place (the script ran in a temporary one).
inline void AjustarSoftHSM(const std::filesystem::path& pasta) {
  const auto conf = pasta / "softhsm2.conf";
  if (!std::filesystem::exists(conf)) return;
  const std::string linha = "directories.tokendir = " + (pasta / "tokens").string() + "\n";
  std::string s = LerArquivo(conf);
  const auto fim = s.find('\n');
  if (s.substr(0, fim + 1) == linha) return;
  const auto tmp = conf.string() + std::to_string(::getpid());  // replaced in one step
  GravarArquivo(tmp, linha + s.substr(fim + 1));
  std::filesystem::rename(tmp, conf);
}

inline std::string PastaCertificadosSemAjuste();

// Folder with the certificates; fails the test when they cannot be made.
inline std::string PastaCertificados() {
  const std::string pasta = PastaCertificadosSemAjuste();
  if (!pasta.empty()) AjustarSoftHSM(pasta);
  return pasta;
}

inline std::string PastaCertificadosSemAjuste() {
  namespace fs = std::filesystem;
  const fs::path script = fs::path(TAVO_SOURCE_DIR) / "tests/fixtures/security/make-certs.sh";
  const fs::path pasta = fs::path(TAVO_BINARY_DIR) / "testdata/security";
  const std::string conteudo = LerArquivo(script);
  if (fs::exists(pasta / "pronto") && LerArquivo(pasta / "make-certs.sh") == conteudo) return pasta.string();
  // Made in a private folder, then moved into place in one step (tests run in parallel).
  const fs::path tmp = pasta.string() + ".tmp" + std::to_string(::getpid());
  fs::remove_all(tmp);
  const std::string cmd = "bash '" + script.string() + "' '" + tmp.string() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << "falha ao criar os certificados de teste com " << script;
    return {};
  }
  fs::copy_file(script, tmp / "make-certs.sh");
  std::error_code ec;
  if (fs::exists(pasta / "pronto") && LerArquivo(pasta / "make-certs.sh") == conteudo) {
    fs::remove_all(tmp, ec);  // another test process made it meanwhile
    return pasta.string();
  }
  fs::remove_all(pasta.string() + ".old" + std::to_string(::getpid()), ec);
  if (fs::exists(pasta)) fs::rename(pasta, pasta.string() + ".old" + std::to_string(::getpid()), ec);
  fs::rename(tmp, pasta, ec);
  if (ec) fs::remove_all(tmp);  // another process won the race: use its folder
  fs::remove_all(pasta.string() + ".old" + std::to_string(::getpid()), ec);
  return pasta.string();
}

inline std::string Cert(const std::string& nome) { return PastaCertificados() + "/" + nome; }

// The message of the EZIVuDFeException that f raises, or "(sem exceção)".
inline std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZIVuDFeException& e) {
    return e.what();
  }
  return "(sem exceção)";
}

// A component-like owner of a configuration, holding a real security facade.
class TDono : public TZIVuDFeOwner {
 public:
  TDFeSSL& SSL() override { return ssl; }
  std::string GetNomeModeloDFe() const override { return "Reinf"; }
  TDFeSSL ssl;
};

}  // namespace teste
