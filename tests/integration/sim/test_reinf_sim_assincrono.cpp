// reinf-sim speaking layout 2.1.2, judged with curl, xmlsec1 and libxml2 only: the asynchronous batch
// posted over mutual TLS gets 201 and a protocol of the documented form; its consultation answers
// cdResposta 1, then 2 with an R-9001 holding the receipt; the refusals (51 events, wrong media type,
// no client certificate, unknown or malformed protocol); a resent event marked evtDupl; the closings
// R-2099 (R-9011) and R-4099 (R-9015) and the R-4000 answers (R-9005), every answer valid against
// the official schemas and signed.
#include <gtest/gtest.h>

#include <regex>

#include "SimHarness.h"

using namespace simtest;

namespace {

const std::string kIde = "<tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>sim-test</verProc>";
const std::string kContri = "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>";

std::string R4099(const std::string& id, const std::string& perApur, const std::string& fechRet) {
  return WrapEvent(
      "evt4099FechamentoDirf", kV2, "evtFech", id,
      "<ideEvento><perApur>" + perApur + "</perApur>" + kIde + "</ideEvento>" + kContri +
          "<ideRespInf><nmResp>FULANO</nmResp><cpfResp>12345678909</cpfResp></ideRespInf><infoFech>"
          "<fechRet>" +
          fechRet + "</fechRet></infoFech>");
}

}  // namespace

TEST(ReinfSimAssincrono, BatchReceivedConsultedAndProcessedWithTheReceipt) {
  SimProcess sim({"--batch-delay", "600000"});
  const std::string id = EventId(1);
  const std::string protocol = Protocol(sim, {{id, Sign(R1000(id, "2023-01", kV2))}});
  EXPECT_TRUE(std::regex_match(protocol, std::regex("2\\.[0-9]{6}\\.[0-9]{1,19}"))) << protocol;

  // At once: still in processing, with the reception data.
  HttpResult h = GetRest(sim, kConsultaLotes + protocol);
  EXPECT_EQ(h.status, 200);
  Doc first = ValidAsyncAnswer(h);
  ASSERT_TRUE(first);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(first.get()), "cdResposta"), "1");
  EXPECT_EQ(TextOf(xmlDocGetRootElement(first.get()), "protocoloEnvio"), protocol);

  Doc done = Processed(sim, protocol);
  ASSERT_TRUE(done);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(done.get()), "cdResposta"), "2");
  Doc r9001 = EventAnswerDoc(done.get(), id, "evtTotal-v2_01_02.xsd", "evtTotal");
  ASSERT_TRUE(r9001);
  xmlNode* root = xmlDocGetRootElement(r9001.get());
  EXPECT_EQ(TextOf(root, "cdRetorno"), "0");
  EXPECT_TRUE(std::regex_match(TextOf(root, "nrRecArqBase"), std::regex("[0-9]+-04-1000-[0-9]{4}-[0-9]+")))
      << TextOf(root, "nrRecArqBase");
  EXPECT_EQ(TextOf(root, "nrProtEntr"), protocol);
  EXPECT_EQ(TextOf(root, "tpEv"), "R-1000");
}

TEST(ReinfSimAssincrono, RefusalsOnReception) {
  SimProcess sim({"--batch-delay", "0"});
  const std::string id = EventId(2);
  const std::string signedEvent = Sign(R1000(id, "2023-01", kV2));

  // 51 events: the batch schema allows 50.
  std::vector<Ev> many;
  for (int i = 0; i < 51; ++i) many.push_back({EventId(100 + i), signedEvent});
  HttpResult h = PostRest(sim, BatchAsync(many));
  EXPECT_EQ(h.status, 422);
  Doc d = ValidAsyncAnswer(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "cdResposta"), "7");
  EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "codigo"), "MS0030");

  // Another media type, and a body that is no XML.
  EXPECT_EQ(PostRest(sim, BatchAsync({{id, signedEvent}}), "empresa", "text/xml").status, 415);
  EXPECT_EQ(PostRest(sim, "lote", "empresa").status, 415);

  // The certificate of another company: the whole batch is refused.
  h = PostRest(sim, BatchAsync({{id, signedEvent}}), "outra-empresa");
  EXPECT_EQ(h.status, 422);
  d = ValidAsyncAnswer(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "codigo"), "MS0015");

  // An expired client certificate: 495.
  EXPECT_EQ(PostRest(sim, BatchAsync({{id, signedEvent}}), "empresa-expirada").status, 495);

  // No client certificate: the TLS handshake fails, there is no answer at all.
  h = PostRest(sim, BatchAsync({{id, signedEvent}}), "");
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.curlExit, 0);

  // Consultations of an unknown protocol and of a text that is none.
  h = GetRest(sim, kConsultaLotes + "2.202301.999999");
  EXPECT_EQ(h.status, 404);
  d = ValidAsyncAnswer(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "cdResposta"), "9");
  h = GetRest(sim, kConsultaLotes + "protocolo");
  EXPECT_EQ(h.status, 422);
  d = ValidAsyncAnswer(h);
  ASSERT_TRUE(d);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "cdResposta"), "8");
}

TEST(ReinfSimAssincrono, ABatchOfAnotherContributorIsNotFound) {
  SimProcess sim({"--batch-delay", "0"});
  const std::string id = EventId(3);
  const std::string protocol = Protocol(sim, {{id, Sign(R1000(id, "2023-01", kV2))}});
  EXPECT_EQ(GetRest(sim, kConsultaLotes + protocol, "outra-empresa").status, 404);
  EXPECT_EQ(GetRest(sim, kConsultaLotes + protocol).status, 200);
}

TEST(ReinfSimAssincrono, PeriodicEventsTheClosingAndAResentEvent) {
  SimProcess sim({"--batch-delay", "0"});
  const std::string r1000 = EventId(10), r2010 = EventId(11), r2099 = EventId(12);
  const std::string r1000Xml = Sign(R1000(r1000, "2023-01", kV2));
  const std::string r2010Xml = Sign(R2010(r2010, "2023-08", "98765432000198", "1000,00", "110,00", "", kV2));
  Doc batch = Processed(sim, Protocol(sim, {{r1000, r1000Xml}, {r2010, r2010Xml}}));
  ASSERT_TRUE(batch);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(batch.get()), "cdResposta"), "2");
  Doc answer2010 = EventAnswerDoc(batch.get(), r2010, "evtTotal-v2_01_02.xsd", "evtTotal");
  ASSERT_TRUE(answer2010);
  const std::string recibo2010 = TextOf(xmlDocGetRootElement(answer2010.get()), "nrRecArqBase");
  EXPECT_EQ(TextOf(xmlDocGetRootElement(answer2010.get()), "vlrTotalBaseRet"), "1000,00");

  // The same event again: its first answer, marked as a duplicate.
  Doc again = Processed(sim, Protocol(sim, {{r2010, r2010Xml}}));
  ASSERT_TRUE(again);
  bool dupl = false;
  Doc answerAgain = EventAnswerDoc(again.get(), r2010, "evtTotal-v2_01_02.xsd", "evtTotal", &dupl);
  ASSERT_TRUE(answerAgain);
  EXPECT_TRUE(dupl);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(answerAgain.get()), "nrRecArqBase"), recibo2010);

  // The closing alone in its batch; its R-9011 totals the period. Its protocol answers again later.
  const std::string closingProtocol = Protocol(sim, {{r2099, Sign(R2099(r2099, "2023-08", 'S', 'N', kV2))}});
  Doc closing = Processed(sim, closingProtocol);
  ASSERT_TRUE(closing);
  Doc r9011 = EventAnswerDoc(closing.get(), r2099, "evtTotalContrib-v2_01_02.xsd", "evtTotalContrib");
  ASSERT_TRUE(r9011);
  xmlNode* root = xmlDocGetRootElement(r9011.get());
  EXPECT_EQ(TextOf(root, "cdRetorno"), "0") << ToXml(r9011.get());
  EXPECT_EQ(TextOf(root, "nrProtEntr"), closingProtocol);
  EXPECT_EQ(TextOf(root, "indExistInfo"), "1");
  EXPECT_EQ(TextOf(FindEl(root, "RTom"), "cnpjPrestador"), "98765432000198");
  HttpResult later = GetRest(sim, kConsultaLotes + closingProtocol);
  EXPECT_EQ(later.status, 200);
  EXPECT_NE(later.body.find("Id=\"" + r2099 + "\""), std::string::npos);

  // The period is closed: another R-2010 of it is refused, with its occurrence in an R-9001.
  const std::string late = EventId(13);
  Doc refused = Processed(sim, Protocol(sim, {{late, Sign(R2010(late, "2023-08", "11222333000181", "10,00",
                                                                "1,10", "", kV2, "77"))}}));
  ASSERT_TRUE(refused);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(refused.get()), "cdResposta"), "3");
  Doc lateAnswer = EventAnswerDoc(refused.get(), late, "evtTotal-v2_01_02.xsd", "evtTotal");
  ASSERT_TRUE(lateAnswer);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(lateAnswer.get()), "codResp"), "MS1078");
}

TEST(ReinfSimAssincrono, TheR4000SeriesAndItsClosing) {
  SimProcess sim({"--batch-delay", "0"});
  const std::string r1000 = EventId(20), r4010 = EventId(21), r4099 = EventId(22), reopen = EventId(23);
  Doc batch = Processed(sim, Protocol(sim, {{r1000, Sign(R1000(r1000, "2023-01", kV2))},
                                            {r4010, Sign(R4010(r4010, "2023-08", "12345678909"))}}));
  ASSERT_TRUE(batch);
  Doc r9005 = EventAnswerDoc(batch.get(), r4010, "evtRet-v2_01_02.xsd", "evtRet");
  ASSERT_TRUE(r9005);
  xmlNode* root = xmlDocGetRootElement(r9005.get());
  EXPECT_EQ(TextOf(root, "cdRetorno"), "0");
  EXPECT_EQ(TextOf(root, "nrInscBenef"), "12345678909");
  EXPECT_EQ(TextOf(root, "vlrCRMenInf"), "350,25");

  Doc closing = Processed(sim, Protocol(sim, {{r4099, Sign(R4099(r4099, "2023-08", "0"))}}));
  ASSERT_TRUE(closing);
  Doc r9015 = EventAnswerDoc(closing.get(), r4099, "evtRetCons-v2_01_02.xsd", "evtRetCons");
  ASSERT_TRUE(r9015);
  root = xmlDocGetRootElement(r9015.get());
  EXPECT_EQ(TextOf(root, "cdRetorno"), "0") << ToXml(r9015.get());
  EXPECT_EQ(TextOf(root, "fechRet"), "0");
  EXPECT_EQ(TextOf(root, "indExistInfo"), "1");
  EXPECT_EQ(TextOf(root, "vlrCRMenDCTF"), "350,25");

  // The reopening of the closed period is accepted.
  Doc reopened = Processed(sim, Protocol(sim, {{reopen, Sign(R4099(reopen, "2023-08", "1"))}}));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(TextOf(xmlDocGetRootElement(reopened.get()), "cdResposta"), "2");
}

// Rule MS1270: the beneficiary of an R-4010 (R-4020) by its CPF (CNPJ) or, only without it, by its name.
TEST(ReinfSimAssincrono, TheBeneficiaryByNumberOrOnlyWithoutItByName) {
  SimProcess sim({"--batch-delay", "600000"});
  struct Case {
    std::string event, code;  // code empty: accepted
  };
  const std::string r1000 = EventId(30);
  std::vector<Ev> events = {{r1000, Sign(R1000(r1000, "2023-01", kV2))}};
  const std::vector<Case> cases = {
      {R4010(EventId(31), "2023-08", "12345678909", "JOAO DA SILVA"), "MS1270"},
      {R4010(EventId(32), "2023-08", ""), "MS1270"},
      {R4010(EventId(33), "2023-08", "", "MARIA SEM CPF"), ""},
      {R4020(EventId(34), "2023-08", "98765432000198", "SERVICOS LTDA"), "MS1270"},
      {R4020(EventId(35), "2023-08", "", ""), "MS1270"},
      {R4020(EventId(36), "2023-08", "98765432000198"), ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    events.push_back({EventId(31 + static_cast<int>(i)), Sign(cases[i].event)});
  Doc batch = Processed(sim, Protocol(sim, events));
  ASSERT_TRUE(batch);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Doc r9005 =
        EventAnswerDoc(batch.get(), EventId(31 + static_cast<int>(i)), "evtRet-v2_01_02.xsd", "evtRet");
    ASSERT_TRUE(r9005);
    xmlNode* root = xmlDocGetRootElement(r9005.get());
    EXPECT_EQ(TextOf(root, "cdRetorno"), cases[i].code.empty() ? "0" : "1");
    EXPECT_EQ(TextOf(root, "codResp"), cases[i].code);
    EXPECT_EQ(TextOf(root, "nrRecArqBase").empty(), !cases[i].code.empty());
  }
}
