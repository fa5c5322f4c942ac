// A send's answers for the window: every batch of a send is walked, an event's answer found in
// whichever batch holds it, an answer with a value that could not be read is never an acceptance
// (the values not read and the component's notices close the report); and the filing of a send's
// XML files under the receipt folder: only what the send wrote moves, and a name the folder already
// holds goes in beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArquivosTeste.h"
#include "PastaTemporaria.h"
#include "RespostasTeste.h"
#include "RetornoEnvio.h"

namespace {

namespace fs = std::filesystem;

// One accepted event's answer with its receipt; `dh` its processing time as the service wrote it.
std::string Evento(const std::string& id, const std::string& recibo,
                   const std::string& dh = "2024-04-10T14:22:05") {
  return "<evento id=\"" + id + "\"><Reinf><evtTotal id=\"T" + id +
         "\"><ideRecRetorno><ideStatus><cdRetorno>0"
         "</cdRetorno><descRetorno>SUCESSO</descRetorno></ideStatus></"
         "ideRecRetorno><infoRecEv><nrProtEntr>P" +
         id + "</nrProtEntr><dhProcess>" + dh + "</dhProcess><tpEv>1070</tpEv><idEv>" + id +
         "</idEv></infoRecEv>"
         "<infoTotal><nrRecArqBase>" +
         recibo + "</nrRecArqBase></infoTotal></evtTotal></Reinf></evento>";
}

size_t Contar(const std::vector<std::string>& linhas, const std::string& inicio) {
  return static_cast<size_t>(std::count_if(linhas.begin(), linhas.end(),
                                           [&](const std::string& l) { return l.rfind(inicio, 0) == 0; }));
}

TEST(RetornoEnvio, EveryBatchIsReportedAndMatchedAndAnUnreadValueIsNoAcceptance) {
  TRetEnvioLote primeiro, segundo;
  primeiro.Leitor.SetArquivo(teste::LoteRespondido(Evento("ID0001", "1-01") + Evento("ID0002", "1-02")));
  primeiro.LerXml();
  segundo.Leitor.SetArquivo(
      teste::LoteRespondido(Evento("ID0003", "1-03") + Evento("ID0004", "1-04", "2024-04-1OT14:22:05")));
  segundo.LerXml();
  segundo.Avisos.push_back(
      "Arquivo -R5001.xml não gravado: Id do evento inválido para nome de arquivo: \"a/b\"");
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
  const auto naoLidos =
      std::find(linhas.begin(), linhas.end(), "Valores da resposta que não puderam ser lidos:");
  ASSERT_NE(naoLidos, linhas.end());
  EXPECT_EQ(*(naoLidos + 1), "   " + erros[0]);
  const auto avisos = std::find(linhas.begin(), linhas.end(), "Avisos:");
  ASSERT_NE(avisos, linhas.end());
  EXPECT_EQ(*(avisos + 1), "   " + segundo.Avisos[0]);

  // One batch read whole: its report alone, as "Dados do Retorno" always showed it.
  const auto so = app::LinhasRetornoEnvio({&primeiro});
  EXPECT_EQ(so, app::LinhasRetornoLote(primeiro));
}

using teste::LerArquivo;

TEST(RetornoEnvio, FilingMovesWhatTheSendWroteAndKeepsEveryCopyOfARepeatedName) {
  const teste::PastaTemporaria temporaria("tavo-arquivar");
  const fs::path& pasta = temporaria.Caminho();
  fs::create_directories(pasta / "2.202612.6");
  std::ofstream(pasta / "antigo.xml") << "de um envio anterior";
  std::ofstream(pasta / "2.202612.6" / "2.202612.6-ret-lot.xml") << "em processamento";
  std::ofstream(pasta / "2.202612.6" / "2.202612.6-ret-lot-2.xml") << "ainda em processamento";
  const app::TRetratoPasta antes = app::RetratoPasta(pasta.string(), "*.xml");
  std::ofstream(pasta / "2.202612.6-ret-lot.xml") << "processado";
  std::ofstream(pasta / "ID1-R9011.xml") << "R-9011";
  std::ofstream(pasta / "notas.txt") << "fora da máscara";

  EXPECT_TRUE(app::ArquivarArquivos(pasta.string(), "2.202612.6", antes).empty());
  EXPECT_TRUE(fs::exists(pasta / "antigo.xml"));  // not written by this send
  EXPECT_TRUE(fs::exists(pasta / "notas.txt"));
  EXPECT_FALSE(fs::exists(pasta / "2.202612.6-ret-lot.xml"));
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "2.202612.6-ret-lot.xml"), "em processamento");
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "2.202612.6-ret-lot-2.xml"), "ainda em processamento");
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "2.202612.6-ret-lot-3.xml"), "processado");
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "ID1-R9011.xml"), "R-9011");
}

}  // namespace
