// Helpers of the program tests: a generated company folder in a temporary directory, a front end
// that records what the window model shows, and the program run as a process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../support/ComandoTeste.h"
#include "EmpresaExemplo.h"
#include "InterfaceUsuario.h"

namespace appteste {

namespace fs = std::filesystem;

using teste::Citar;

// A temporary folder holding ".../FIRMA1", the company folder.
struct TEmpresaTeste {
  fs::path raiz;
  std::string pasta;
  explicit TEmpresaTeste(empresa::TOpcoesEmpresa o = {}, bool criar = true) {
    std::random_device rd;
    raiz = fs::temp_directory_path() / ("tavo-app-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    pasta = (raiz / "FIRMA1").string();
    o.Pasta = pasta;
    if (criar) empresa::CriarEmpresaExemplo(o);
  }
  ~TEmpresaTeste() {
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
  // Every file of the company folder with its bytes (sub-folders left out).
  std::map<std::string, std::string> Tabelas() const {
    std::map<std::string, std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      r[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return r;
  }
};

inline std::string Ler(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records every box, wait window and dialog the model shows.
struct TInterfaceTeste : app::TInterfaceUsuario {
  std::vector<std::string> informacoes, erros, aguardes;
  bool respostaCertificado = true;
  int linhaEscolhida = 0;
  std::string arquivoPFX;
  void Informacao(const std::string& t) override { informacoes.push_back(t); }
  void Erro(const std::string& t) override { erros.push_back(t); }
  void Aguarde(const std::string& t) override { aguardes.push_back(t); }
  void MostrarXML(app::TNavegadorXML, const std::string&) override {}
  bool SelecionarCertificado(app::TGradeCertificados& g) override {
    g.LinhaAtual = linhaEscolhida;
    return respostaCertificado;
  }
  std::string EscolherArquivoPFX() override { return arquivoPFX; }
  bool Confirmar(const std::string&) override { return true; }
};

inline std::string Binario(const std::string& nome) { return std::string(TAVO_BINARY_DIR) + "/" + nome; }

// tavo-reinf --headless with the build's schemas.
inline teste::SaidaComando Programa(const std::string& argumentos) {
  return teste::RodarComando(Binario("src/tavo-reinf") + " --headless --schemas " + Citar(TAVO_SCHEMAS_DIR) + " " +
                             argumentos);
}

inline std::string PastaCertificados() { return teste::PastaCertificadosTeste(); }

}  // namespace appteste
