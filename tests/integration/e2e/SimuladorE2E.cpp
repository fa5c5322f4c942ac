/*
 * Starts the simulator process and builds Reinf clients that talk to it. Simulador keeps the
 * simulator's state file in its own temporary folder. Cliente writes the simulator's service table
 * into the client's folder and points a component at it with the test certificates. InjetarFalha
 * builds a short-lived Cliente only to post one fault.
 */
#include "SimuladorE2E.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace e2e {

Simulador::Simulador(const std::vector<std::string>& extras) {
  // FPasta is declared before FProcesso, so the state folder already exists when the process
  // starts.
  std::vector<std::string> argumentos = {"--state", FPasta / "estado.sqlite"};
  argumentos.insert(argumentos.end(), extras.begin(), extras.end());
  std::string erro;
  if (!FProcesso.Iniciar(argumentos, &erro)) ADD_FAILURE() << erro;
}

Cliente::Cliente(const Simulador& sim, TVersaoReinf versao, const std::string& pfx) {
  // The service table must be on disk before SetIniServicos names it below.
  teste::GravarArquivo(pasta / "ZIVuReinfServicos.ini", sim.TabelaServicos());
  reinf = std::make_unique<TZIVuReinf>();
  TConfiguracoesReinf& c = reinf->Configuracoes();
  c.Geral().SetSSLLib(libOpenSSL);
  c.Certificados().SetArquivoPFX(Cert(pfx));
  c.Certificados().SetSenha(SenhaPFX());
  c.Geral().VersaoDF = versao;
  c.Geral().IdContribuinte = "12345678000195";
  c.WebServices().Ambiente = taHomologacao;
  c.WebServices().SetTimeOut(20000);
  c.Arquivos().SetIniServicos((pasta / "ZIVuReinfServicos.ini").string());
  // As the program does: the save folder is the Reinf path of the files configuration, which
  // creates it.
  c.Arquivos().SetPathSalvar((pasta / "docs").string());
  c.Arquivos().SetPathSalvar(c.Arquivos().GetPathReinf());
  c.Arquivos().SetPathSchemas(TAVO_SCHEMAS_DIR);
  c.WebServices().SetArquivoCA(Cert("ca.crt"));
}

// The component goes before its folder.
Cliente::~Cliente() {
  reinf.reset();
}

void InjetarFalha(const Simulador& sim, const std::string& falha) {
  Cliente c(sim);
  // The fault text is the body of the POST, so a default Cliente sends it with the company
  // certificate.
  c.reinf->SSL().HTTPPost(falha, sim.URL("/admin/fault"));
}

}  // namespace e2e
