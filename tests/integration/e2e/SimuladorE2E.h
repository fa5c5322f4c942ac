// End-to-end test support: the simulated service (reinf-sim) as a child process on a free loopback port
// with its own state, and a Reinf component pointed at the simulator through its own service table
// file, over mutual TLS with the test PKI.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "PastaTemporaria.h"
#include "ProcessoSimulador.h"
#include "ZIVuReinf.h"

namespace e2e {

using teste::ArquivosAbaixo;
using teste::Cert;
using teste::SenhaPFX;

class Simulador {
 public:
  // Starts reinf-sim (ProcessoSimulador) with its state in a file of its own, plus extra arguments; fails
  // the test when it does not start.
  explicit Simulador(const std::vector<std::string>& extras = {});
  Simulador(const Simulador&) = delete;
  Simulador& operator=(const Simulador&) = delete;

  int Porta() const { return FProcesso.Porta(); }
  std::string URL(const std::string& caminho) const { return FProcesso.URL(caminho); }
  std::string TabelaServicos() const { return FProcesso.TabelaServicos(); }

 private:
  teste::PastaTemporaria FPasta{"e2e-sim"};
  teste::ProcessoSimulador FProcesso;
};

// A Reinf component talking to the simulator with the company certificate: layout version v,
// restricted production, files saved under its own folder, the test CA trusted.
struct Cliente {
  explicit Cliente(const Simulador& sim, TVersaoReinf versao = v1_05_01,
                   const std::string& pfx = "empresa.pfx");
  ~Cliente();
  teste::PastaTemporaria temporaria{"e2e-cliente"};
  std::filesystem::path pasta = temporaria.Caminho();
  std::unique_ptr<TZIVuReinf> reinf;
};

// Queues a fault in the simulator (POST /admin/fault with the company certificate).
void InjetarFalha(const Simulador& sim, const std::string& falha);

}  // namespace e2e
