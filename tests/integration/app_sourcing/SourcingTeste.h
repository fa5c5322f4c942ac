// Test support for the sourcing: a company folder with the test certificate, the window model
// started for a mode (creation, display, activation) with "&Enviar" stopped at the event files,
// and small readers of the generated XML.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTeste.h"
#include "ArquivosTeste.h"
#include "ComandoTeste.h"
#include "EmpresaExemplo.h"
#include "PastaTemporaria.h"
#include "sPrincipal.h"

namespace sourcing_teste {

namespace fs = std::filesystem;

class TUITeste : public app::TInterfaceUsuario {
 public:
  std::vector<std::string> Mensagens;
  void Informacao(const std::string& t) override { Mensagens.push_back(t); }
  void Erro(const std::string& t) override { Mensagens.push_back("Erro: " + t); }
  void Aguarde(const std::string&) override {}
  void MostrarXML(app::TNavegadorXML, const std::string&) override {}
  bool SelecionarCertificado(app::TGradeCertificados&) override { return false; }
  std::string EscolherArquivoPFX() override { return ""; }
  bool Confirmar(const std::string&) override { return true; }
};

// A new path <tmp>/sourcing-<nome>-XXXXXX/FIRMA1 (the form the suite's folders have), in a temporary
// folder removed when the test program ends.
inline std::string PastaNova(const std::string& nome) {
  static std::deque<teste::PastaTemporaria> pastas;
  return (pastas.emplace_back("sourcing-" + nome).Caminho() / "FIRMA1").string();
}

// The sample company with the test certificate and the layout version.
inline std::string NovaEmpresa(const std::string& nome, const std::string& versao = "v1_05_01",
                               const std::function<void(empresa::TOpcoesEmpresa&)>& ajuste = {}) {
  empresa::TOpcoesEmpresa o = appteste::ComPfx();
  o.Pasta = PastaNova(nome);
  o.Versao = versao;
  if (ajuste) ajuste(o);
  empresa::CriarEmpresaExemplo(o);
  return o.Pasta;
}

// The window after start-up for a mode and its keys, "&Enviar" stopped at the signed files.
struct TJanela {
  TUITeste ui;
  std::unique_ptr<app::TfrmPrincipal> f;

  TJanela(const std::string& pasta, const std::string& modo, const std::string& k5 = "",
          const std::string& k6 = "") {
    app::TOpcoesLaboratorio lab;
    lab.PastaSchemas = TAVO_SCHEMAS_DIR;
    f = std::make_unique<app::TfrmPrincipal>(
        app::TParametros::DeArgumentos({"2", pasta, "teste", modo, k5, k6}), ui, lab);
    f->SomenteGerarXML = true;
    f->FormCreate();
    f->FormShow();  // the unattended modes press "&Enviar" here
    if (!f->Modo().Desacompanhado()) f->FormActivate();
  }
  // Presses "&Enviar"; true when event files were written.
  bool Gerar() {
    f->btnEnviarClick();
    return !f->ArquivosGerados.empty();
  }
  std::string Memo() const {
    std::string t;
    for (const auto& l : f->mmoDados.Lines()) t += l + "\n";
    return t;
  }
  std::string XML(size_t i = 0) const { return teste::LerArquivo(f->ArquivosGerados.at(i)); }
};

// The text of the n-th <tag> element (0-based); "(ausente)" when there is none.
inline std::string Campo(const std::string& xml, const std::string& tag, int n = 0) {
  size_t pos = 0;
  for (int i = 0; i <= n; ++i) {
    pos = xml.find("<" + tag + ">", pos);
    if (pos == std::string::npos) return "(ausente)";
    pos += tag.size() + 2;
  }
  return xml.substr(pos, xml.find("</" + tag + ">", pos) - pos);
}

inline int Conta(const std::string& xml, const std::string& tag) {
  int n = 0;
  for (size_t pos = xml.find("<" + tag + ">"); pos != std::string::npos;
       pos = xml.find("<" + tag + ">", pos + 1))
    ++n;
  return n;
}

// The event without its signature and with a fixed Id: what two runs over the same rows share.
inline std::string SemIdEAssinatura(const std::string& xml) {
  std::string s = xml.substr(0, xml.find("<Signature"));
  const auto id = s.find("id=\"ID");
  if (id != std::string::npos) s.replace(id, s.find('"', id + 4) - id, "id=\"ID");
  return s;
}

// Validates a saved event with xmllint against the official schema its namespace names.
inline void ValidaComXmllint(const std::string& arquivo) {
  const std::string xml = teste::LerArquivo(arquivo);
  const std::string prefixo = "http://www.reinf.esocial.gov.br/schemas/";
  const auto i = xml.find(prefixo);
  ASSERT_NE(i, std::string::npos) << arquivo;
  std::string nome = xml.substr(i + prefixo.size(), xml.find('"', i) - i - prefixo.size());
  nome.replace(nome.find('/'), 1, "-");
  const std::string xsd = std::string(TAVO_SCHEMAS_DIR) + "/" + nome + ".xsd";
  ASSERT_TRUE(fs::exists(xsd)) << "schema procurado em " << xsd;
  const auto r = teste::RodarComando("xmllint --noout --schema '" + xsd + "' '" + arquivo + "'");
  EXPECT_EQ(r.codigo, 0) << arquivo << "\n" << r.err;
}

}  // namespace sourcing_teste
