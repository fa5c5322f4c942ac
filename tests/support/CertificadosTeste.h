// Test and benchmark support: the project's test PKI (scripts/make-test-certs: a CA, server certificates,
// company PFX files, a SoftHSM2 token and an NSS database), made once per build tree in <build>/test-certs
// and shared by the test programs (each test runs in its own process under ctest) and the benchmarks.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "ArquivosTeste.h"
#include "ComandoTeste.h"
#include "PastaTemporaria.h"

namespace teste {

// Where the test PKI of this build tree is made.
inline const std::string kPastaCertificados = std::string(TAVO_BINARY_DIR) + "/test-certs";

// The folder of the test PKI, made on first use (again when the script changed); throws when the script
// fails.
inline const std::string& PastaCertificados() {
  static const std::string& pasta = []() -> const std::string& {
    const SaidaComando s = RodarComando(Citar(std::string(TAVO_SOURCE_DIR) + "/scripts/make-test-certs") +
                                        " " + Citar(kPastaCertificados) + " </dev/null");
    if (s.codigo != 0) throw std::runtime_error("scripts/make-test-certs falhou: " + s.out + s.err);
    return kPastaCertificados;
  }();
  return pasta;
}

// A file of the test PKI: "empresa.pfx", "ca.crt", "softhsm2.conf", ...
inline std::string Cert(const std::string& nome) {
  return PastaCertificados() + "/" + nome;
}

// The password of every PFX file of the test PKI.
inline std::string SenhaPFX() {
  std::string senha = LerArquivo(Cert("pfx-password.txt"));
  while (!senha.empty() && (senha.back() == '\n' || senha.back() == '\r')) senha.pop_back();
  return senha;
}

// A SoftHSM2 configuration (for SOFTHSM2_CONF) whose token is this process's own copy of the test token
// "EMPRESA". SoftHSM's file store is not safe for several processes at once: every C_Login rewrites the
// token's file, and another process reading the token meanwhile can find no objects. ctest runs test
// processes side by side, so each process uses a copy, made on first use from the token of the test PKI,
// which nobody opens. `mecanismos` is the slots.mechanisms line; each list gets its own file.
inline std::string ConfSoftHSM(const std::string& mecanismos = "ALL") {
  static const PastaTemporaria pasta("tavo-token");
  static const bool copiado = [] {
    std::filesystem::copy(Cert("tokens"), pasta.Caminho() / "tokens",
                          std::filesystem::copy_options::recursive);
    return true;
  }();
  (void)copiado;
  const std::string conf =
      pasta / ("softhsm2-" + std::to_string(std::hash<std::string>{}(mecanismos)) + ".conf");
  GravarArquivo(conf, "directories.tokendir = " + (pasta / "tokens") +
                          "\nobjectstore.backend = file\nlog.level = ERROR\nslots.removable = true\n"
                          "slots.mechanisms = " +
                          mecanismos + "\n");
  return conf;
}

}  // namespace teste
