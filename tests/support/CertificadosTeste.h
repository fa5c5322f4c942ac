// Test and benchmark support: the project's test PKI (scripts/make-test-certs: a CA, server certificates,
// company PFX files, a SoftHSM2 token and an NSS database), made once per build tree in <build>/test-certs
// and shared by the test programs (each test runs in its own process under ctest) and the benchmarks.
#pragma once

#include <stdexcept>
#include <string>

#include "ArquivosTeste.h"
#include "ComandoTeste.h"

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

}  // namespace teste
