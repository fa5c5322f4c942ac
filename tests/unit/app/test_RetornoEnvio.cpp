// The report and the matching of a send's answers: every batch of a send is walked, an event's
// answer found in whichever batch holds it, and an answer with a value that could not be read is
// never an acceptance; the values not read and the component's notices close the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RetornoEnvio.h"

namespace {

std::string Lote(const std::string& eventos) {
  return "<Reinf><retornoLoteEventos id=\"ID01\"><ideTransmissor><IdTransmissor>12345678000195</IdTransmissor>"
         "</ideTransmissor><status><cdStatus>0</cdStatus><descRetorno>SUCESSO</descRetorno></status>"
         "<retornoEventos>" + eventos + "</retornoEventos></retornoLoteEventos></Reinf>";
}

// One accepted event's answer with its receipt; `dh` its processing time as the service wrote it.
std::string Evento(const std::string& id, const std::string& recibo, const std::string& dh = "2024-04-10T14:22:05") {
  return "<evento id=\"" + id + "\"><Reinf><evtTotal id=\"T" + id + "\"><ideRecRetorno><ideStatus><cdRetorno>0"
         "</cdRetorno><descRetorno>SUCESSO</descRetorno></ideStatus></ideRecRetorno><infoRecEv><nrProtEntr>P" + id +
         "</nrProtEntr><dhProcess>" + dh + "</dhProcess><tpEv>1070</tpEv><idEv>" + id + "</idEv></infoRecEv>"
         "<infoTotal><nrRecArqBase>" + recibo + "</nrRecArqBase></infoTotal></evtTotal></Reinf></evento>";
}

size_t Contar(const std::vector<std::string>& linhas, const std::string& inicio) {
  return static_cast<size_t>(
      std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.rfind(inicio, 0) == 0; }));
}

TEST(RetornoEnvio, EveryBatchIsReportedAndMatchedAndAnUnreadValueIsNoAcceptance) {
  TRetEnvioLote primeiro, segundo;
  primeiro.Leitor.SetArquivo(Lote(Evento("ID0001", "1-01") + Evento("ID0002", "1-02")));
  primeiro.LerXml();
  segundo.Leitor.SetArquivo(Lote(Evento("ID0003", "1-03") + Evento("ID0004", "1-04", "2024-04-1OT14:22:05")));
  segundo.LerXml();
  segundo.Avisos.push_back("Arquivo -R5001.xml não gravado: Id do evento inválido para nome de arquivo: \"a/b\"");
  const app::TRetornosEnvio retornos = {&primeiro, &segundo};

  // The files name the events by their digits; the answer by "ID" and the digits.
  std::vector<app::TEventoEnviado> enviados = {
      {teR1070, "0001", {}}, {teR1070, "0003", {}}, {teR1070, "0004", {}}, {teR1070, "0009", {}}};
  enviados = app::CasarRespostas(enviados, retornos);
  EXPECT_TRUE(enviados[0].Resultado.Aceito());
  EXPECT_EQ(enviados[0].Resultado.Recibo, "1-01");
  EXPECT_TRUE(enviados[1].Resultado.Aceito());  // answered in the second batch
  EXPECT_EQ(enviados[1].Resultado.Recibo, "1-03");
  // Answered "SUCESSO" with its receipt, but its processing time could not be read: not accepted,
  // the receipt kept for the report and the history.
  EXPECT_TRUE(enviados[2].Resultado.Respondido);
  EXPECT_EQ(enviados[2].Resultado.DescRetorno, "SUCESSO");
  EXPECT_EQ(enviados[2].Resultado.Recibo, "1-04");
  EXPECT_FALSE(enviados[2].Resultado.Aceito());
  EXPECT_FALSE(enviados[3].Resultado.Respondido);

  const auto erros = app::ErrosLeituraEnvio(retornos);
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].find("evento ID0004: dhProcess"), 0u) << erros[0];

  const auto linhas = app::LinhasRetornoEnvio(retornos);
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas[0], "Lote 1 de 2");
  EXPECT_EQ(Contar(linhas, "Lote 2 de 2"), 1u);
  EXPECT_EQ(Contar(linhas, "Evento Id: "), 4u);
  EXPECT_EQ(Contar(linhas, "cdStatus      : 0"), 2u);
  const auto naoLidos = std::find(linhas.begin(), linhas.end(), "Valores da resposta que não puderam ser lidos:");
  ASSERT_NE(naoLidos, linhas.end());
  EXPECT_EQ(*(naoLidos + 1), "   " + erros[0]);
  const auto avisos = std::find(linhas.begin(), linhas.end(), "Avisos:");
  ASSERT_NE(avisos, linhas.end());
  EXPECT_EQ(*(avisos + 1), "   " + segundo.Avisos[0]);

  // One batch read whole: its report alone, as "Dados do Retorno" always showed it.
  const auto so = app::LinhasRetornoEnvio({&primeiro});
  EXPECT_EQ(so, app::LinhasRetornoLote(primeiro));
}

}  // namespace
