#include "SimuladorE2E.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

namespace {

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ProgramaSimulador() { return std::string(TAVO_BINARY_DIR) + "/tools/reinf-sim/reinf-sim"; }

}  // namespace

const std::string& PastaCertificados() {
  static const std::string pasta = [] {
    const std::string p = std::string(TAVO_BINARY_DIR) + "/test-certs";
    const std::string cmd = "'" + std::string(TAVO_SOURCE_DIR) + "/scripts/make-test-certs' '" + p + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      ADD_FAILURE() << "scripts/make-test-certs falhou para " << p;
      return std::string();
    }
    return p;
  }();
  return pasta;
}

std::string Certificado(const std::string& arquivo) { return PastaCertificados() + "/" + arquivo; }

std::string SenhaPFX() {
  std::string s = Ler(Certificado("pfx-password.txt"));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

fs::path PastaTemporaria(const std::string& nome) {
  const fs::path p = fs::temp_directory_path() / ("e2e-" + std::to_string(::getpid()) + "-" + nome);
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

Simulador::Simulador(const std::vector<std::string>& extras) {
  static int serie = 0;
  FPasta = PastaTemporaria("sim" + std::to_string(++serie));
  const std::string schemas = std::string(TAVO_SHARED_DIR) + "/reinf/schemas";
  std::vector<std::string> argv = {ProgramaSimulador(),
                                   "--cert", Certificado("server.crt"),
                                   "--key", Certificado("server.key"),
                                   "--client-ca", Certificado("ca.crt"),
                                   "--schemas", schemas,
                                   "--state", (FPasta / "estado.sqlite").string(),
                                   "--listen", "127.0.0.1:0"};
  argv.insert(argv.end(), extras.begin(), extras.end());
  std::string erro;
  if (!FProcesso.Iniciar(std::move(argv), &erro)) ADD_FAILURE() << erro;
}

Simulador::~Simulador() {
  FProcesso.Parar();
  std::error_code ec;
  fs::remove_all(FPasta, ec);
}

std::string Simulador::URL(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(FProcesso.Porta()) + caminho;
}

std::string Simulador::TabelaServicos() const {
  std::string t;
  for (const char* secao : {"Reinf_H", "Reinf_P"}) {
    t += std::string("[") + secao + "]\n";
    // Every versioned key, and the bare names that versions below the first key fall back to.
    for (const char* versao : {"", "_1.30", "_1.32", "_1.40"}) {
      t += std::string("EnviarLoteEventos") + versao + "=" + URL("/WsREINF/RecepcaoLoteReinf.svc") + "\n";
      t += std::string("ConsultarLoteEventos") + versao + "=" + URL("/WsREINFConsultas/ConsultasReinf.svc") + "\n";
    }
    // Layout 2.x: the asynchronous batch of the REST API.
    t += "RecepcaoLoteAssincrono=" + URL("/recepcao/lotes") + "\n";
    t += "ConsultaLoteAssincrono=" + URL("/consulta/lotes") + "\n";
  }
  return t;
}

Cliente::Cliente(const Simulador& sim, TVersaoReinf versao, const std::string& pfx) {
  static int serie = 0;
  pasta = PastaTemporaria("cliente" + std::to_string(++serie));
  {
    std::ofstream ini(pasta / "ZIVuReinfServicos.ini");
    ini << sim.TabelaServicos();
  }
  reinf = std::make_unique<TZIVuReinf>();
  TConfiguracoesReinf& c = reinf->Configuracoes();
  c.Geral().SetSSLLib(libOpenSSL);
  c.Certificados().SetArquivoPFX(Certificado(pfx));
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
  c.WebServices().SetArquivoCA(Certificado("ca.crt"));
}

Cliente::~Cliente() {
  reinf.reset();
  std::error_code ec;
  fs::remove_all(pasta, ec);
}

void InjetarFalha(const Simulador& sim, const std::string& falha) {
  Cliente c(sim);
  c.reinf->SSL().HTTPPost(falha, sim.URL("/admin/fault"));
}

std::vector<std::string> Arquivos(const fs::path& pasta) {
  std::vector<std::string> r;
  std::error_code ec;
  if (!fs::exists(pasta, ec)) return r;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file()) r.push_back(fs::relative(e.path(), pasta).string());
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace e2e
