// What the window keeps of an asynchronous send (layout 2.x): each event's outcome from its answer
// document or, without one, from its batch (in processing, refused on reception, never posted);
// the outcome a mode keeps; the report lines; the closing confirmed by an R-9011.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RetornoEnvioAssincrono.h"

namespace {

using namespace app;

// Reads a fixture from the source tree as raw bytes; a missing file gives an empty string.
std::string Fixture(const std::string& nome) {
  std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/tests/fixtures/answers/" + nome, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<TRetLoteAssincrono> Ler(const std::string& xml) {
  auto r = std::make_unique<TRetLoteAssincrono>();
  r->Leitor.SetArquivo(xml);
  r->LerXml();
  return r;
}

// A batch answer with only its status (reception, or a batch still in processing).
std::string Status(int cd, const std::string& desc, const std::string& protocolo,
                   const std::string& resto = "") {
  // The dadosRecepcaoLote block is written only for a non-empty protocol. `resto` goes inside
  // retornoLoteEventosAssincrono after it, which lets a caller append answer documents such as an
  // R-9011.
  return std::string("<Reinf xmlns=\"") + kNameSpaceRetornoLoteAssincrono +
         "\"><retornoLoteEventosAssincrono><ideContribuinte><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc>"
         "</ideContribuinte><status><cdResposta>" +
         std::to_string(cd) + "</cdResposta><descResposta>" + desc + "</descResposta></status>" +
         (protocolo.empty()
              ? ""
              : "<dadosRecepcaoLote><protocoloEnvio>" + protocolo + "</protocoloEnvio></dadosRecepcaoLote>") +
         resto + "</retornoLoteEventosAssincrono></Reinf>";
}

// Events get an empty XML, and StatusHTTP defaults to 200 unless a case overrides it.
TResultadoLoteAssincrono Lote(std::vector<std::pair<TTipoEvento, std::string>> eventos,
                              const std::string& protocolo, std::unique_ptr<TRetLoteAssincrono> retorno,
                              int status = 200) {
  TResultadoLoteAssincrono l;
  for (auto& [tipo, id] : eventos) l.Eventos.push_back({tipo, id, ""});
  l.Protocolo = protocolo;
  l.Retorno = std::move(retorno);
  l.StatusHTTP = status;
  return l;
}

// The order matters: the tests index the batches 0 to 3, and the expected table follows their 3 +
// 1 + 1 + 1 = 6 events in the same order.
std::vector<TResultadoLoteAssincrono> QuatroLotes() {
  std::vector<TResultadoLoteAssincrono> lotes;
  // Processed: R-1000 accepted (R-9001), R-2010 refused (MS1037), R-4010 accepted (R-9005).
  lotes.push_back(Lote({{teR1000, "ID1123456780000002026121323444792917"},
                        {teR2010, "ID1123456780000002026121323444751541"},
                        {teR4010, "ID1123456780000002026121323444826132"}},
                       "2.202612.1", Ler(Fixture("lote_assincrono.xml"))));
  // Received, still in processing when the consultations ended.
  lotes.push_back(
      Lote({{teR2099, "ID2099"}}, "2.202612.2", Ler(Status(1, "Lote em processamento.", "2.202612.2"))));
  // Refused on reception.
  lotes.push_back(Lote({{teR2020, "ID2020"}}, "", Ler(Status(7, "O lote não foi recebido.", "")), 422));
  // Only the refused batch has an Erro; the report test looks for this exact text.
  lotes.back().Erro = "Lote recusado pelo serviço (HTTP 422, cdResposta 7)";
  // Never posted.
  lotes.push_back(Lote({{teR2060, "ID2060"}}, "", nullptr, 0));
  return lotes;
}

TEST(RetornoEnvioAssincrono, EachEventKeepsItsAnswerOrItsBatchsState) {
  const auto lotes = QuatroLotes();
  // EventosEnviados flattens the batches in order, one entry per event.
  const auto enviados = EventosEnviados(lotes);
  ASSERT_EQ(enviados.size(), 6u);
  struct Esperado {
    TTipoEvento tipo;
    bool respondido, aceito;
    std::string cod, desc, protocolo, recibo, id;
  };
  // Without an answer document, an in-processing event gets code "2" and its batch protocol as
  // receipt. A batch refused on reception gives code "1" and the service's description. The
  // never-posted event keeps no Id at all.
  const Esperado esperados[] = {
      {teR1000, true, true, "0", "SUCESSO", "2.202612.1", "10001-04-1000-2612-10001",
       "ID1123456780000002026121323444792917"},
      // Refused: no receipt, the protocol stands in its place as in 1.x.
      {teR2010, true, false, "1", "ERRO", "2.202612.1", "2.202612.1", "ID1123456780000002026121323444751541"},
      // R-9005 names the batch by nrProtLote.
      {teR4010, true, true, "0", "SUCESSO", "2.202612.1", "10002-04-4010-2612-10002",
       "ID1123456780000002026121323444826132"},
      {teR2099, false, false, "2", "Lote em processamento.", "2.202612.2", "2.202612.2", "ID2099"},
      {teR2020, false, false, "1", "O lote não foi recebido.", "", "", "ID2020"},
      {teR2060, false, false, "", "", "", "", ""},
  };
  for (std::size_t i = 0; i < enviados.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& e = enviados[i];
    const auto& x = esperados[i];
    EXPECT_EQ(e.Tipo, x.tipo);
    EXPECT_EQ(e.Resultado.Respondido, x.respondido);
    EXPECT_EQ(e.Resultado.Aceito(), x.aceito);
    EXPECT_EQ(e.Resultado.CodRetorno, x.cod);
    EXPECT_EQ(e.Resultado.DescRetorno, x.desc);
    EXPECT_EQ(e.Resultado.Protocolo, x.protocolo);
    EXPECT_EQ(e.Resultado.Recibo, x.recibo);
    EXPECT_EQ(e.Resultado.IdEvento, x.id);
  }

  // An in-processing description that reads "SUCESSO" is still not an acceptance.
  auto enganoso = EventosEnviados([] {
    std::vector<TResultadoLoteAssincrono> v;
    // cdResposta 1 means the batch is still in processing, so the "SUCESSO" description alone is
    // no acceptance.
    v.push_back(Lote({{teR2099, "ID2099"}}, "2.202612.3", Ler(Status(1, "SUCESSO", "2.202612.3"))));
    return v;
  }());
  EXPECT_FALSE(enganoso[0].Resultado.Aceito());

  // The mode's event when sent, else the last answered event.
  EXPECT_EQ(ResultadoMantido(enviados, teR2099).Protocolo, "2.202612.2");
  // When the mode's event was sent, its own result is kept: R-2099 keeps its protocol and R-2010
  // its refusal. No R-2040 was sent, so the last answered event, the R-4010, gives the receipt. An
  // empty list yields a result that is not accepted.
  EXPECT_EQ(ResultadoMantido(enviados, teR2010).CodRetorno, "1");
  EXPECT_EQ(ResultadoMantido(enviados, teR2040).Recibo, "10002-04-4010-2612-10002");
  EXPECT_FALSE(ResultadoMantido({}, teR1000).Aceito());
}

TEST(RetornoEnvioAssincrono, ReportNamesTheAnswerDocumentsAndShowsReceiptsAndWhyABatchWasNotSent) {
  auto lotes = QuatroLotes();
  // The lines are joined with newlines so that one expected fragment can span two consecutive
  // report lines.
  auto texto = [](const std::vector<std::string>& linhas) {
    std::string t;
    for (const auto& l : linhas) t += l + "\n";
    return t;
  };
  // Besides the acceptances, the processed batch must show the R-2010 refusal's code MS1037, with
  // the batch protocol printed as its delivery protocol.
  const std::string processado = texto(LinhasLoteEnviado(lotes[0]));
  for (const char* linha :
       {"protocoloEnvio: 2.202612.1\ncdResposta    : 3\n",
        "Evento Id: ID1123456780000002026121323444792917\n Evento: R9001\n",
        "   Num. Recibo de Entrega do Evento....: 10001-04-1000-2612-10001\n", " Evento: R9005\n",
        "   Código Resp.... : MS1037\n", "   Num. Protocolo de Entrega do Evento.: 2.202612.1\n"})
    EXPECT_NE(processado.find(linha), std::string::npos) << linha << processado;
  EXPECT_NE(
      texto(LinhasLoteEnviado(lotes[2])).find("Erro: Lote recusado pelo serviço (HTTP 422, cdResposta 7)"),
      std::string::npos);
  // Without NaoEnviadoPorque, a never-posted batch gets the default reason that the previous batch
  // was not processed.
  EXPECT_EQ(LinhasLoteEnviado(lotes[3]),
            std::vector<std::string>{"Lote não enviado (o lote anterior não foi processado): ID2060"});
  // The send says why it held a batch back.
  lotes[3].NaoEnviadoPorque = "o fechamento não é enviado depois de um evento recusado no mesmo envio";
  // A reason set by the send replaces the default inside the parentheses.
  EXPECT_EQ(
      LinhasLoteEnviado(lotes[3]),
      std::vector<std::string>{"Lote não enviado (o fechamento não é enviado depois de um evento recusado "
                               "no mesmo envio): ID2060"});
}

TEST(RetornoEnvioAssincrono, OnlyAnAcceptedR9011ConfirmsAClosing) {
  auto comR9011 = [](const std::string& cd) {
    const std::string r9011 =
        "<retornoEventos><evento Id=\"ID2099\"><retornoEvento><Reinf "
        "xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotalContrib/v2_01_02\"><evtTotalContrib "
        "id=\"ID9\">"
        "<ideRecRetorno><ideStatus><cdRetorno>" +
        cd +
        "</cdRetorno><descRetorno>X</descRetorno></ideStatus></ideRecRetorno></evtTotalContrib></Reinf>"
        "</retornoEvento></evento></retornoEventos>";
    // The batch status follows the closing: cdResposta 2 when the R-9011 is accepted and 3
    // otherwise. The R-9011 is appended through `resto`.
    return Ler(Status(cd == "0" ? 2 : 3, "Lote processado.", "2.202612.4", r9011));
  };
  EXPECT_TRUE(FechamentoConfirmado(*comR9011("0")));
  EXPECT_FALSE(FechamentoConfirmado(*comR9011("1")));
  // The fixture batch has no R-9011, and a batch still in processing has no answers, so neither
  // confirms a closing.
  EXPECT_FALSE(FechamentoConfirmado(*Ler(Fixture("lote_assincrono.xml"))));  // no closing in it
  EXPECT_FALSE(FechamentoConfirmado(*Ler(Status(1, "Lote em processamento.", "2.202612.4"))));
}

}  // namespace
