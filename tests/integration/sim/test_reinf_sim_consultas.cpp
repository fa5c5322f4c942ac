// reinf-sim closing and reopening of a period and the consultations (R-5011 by protocol, receipt lists).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SimHarness.h"

using namespace simtest;

namespace {

// Linear search over the occurrence codes of one event answer; an empty list gives false, so a
// missing answer and a missing code look alike here.
bool Has(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Posts the consultation body to the consultations endpoint with the SOAP action of op and
// extracts the <op>Result document. Both checks are non-fatal EXPECTs, so on a bad status or
// unreadable answer it still returns, with an empty Doc, and each caller must ASSERT_TRUE before
// use; failure messages show at most the first 400 characters of the body.
Doc Consult(const SimProcess& sim, const std::string& op,
            const std::vector<std::pair<std::string, std::string>>& f) {
  HttpResult h = Post(sim, kConsultas, ConsultAction(op), ConsultBody(op, f));
  EXPECT_EQ(h.status, 200) << h.body.substr(0, 400);
  Doc d = ResultDoc(h.body, op);
  EXPECT_TRUE(d) << h.body.substr(0, 400);
  return d;
}

// Always asks for contributor tpInsc 1, nrInsc 12345678, so only closings of that contributor can
// be found through it.
Doc Fechamento2099(const SimProcess& sim, const std::string& protocolo) {
  return Consult(sim, "ConsultaResultadoFechamento2099",
                 {{"tpInsc", "1"}, {"nrInsc", "12345678"}, {"numeroProtocoloFechamento", protocolo}});
}

}  // namespace

// 1.05.01: R-2099 is asynchronous, travels alone, closes the period; the R-5011 comes by consultation with
// the totals of the period; R-2098 reopens.
TEST(ReinfSimConsultas, AsynchronousClosingReopeningAndTotals) {
  // The closing delay keeps the R-2099 in processing long enough for the first consultation and
  // the late events below to see the period as closing but not yet closed.
  SimProcess sim({"--closing-delay", "1500"});
  // A port of 0 means the simulator did not come up; later steps would only report connection
  // failures.
  ASSERT_GT(sim.port(), 0);
  const std::string per = "2026-10";
  // The R-1000 comes first in the batch; the two R-2010 of the same period with different
  // providers become two of the three RTom groups checked after the closing.
  auto base =
      SendBatch(sim, {{EventId(100), Sign(R1000(EventId(100), "2026-01"))},
                      {EventId(101), Sign(R2010(EventId(101), per, "11222333000181", "1000,00", "110,00"))},
                      {EventId(102), Sign(R2010(EventId(102), per, "44555666000172", "500,50", "55,05"))}});
  // ASSERT inside the loop stops the test at the first refused event, since every later step
  // assumes these receipts exist.
  for (auto& e : base.events) ASSERT_EQ(e.cdRetorno, "0") << e.detail;

  // Reopening a period that is not closed.
  auto notClosed = SendBatch(sim, {{EventId(103), Sign(R2098(EventId(103), per))}});
  // at(0) throws instead of reading past an empty answer list when the batch was not answered per
  // event.
  EXPECT_TRUE(Has(notClosed.events.at(0).codes, "MS1060"));
  // R-2099 together with another event is refused; the other event is judged on its own.
  auto together =
      SendBatch(sim, {{EventId(104), Sign(R2099(EventId(104), per, 'S', 'N'))},
                      {EventId(105), Sign(R2010(EventId(105), per, "77888999000133", "1,00", "0,11"))}});
  // Answers follow batch order: the R-2099 (first) is refused, while the R-2010 of 77888999000133
  // is accepted and later shows up as the third RTom.
  EXPECT_EQ(together.events.at(0).cdRetorno, "1");
  EXPECT_EQ(together.events.at(1).cdRetorno, "0");

  // A closing alone is only received, not judged: cdRetorno 2 and a 49-character protocol to
  // consult later.
  auto closing = SendBatch(sim, {{EventId(106), Sign(R2099(EventId(106), per, 'S', 'N'))}});
  ASSERT_EQ(closing.events.size(), 1u);
  EXPECT_EQ(closing.events[0].cdRetorno, "2");
  const std::string protocolo = closing.events[0].protocolo;
  EXPECT_EQ(protocolo.size(), 49u) << protocolo;

  // Still in processing: the consultation says so; periodic events and exclusions are refused.
  Doc early = Fechamento2099(sim, protocolo);
  ASSERT_TRUE(early);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(early.get()), "cdRetorno"), "2");
  EXPECT_EQ(SchemaErrors(early.get(), "v1_05_01", "retorno5011TotalizadorContribuinte-v1_05_01.xsd"), "");
  // While the closing is in processing the period already counts as closed for new periodic events
  // (MS1078).
  auto late =
      SendBatch(sim, {{EventId(107), Sign(R2010(EventId(107), per, "77888999000133", "1,00", "0,11"))}});
  EXPECT_TRUE(Has(late.events.at(0).codes, "MS1078"));
  // Excluding the first R-2010 by its receipt is refused during processing with MS1092.
  auto excl =
      SendBatch(sim, {{EventId(108), Sign(R9000(EventId(108), "R-2010", base.events[1].recibo, per))}});
  EXPECT_TRUE(Has(excl.events.at(0).codes, "MS1092"));

  // Bounded wait for the processing to end.
  Doc done;
  // Up to 40 tries 250 ms apart, about 10 seconds; if cdRetorno never turns 0, done keeps the last
  // answer and the ASSERT below reports its code.
  for (int i = 0; i < 40; ++i) {
    done = Fechamento2099(sim, protocolo);
    if (done && TextOf(xmlDocGetRootElement(done.get()), "cdRetorno") == "0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_TRUE(done);
  xmlNode* r5011 = xmlDocGetRootElement(done.get());
  ASSERT_EQ(TextOf(r5011, "cdRetorno"), "0");
  EXPECT_EQ(SchemaErrors(done.get(), "v1_05_01", "retorno5011TotalizadorContribuinte-v1_05_01.xsd"), "");
  EXPECT_TRUE(VerifiedByXmlsec(done.get(), "http://www.reinf.esocial.gov.br/schemas/evtTotalContrib/v1_05_01",
                               "evtTotalContrib"));
  EXPECT_EQ(TextOf(r5011, "nrProtEntr"), protocolo);
  EXPECT_EQ(TextOf(r5011, "perApur"), per);
  EXPECT_EQ(TextOf(r5011, "indExistInfo"), "1");
  // The R-5011 receipt carries the event type, so "-2099-" shows it belongs to the closing.
  EXPECT_NE(TextOf(r5011, "nrRecArqBase").find("-2099-"), std::string::npos);
  // Three providers were accepted in this period: 11222333000181 (1000,00 / 110,00),
  // 44555666000172 (500,50 / 55,05) and 77888999000133 from the mixed batch; the checks expect
  // that order.
  auto rtom = FindAll(r5011, "RTom");
  ASSERT_EQ(rtom.size(), 3u);
  EXPECT_EQ(TextOf(rtom[0], "cnpjPrestador"), "11222333000181");
  EXPECT_EQ(TextOf(rtom[0], "VlrCRTom"), "110,00");
  EXPECT_EQ(TextOf(rtom[1], "vlrTotalBaseRet"), "500,50");

  // Closed: a second closing is refused; reopening works once.
  auto second = SendBatch(sim, {{EventId(109), Sign(R2099(EventId(109), per, 'S', 'N'))}});
  EXPECT_TRUE(Has(second.events.at(0).codes, "MS1078"));
  // The first R-2098 reopens; the second finds the period open again and gets MS1060, the same
  // code as reopening a period never closed.
  auto reopen = SendBatch(sim, {{EventId(110), Sign(R2098(EventId(110), per))}});
  EXPECT_EQ(reopen.events.at(0).cdRetorno, "0") << reopen.events[0].detail;
  auto reopenAgain = SendBatch(sim, {{EventId(111), Sign(R2098(EventId(111), per))}});
  EXPECT_TRUE(Has(reopenAgain.events.at(0).codes, "MS1060"));

  // A closing whose flags contradict the period: processing ends with the MS codes in the R-5011.
  auto wrong = SendBatch(sim, {{EventId(112), Sign(R2099(EventId(112), per, 'S', 'S'))}});
  ASSERT_EQ(wrong.events.at(0).cdRetorno, "2");
  Doc failed;
  // The loop waits for cdRetorno to leave 2 rather than to reach 0, because the expected end here
  // is 1.
  for (int i = 0; i < 40; ++i) {
    failed = Fechamento2099(sim, wrong.events[0].protocolo);
    if (failed && TextOf(xmlDocGetRootElement(failed.get()), "cdRetorno") != "2") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(failed.get()), "cdRetorno"), "1");
  EXPECT_EQ(TextOf(xmlDocGetRootElement(failed.get()), "codResp"), "MS1063");
  EXPECT_EQ(SchemaErrors(failed.get(), "v1_05_01", "retorno5011TotalizadorContribuinte-v1_05_01.xsd"), "");
  // The period stayed open: a new periodic event is accepted.
  auto open =
      SendBatch(sim, {{EventId(113), Sign(R2010(EventId(113), per, "99888777000166", "1,00", "0,11"))}});
  EXPECT_EQ(open.events.at(0).cdRetorno, "0") << open.events[0].detail;

  // Unknown protocol.
  Doc unknown = Fechamento2099(sim, std::string(49, '9'));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(unknown.get()), "codResp"), "MS0010");
}

// Up to 1.05.00 the consultation is ConsultaInformacoesConsolidadas; in 1.04.00 the closing is answered at
// once.
TEST(ReinfSimConsultas, SynchronousClosingOfLayout104) {
  // Layout 1.04.00 must be given both to the event builders and to SendBatch so batch and events
  // share one version.
  SimProcess sim({"--strict-answers"});
  ASSERT_GT(sim.port(), 0);
  const std::string v = "v1_04_00";
  auto a = SendBatch(sim, {{EventId(120), Sign(R1000(EventId(120), "2026-01", v))}}, v);
  ASSERT_EQ(a.events.at(0).cdRetorno, "0");
  // Only an R-1000 exists, so 'N','N' agrees with the period and the closing is judged at once:
  // cdRetorno 0 instead of 2.
  auto closing = SendBatch(sim, {{EventId(121), Sign(R2099(EventId(121), "2026-09", 'N', 'N', v))}}, v);
  ASSERT_EQ(closing.events.at(0).cdRetorno, "0") << closing.events[0].detail;
  EXPECT_EQ(closing.events[0].protocolo.size(), 49u);
  EXPECT_NE(closing.events[0].recibo.find("-2099-"), std::string::npos);
  // In 1.04.00 the closing's own answer is an event totalizer, validated against that schema.
  EXPECT_EQ(SchemaErrors(closing.events[0].r5001.get(), v, "retornoTotalizadorEvento-v1_04_00.xsd"), "");
  // indExistInfo 3 is expected because no periodic event was sent for the closed period.
  Doc r5011 = Consult(sim, "ConsultaInformacoesConsolidadas",
                      {{"tipoInscricaoContribuinte", "1"},
                       {"numeroInscricaoContribuinte", "12345678"},
                       {"numeroProtocoloFechamento", closing.events[0].protocolo}});
  ASSERT_TRUE(r5011);
  EXPECT_EQ(SchemaErrors(r5011.get(), v, "retornoTotalizadorContribuinte-v1_04_00.xsd"), "");
  EXPECT_EQ(TextOf(xmlDocGetRootElement(r5011.get()), "cdRetorno"), "0");
  EXPECT_EQ(TextOf(xmlDocGetRootElement(r5011.get()), "indExistInfo"), "3");
}

// ConsultaReciboEvento{N}: receipts with their situation; missing mandatory fields give the error answer.
TEST(ReinfSimConsultas, ReceiptConsultations) {
  SimProcess sim;
  ASSERT_GT(sim.port(), 0);
  const std::string prest = "11222333000181";
  auto a = SendBatch(sim, {{EventId(130), Sign(R1000(EventId(130), "2026-01"))},
                           {EventId(131), Sign(R2010(EventId(131), "2026-03", prest, "10,00", "1,10"))}});
  ASSERT_EQ(a.events.at(1).cdRetorno, "0") << a.events[1].detail;
  // Passing the first receipt as nrRecibo makes this a rectification of the R-2010 with 20,00 /
  // 2,20.
  auto retif = SendBatch(
      sim,
      {{EventId(132), Sign(R2010(EventId(132), "2026-03", prest, "20,00", "2,20", a.events[1].recibo))}});
  ASSERT_EQ(retif.events.at(0).cdRetorno, "0") << retif.events[0].detail;

  // All seven key fields are given, so both the original and its rectification are listed;
  // cdRetorno 1 here means receipts were found.
  Doc list = Consult(sim, "ConsultaReciboEvento2010",
                     {{"tipoEvento", "2010"},
                      {"tpInsc", "1"},
                      {"nrInsc", "12345678"},
                      {"perApur", "2026-03"},
                      {"tpInscEstab", "1"},
                      {"nrInscEstab", "12345678000195"},
                      {"cnpjPrestador", prest}});
  ASSERT_TRUE(list);
  EXPECT_EQ(SchemaErrors(list.get(), "v1_05_01", "retornoRecibosChaveEvento-v1_05_01.xsd"), "");
  xmlNode* root = xmlDocGetRootElement(list.get());
  EXPECT_EQ(TextOf(root, "cdRetorno"), "1");
  auto eventos = FindAll(root, "evento");
  // Expected order: the original first (situacaoEvento 2), then the rectification (1), whose
  // reception timestamp has 14 characters.
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(TextOf(eventos[0], "nrRecibo"), a.events[1].recibo);
  EXPECT_EQ(TextOf(eventos[0], "situacaoEvento"), "2");
  EXPECT_EQ(TextOf(eventos[1], "situacaoEvento"), "1");
  EXPECT_EQ(TextOf(eventos[1], "aplicacaoRecepcao"), "1");
  EXPECT_EQ(TextOf(eventos[1], "dtHoraRecebimento").size(), 14u);

  Doc r1000 = Consult(sim, "ConsultaReciboEvento1000",
                      {{"tipoEvento", "1000"}, {"tpInsc", "1"}, {"nrInsc", "12345678"}});
  ASSERT_TRUE(r1000);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(r1000.get()), "iniValid"), "2026-01");

  // Same key but a period with no events: cdRetorno 0, an empty list that is still schema-valid.
  Doc none = Consult(sim, "ConsultaReciboEvento2010",
                     {{"tipoEvento", "2010"},
                      {"tpInsc", "1"},
                      {"nrInsc", "12345678"},
                      {"perApur", "2026-04"},
                      {"tpInscEstab", "1"},
                      {"nrInscEstab", "12345678000195"},
                      {"cnpjPrestador", prest}});
  ASSERT_TRUE(none);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(none.get()), "cdRetorno"), "0");
  EXPECT_EQ(SchemaErrors(none.get(), "v1_05_01", "retornoRecibosChaveEvento-v1_05_01.xsd"), "");

  // R-2055 without the mandatory tpInscAdq and tpInscProd.
  Doc r2055 =
      Consult(sim, "ConsultaReciboEvento2055",
              {{"tipoEvento", "2055"}, {"tpInsc", "1"}, {"nrInsc", "12345678"}, {"perApur", "2026-03"}});
  ASSERT_TRUE(r2055);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(r2055.get()), "cdRetorno"), "3");
  EXPECT_EQ(FindAll(xmlDocGetRootElement(r2055.get()), "regOcorrs").size(), 2u);
  EXPECT_EQ(SchemaErrors(r2055.get(), "v1_05_01", "retornoRecibosChaveEvento-v1_05_01.xsd"), "");
}

// Layouts 1.02.00 to 1.03.02 answer in their own schemas, and their closing is answered at once with the
// period's totals riding in the batch answer: an R-5011 (1.03.x) or, in 1.02.00 which has no R-5011, the
// closing's R-5001 carrying them. The closing consultation gives the same totals.
TEST(ReinfSimConsultas, EarlyLayoutsAnswerInTheirOwnShapes) {
  // retidoTag and cprbTag name where each version puts the withheld and CPRB totals; totalsElement
  // is the element expected under the root of the closing's totals document.
  struct Case {
    std::string v, retidoTag, cprbTag, totalsElement;
  };
  const Case cases[] = {{"v1_02_00", "vlrTotalRetPrinc", "vlrCPApurTotal", "evtTotal"},
                        {"v1_03_00", "vlrTotalRetPrinc", "vlrCPApurTotal", "evtTotalContrib"},
                        {"v1_03_02", "VlrCRTom", "vlrCRCPRB", "evtTotalContrib"}};
  const std::string prest = "11222333000181";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    // A new simulator per version, so receipts and closings of one round never reach the next; it
    // is stopped cleanly at the end of each round.
    SimProcess sim;
    ASSERT_GT(sim.port(), 0);
    const std::string ns = "http://www.reinf.esocial.gov.br/schemas/";
    // The R-2060 is in 2026-04, outside the period closed below, so only the R-2010's 11,00
    // appears in the closing's totals.
    auto a =
        SendBatch(sim,
                  {{EventId(140), Sign(R1000(EventId(140), "2026-01", c.v))},
                   {EventId(141), Sign(R2010(EventId(141), "2026-03", prest, "100,00", "11,00", "", c.v))},
                   {EventId(144), Sign(R2060(EventId(144), "2026-04", "45,00", c.v))}},
                  c.v);
    ASSERT_EQ(a.events.size(), 3u);
    for (auto& e : a.events) ASSERT_EQ(e.cdRetorno, "0") << e.detail;
    // Valid against the version's schema even for a table event (checked by SendBatch when perApur is set).
    EXPECT_EQ(a.events[0].perApur, "2026-01");
    xmlNode* r2010 = xmlDocGetRootElement(a.events[1].r5001.get());
    // The answer's namespace must name evtTotal of this same version, not of a later layout.
    EXPECT_EQ(reinterpret_cast<const char*>(r2010->ns->href), ns + "evtTotal/" + c.v);
    EXPECT_EQ(TextOf(r2010, c.retidoTag), "11,00");
    if (c.v == "v1_02_00") {
      EXPECT_EQ(TextOf(r2010, "indEscrituracao"), "1");  // from the R-1000 in force
    }
    EXPECT_TRUE(VerifiedByXmlsec(a.events[1].r5001.get(), ns + "evtTotal/" + c.v, "evtTotal"));
    xmlNode* r2060 = xmlDocGetRootElement(a.events[2].r5001.get());
    EXPECT_EQ(TextOf(r2060, c.cprbTag), "45,00");

    // Flags that contradict the period: refused at once, in the shape of the closing's answer.
    auto wrong = SendBatch(sim, {{EventId(142), Sign(R2099(EventId(142), "2026-03", 'N', 'N', c.v))}}, c.v);
    ASSERT_EQ(wrong.events.size(), 1u);
    EXPECT_EQ(wrong.events[0].cdRetorno, "1");
    EXPECT_TRUE(Has(wrong.events[0].codes, "MS1062")) << wrong.events[0].detail;
    // Reads the root's first child as an element; a leading text node would make this name check
    // fail.
    EXPECT_STREQ(
        reinterpret_cast<const char*>(xmlDocGetRootElement(wrong.events[0].r5001.get())->children->name),
        c.totalsElement.c_str());

    auto closing = SendBatch(sim, {{EventId(143), Sign(R2099(EventId(143), "2026-03", 'S', 'N', c.v))}}, c.v);
    ASSERT_EQ(closing.events.size(), 1u);
    ASSERT_EQ(closing.events[0].cdRetorno, "0") << closing.events[0].detail;
    xmlDoc* totals = closing.events[0].r5001.get();
    xmlNode* root = xmlDocGetRootElement(totals);
    ASSERT_STREQ(reinterpret_cast<const char*>(root->children->name), c.totalsElement.c_str());
    EXPECT_EQ(TextOf(root, "indExistInfo"), "1");
    EXPECT_EQ(TextOf(root, c.retidoTag), "11,00");
    EXPECT_NE(closing.events[0].recibo.find("-2099-"), std::string::npos);
    // Only 1.03.x closings carry a 49-character protocol; 1.02.00 gives none.
    EXPECT_EQ(closing.events[0].protocolo.size(), c.v == "v1_02_00" ? 0u : 49u);
    EXPECT_TRUE(VerifiedByXmlsec(totals, reinterpret_cast<const char*>(root->ns->href), c.totalsElement));

    // 1.02.00 has no protocol: its consultation names the closing by receipt.
    Doc r = Consult(sim, "ConsultaInformacoesConsolidadas",
                    {{"tipoInscricaoContribuinte", "1"},
                     {"numeroInscricaoContribuinte", "12345678"},
                     c.v == "v1_02_00" ? std::pair<std::string, std::string>{"numeroReciboFechamento",
                                                                             closing.events[0].recibo}
                                       : std::pair<std::string, std::string>{"numeroProtocoloFechamento",
                                                                             closing.events[0].protocolo}});
    ASSERT_TRUE(r);
    // The 1.02.00 consolidated answer is checked against its own file by name; later versions go
    // through AnswerSchemaErrors.
    EXPECT_EQ(c.v == "v1_02_00" ? SchemaErrors(r.get(), c.v, "retornoTotalizadorContribuinte-v1_02_00.xsd")
                                : AnswerSchemaErrors(r.get(), c.v),
              "");
    EXPECT_EQ(TextOf(xmlDocGetRootElement(r.get()), "cdRetorno"), "0");
    EXPECT_EQ(TextOf(xmlDocGetRootElement(r.get()), c.retidoTag), "11,00");
    // 0 means the simulator stopped cleanly on SIGTERM; -1 would mean it had to be killed.
    EXPECT_EQ(sim.Stop(), 0);
  }
}
