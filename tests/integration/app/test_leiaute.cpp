// The layout a run uses: the stored version, the default of a company without one, --versao for the
// run alone (both spellings), and the warning a production send in a 1.x layout begins with. Each
// run stops at the signed events (--gerar-xml), whose namespace shows the layout built.
#include <gtest/gtest.h>

#include <regex>

#include "AppTeste.h"

using namespace appteste;

namespace {

// The layouts of the event files a --gerar-xml run printed, in order.
std::vector<std::string> LeiautesGerados(const std::string& saida) {
  std::vector<std::string> r;
  const std::regex linha("XML assinado e validado: (.*)");
  const std::regex ns("xmlns=\"http://www.reinf.esocial.gov.br/schemas/[A-Za-z0-9]+/(v[0-9_]+)\"");
  for (std::sregex_iterator it(saida.begin(), saida.end(), linha), fim; it != fim; ++it) {
    const std::string xml = teste::LerArquivo((*it)[1].str());
    std::smatch m;
    r.push_back(std::regex_search(xml, m, ns) ? m[1].str() : "sem namespace: " + (*it)[1].str());
  }
  return r;
}

TEST(Leiaute, StoredDefaultAndRunVersionsAndTheProductionWarning) {
  const std::string aviso = "Atenção: leiaute v1_05_01 em produção.";
  struct Caso {
    const char* nome;
    std::string versao, reinf, modo, extra;
    std::string leiaute;  // of the events built
    bool avisa;           // the production warning in "Dados do Retorno"
  };
  const std::vector<Caso> casos = {
      {"gravada, homologação", "v1_05_01", "H", "3 1", "", "v1_05_01", false},
      {"gravada 1.x, produção", "v1_05_01", "P", "3 1", "", "v1_05_01", true},
      {"nenhuma gravada, produção", "", "P", "3 1", "", "v2_01_02", false},
      {"desconhecida gravada", "v0_00_01", "H", "3 1", "", "v2_01_02", false},
      {"--versao v2_01_02", "v1_05_01", "P", "3 1", "--versao v2_01_02", "v2_01_02", false},
      {"--versao 2.1.2", "v1_05_01", "H", "3 1", "--versao 2.1.2", "v2_01_02", false},
      {"--versao 1.5.1 sobre 2.1.2, produção", "v2_01_02", "P", "3 1", "--versao 1.5.1", "v1_05_01", true},
      {"--versao no modo 14", "v1_05_01", "H", "14 08/2021 98765432000198", "--versao 2.1.2", "v2_01_02",
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto o = ComPfx();
    o.Versao = c.versao;
    o.Reinf = c.reinf;
    TEmpresaTeste e(o);
    const auto antes = e.Tabelas();
    const auto r = Programa("2 " + Citar(e.pasta) + " usuario " + c.modo + " --gerar-xml " + c.extra);
    ASSERT_EQ(r.codigo, 0) << r.err << r.out;
    const auto leiautes = LeiautesGerados(r.out);
    ASSERT_FALSE(leiautes.empty()) << r.out;
    for (const auto& l : leiautes) EXPECT_EQ(l, c.leiaute);
    EXPECT_EQ(r.out.find(aviso) != std::string::npos, c.avisa) << r.out;
    // The run's version is not stored: the settings file keeps its bytes.
    EXPECT_EQ(e.Tabelas(), antes);
  }
}

TEST(Leiaute, AVersionThatNamesNoLayoutIsAUsageError) {
  TEmpresaTeste e(ComPfx());
  const auto antes = e.Tabelas();
  for (const char* v : {"9.9.9", "v1_05", "2.1.2x"}) {
    SCOPED_TRACE(v);
    const auto r = Programa("2 " + Citar(e.pasta) + " usuario 3 1 --gerar-xml --versao " + Citar(v));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.err.rfind(std::string("Versão desconhecida: ") + v + ".\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(e.Tabelas(), antes);
}

}  // namespace
