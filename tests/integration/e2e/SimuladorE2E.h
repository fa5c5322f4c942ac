// End-to-end test support: the simulated service (reinf-sim) as a child process on a free loopback
// port with its own state, the test certificates (scripts/make-test-certs), and a Reinf component
// pointed at the simulator through its own service table file, over mutual TLS.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/ProcessoSimulador.h"
#include "ZIVuReinf.h"

namespace e2e {

// Folder with the test certificates (made once per build tree); empty after a test failure.
const std::string& PastaCertificados();
std::string Certificado(const std::string& arquivo);
std::string SenhaPFX();
// A fresh temporary folder for one test, removed by the caller.
std::filesystem::path PastaTemporaria(const std::string& nome);

class Simulador {
 public:
  // Starts reinf-sim with the test server certificate, the test CA and the official schemas, its state in
  // a file of its own, plus extra arguments; fails the test when it does not start.
  explicit Simulador(const std::vector<std::string>& extras = {});
  ~Simulador();
  Simulador(const Simulador&) = delete;
  Simulador& operator=(const Simulador&) = delete;

  int Porta() const { return FProcesso.Porta(); }
  std::string URL(const std::string& caminho) const;
  // A service table naming this simulator for both environments and every version key (the SOAP
  // addresses of layouts 1.x and the REST ones of layout 2.x).
  std::string TabelaServicos() const;

 private:
  teste::ProcessoSimulador FProcesso;
  std::filesystem::path FPasta;
};

// A Reinf component talking to the simulator with the company certificate: layout version v,
// restricted production, files saved under its own folder, the test CA trusted.
struct Cliente {
  explicit Cliente(const Simulador& sim, TVersaoReinf versao = v1_05_01,
                   const std::string& pfx = "empresa.pfx");
  ~Cliente();
  std::filesystem::path pasta;
  std::unique_ptr<TZIVuReinf> reinf;
};

// Queues a fault in the simulator (POST /admin/fault with the company certificate).
void InjetarFalha(const Simulador& sim, const std::string& falha);

// Files (names relative to the folder) below a folder, sorted.
std::vector<std::string> Arquivos(const std::filesystem::path& pasta);

}  // namespace e2e
