// What acceptance writes, mode by mode, with tavo-reinf run as the suite runs it against reinf-sim:
// the sent mark or the receipt in the row the keys name (and no other), and the history row of the
// event; then "Limpar base de dados" end to end: accepted, every receipt, mark and history row is
// reset; refused, nothing is touched.
#include <gtest/gtest.h>

#include <regex>

#include "ProgramaSimulador.h"

using namespace programa;

namespace {

bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

struct TCasoModo {
  std::string modo, chave5, chave6;
  std::string evento;               // of the history row ("R-2020")
  int historico;                    // its TIPO_REG
  std::string tabela, campo;        // what acceptance writes
  std::vector<std::size_t> linhas;  // the rows it writes (the others keep their value)
  std::string marca;                // the value written; empty: the receipt of the history row
  std::string apagado;              // a field acceptance empties in those rows; empty: none
};

void PrintTo(const TCasoModo& c, std::ostream* os) {
  *os << "modo " << c.modo << " (" << c.evento << ")";
}

class ProgramaModos : public ::testing::TestWithParam<TCasoModo> {};

// One company and one simulator per case: the R-1000 the service asks for first, then the mode.
TEST_P(ProgramaModos, TheAcceptedEventWritesItsRowsAndItsHistoryRow) {
  const TCasoModo& caso = GetParam();
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  auto r = c.Modo("1");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  const auto antes = c.Coluna(caso.tabela, caso.campo);
  const auto historico = c.Coluna("RF_HIST", "TIPO_REG");

  r = c.Modo(caso.modo, caso.chave5, caso.chave6);
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  const auto tipos = c.Coluna("RF_HIST", "TIPO_REG");
  ASSERT_EQ(tipos.size(), historico.size() + 1);
  EXPECT_EQ(tipos.back(), std::to_string(caso.historico));
  EXPECT_EQ(c.Coluna("RF_HIST", "EVENTO").back(), caso.evento);
  EXPECT_EQ(c.Coluna("RF_HIST", "DESCRICAO").back(), "Enviado com sucesso");
  // The receipt the service gave for this event: its type is the third group.
  const std::string recibo = c.Coluna("RF_HIST", "NR_RECIBO").back();
  EXPECT_TRUE(std::regex_match(
      recibo, std::regex("[0-9]{1,18}-[0-9]{2}-" + caso.evento.substr(2) + "-[0-9]{4}-[0-9]{1,18}")))
      << recibo;

  auto esperado = antes;
  for (std::size_t l : caso.linhas) {
    ASSERT_LT(l, esperado.size());
    esperado[l] = caso.marca.empty() ? recibo : caso.marca;
  }
  EXPECT_EQ(c.Coluna(caso.tabela, caso.campo), esperado);
  if (!caso.apagado.empty()) {
    const auto apagados = c.Coluna(caso.tabela, caso.apagado);
    for (std::size_t l : caso.linhas) EXPECT_EQ(apagados.at(l), "") << caso.apagado << " " << l;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Envio, ProgramaModos,
    ::testing::Values(
        TCasoModo{"2", "1", "", "R-1070", 151, "RF_PROCJ", "CDRF_REG", {0}, "1", ""},
        TCasoModo{"4", "1", "", "R-2020", 153, "RF_2020N", "NR_RECIBO", {0}, "", ""},
        TCasoModo{"6", "1", "", "R-2040", 155, "RF_2040N", "NR_RECIBO", {0}, "", ""},
        TCasoModo{"7", "1", "", "R-2050", 156, "RF_2050N", "NR_RECIBO", {0}, "", ""},
        TCasoModo{"8", "1", "", "R-2060", 154, "RF_2060C", "NR_RECIBO", {0}, "", ""},
        TCasoModo{"15", "08/2021", "12345678000195", "R-2020", 153, "RF_2020N", "NR_RECIBO", {0}, "", ""},
        TCasoModo{"17", "1", "", "R-2055", 157, "RF_2055", "NR_RECIBO", {0}, "", "ALTERADO"}),
    [](const ::testing::TestParamInfo<TCasoModo>& i) { return "Modo" + i.param.modo; });

}  // namespace

// "Limpar base de dados" after a month of sends. The same tables beside a service that never heard
// of the contributor: the removal is refused (nothing to remove) and every table stays as it was.
// Beside the service that holds the month: accepted, every receipt, mark and history row is reset,
// the service holds nothing more, and the contributor can be registered again.
TEST(ProgramaLimparBase, AnAcceptedRemovalResetsTheCompanyAndARefusedOneTouchesNothing) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  for (const auto& [modo, chave] : std::vector<std::pair<std::string, std::string>>{
           {"1", ""}, {"2", "1"}, {"3", "1"}, {"4", "1"}, {"17", "1"}}) {
    const auto r = c.Modo(modo, chave);
    ASSERT_EQ(r.codigo, 0) << modo << r.err << r.out;
  }
  ASSERT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), (std::vector<std::string>{"150", "151", "152", "153", "157"}));

  {
    TCenario outro;
    ASSERT_TRUE(outro.iniciado) << outro.erro;
    for (const auto& e : fs::directory_iterator(c.pasta))
      if (e.is_regular_file())
        fs::copy_file(e.path(), fs::path(outro.pasta) / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    const auto antes = outro.Tabelas();
    const auto r = outro.Modo("99", "", "", "--limpar-base");
    EXPECT_EQ(r.codigo, 3) << r.err << r.out;
    EXPECT_TRUE(Contem(r.out, "MS1212")) << r.out;
    EXPECT_FALSE(Contem(r.err, "Dados apagados com sucesso!")) << r.err;
    EXPECT_EQ(outro.Tabelas(), antes);
  }

  ASSERT_NE(c.Coluna("RF_2010N", "NR_RECIBO").at(0), "");
  auto r = c.Modo("99", "", "", "--limpar-base");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Dados apagados com sucesso!")) << r.err;
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{""});
  for (const auto& [tabela, campo] :
       std::vector<std::pair<std::string, std::string>>{{"RF_PROCJ", "CDRF_REG"},
                                                        {"RF_2010N", "NR_RECIBO"},
                                                        {"RF_2020N", "NR_RECIBO"},
                                                        {"RF_2040N", "NR_RECIBO"},
                                                        {"RF_2050N", "NR_RECIBO"},
                                                        {"RF_2055", "NR_RECIBO"},
                                                        {"RF_2060C", "NR_RECIBO"}}) {
    SCOPED_TRACE(tabela);
    const auto valores = c.Coluna(tabela, campo);
    ASSERT_FALSE(valores.empty());
    for (const auto& v : valores) EXPECT_EQ(v, "");
  }
  EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), std::vector<std::string>{});
  for (const char* tipo : {"R-1070", "R-2010", "R-2020", "R-2055"})
    EXPECT_EQ(c.EventosNoServico(tipo), 0) << tipo;

  // The service no longer knows the contributor: its registration is an inclusion again.
  r = c.Modo("1");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_EQ(c.Coluna("ES_1000", "CDRF_REG"), std::vector<std::string>{"1"});
}
