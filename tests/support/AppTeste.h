// Helpers of the program tests (the model, the window and the program run as a process): a generated
// company folder in a temporary directory, its test certificate, a front end that records what the
// window model shows, and tavo-reinf run headless.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ComandoTeste.h"
#include "EmpresaExemplo.h"
#include "InterfaceUsuario.h"
#include "PastaTemporaria.h"

namespace appteste {

namespace fs = std::filesystem;

using teste::Citar;
using teste::PastaCertificados;

// Company options with the test company's certificate (empresa.pfx of the test PKI) and its password.
inline empresa::TOpcoesEmpresa ComPfx(empresa::TOpcoesEmpresa o = {}) {
  o.ArquivoPFX = teste::Cert("empresa.pfx");
  o.SenhaPFX = teste::SenhaPFX();
  return o;
}

// A temporary folder holding ".../FIRMA1", the company folder.
struct TEmpresaTeste {
  teste::PastaTemporaria temporaria{"tavo-app"};
  fs::path raiz = temporaria.Caminho();
  std::string pasta = (raiz / "FIRMA1").string();
  explicit TEmpresaTeste(empresa::TOpcoesEmpresa o = {}, bool criar = true) {
    o.Pasta = pasta;
    if (criar) empresa::CriarEmpresaExemplo(o);
  }
  // Every file of the company folder with its bytes (sub-folders left out).
  std::map<std::string, std::string> Tabelas() const {
    std::map<std::string, std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec))
      if (e.is_regular_file()) r[e.path().filename().string()] = teste::LerArquivo(e.path());
    return r;
  }
};

// Records every box, wait window and dialog the model shows.
struct TInterfaceTeste : app::TInterfaceUsuario {
  std::vector<std::string> informacoes, erros, aguardes, notas;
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
  void Nota(const std::string& t) override { notas.push_back(t); }
};

inline std::string Binario(const std::string& nome) {
  return std::string(TAVO_BINARY_DIR) + "/" + nome;
}

// tavo-reinf --headless with the build's schemas, then `argumentos`; `ambiente` ("NAME=value ...") goes
// before the command.
inline teste::SaidaComando Programa(const std::string& argumentos, const std::string& ambiente = "") {
  return teste::RodarComando(ambiente + Binario("src/tavo-reinf") + " --headless --schemas " +
                             Citar(TAVO_SCHEMAS_DIR) + " " + argumentos);
}

}  // namespace appteste
