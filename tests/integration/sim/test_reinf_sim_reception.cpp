// reinf-sim batch reception: validation, signatures, certificates and the business rules kept in its state,
// judged through real SOAP requests over mutual TLS with events signed by the xmlsec1 command.
#include <gtest/gtest.h>

#include <regex>

#include "SimHarness.h"

using namespace simtest;

namespace {

std::string R5001Schema(const std::string& v) {
  return v == "v1_05_01" ? "retorno5001TotalizadorEvento-v1_05_01.xsd"
                         : "retornoTotalizadorEvento-" + v + ".xsd";
}

bool Has(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

const std::regex kReceipt("[0-9]{1,18}-04-[0-9]{4}-[0-9]{4}-[0-9]{1,18}");

}  // namespace

// The life of periodic events in one open period: R-1000 first, duplicates, rectification and exclusion
// by receipt, each answer valid and signed.
TEST(ReinfSimReception, PeriodicEventsFollowTheServiceRules) {
  SimProcess sim;
  ASSERT_GT(sim.port(), 0);
  const std::string prest = "11222333000181";

  // A periodic event before any R-1000 in force.
  auto early = SendBatch(sim, {{EventId(1), Sign(R2010(EventId(1), "2026-05", prest, "1000,00", "110,00"))}});
  ASSERT_EQ(early.events.size(), 1u);
  EXPECT_EQ(early.events[0].cdRetorno, "1");
  EXPECT_TRUE(Has(early.events[0].codes, "MS1009"));

  // R-1000 accepted: receipt in the real form, R-5001 in the real off-schema shape, answer signed.
  auto r1000 = SendBatch(sim, {{EventId(2), Sign(R1000(EventId(2), "2026-01"))}});
  ASSERT_EQ(r1000.events.size(), 1u);
  EXPECT_EQ(r1000.cdStatus, "0");
  EXPECT_EQ(r1000.events[0].cdRetorno, "0");
  EXPECT_TRUE(std::regex_match(r1000.events[0].recibo, kReceipt)) << r1000.events[0].recibo;
  EXPECT_NE(r1000.events[0].recibo.find("-1000-"), std::string::npos);
  EXPECT_EQ(r1000.events[0].perApur, "");
  EXPECT_EQ(r1000.events[0].estabTpInsc, "0");
  EXPECT_TRUE(VerifiedByXmlsec(r1000.doc.get(),
                               "http://www.reinf.esocial.gov.br/schemas/retornoLoteEventos/v1_05_01",
                               "retornoLoteEventos"));
  EXPECT_TRUE(VerifiedByXmlsec(r1000.events[0].r5001.get(),
                               "http://www.reinf.esocial.gov.br/schemas/evtTotal/v1_05_01", "evtTotal"));

  // The same id again, the same event: its first receipt beside MS0022.
  auto dupId = SendBatch(sim, {{EventId(2), Sign(R1000(EventId(2), "2026-01"))}});
  EXPECT_TRUE(Has(dupId.events.at(0).codes, "MS0022"));
  EXPECT_EQ(dupId.events.at(0).recibo, r1000.events[0].recibo);

  // Two R-2010 in one batch: one accepted with its totals, the other for the same key refused.
  auto r2010 = SendBatch(sim, {{EventId(3), Sign(R2010(EventId(3), "2026-05", prest, "1000,00", "110,00"))},
                               {EventId(4), Sign(R2010(EventId(4), "2026-05", prest, "50,00", "5,50"))}});
  ASSERT_EQ(r2010.events.size(), 2u);
  EXPECT_EQ(r2010.events[0].id, EventId(3));
  EXPECT_EQ(r2010.events[0].cdRetorno, "0") << r2010.events[0].detail;
  EXPECT_EQ(SchemaErrors(r2010.events[0].r5001.get(), "v1_05_01", R5001Schema("v1_05_01")), "");
  xmlNode* rtom = FindEl(xmlDocGetRootElement(r2010.events[0].r5001.get()), "RTom");
  EXPECT_EQ(TextOf(rtom, "cnpjPrestador"), prest);
  EXPECT_EQ(TextOf(rtom, "vlrTotalBaseRet"), "1000,00");
  EXPECT_EQ(TextOf(rtom, "CRTom"), "114106");
  EXPECT_EQ(TextOf(rtom, "VlrCRTom"), "110,00");
  EXPECT_EQ(r2010.events[0].perApur, "2026-05");
  EXPECT_TRUE(Has(r2010.events[1].codes, "MS1089"));
  const std::string original = r2010.events[0].recibo;

  // Rectification: a wrong receipt is refused, the right one accepted.
  auto badRetif = SendBatch(
      sim,
      {{EventId(5), Sign(R2010(EventId(5), "2026-05", prest, "1,00", "0,11", "99999-04-2010-2605-99999"))}});
  EXPECT_TRUE(Has(badRetif.events.at(0).codes, "MS1022"));
  auto retif = SendBatch(
      sim, {{EventId(6), Sign(R2010(EventId(6), "2026-05", prest, "2000,00", "220,00", original))}});
  ASSERT_EQ(retif.events.at(0).cdRetorno, "0") << retif.events[0].detail;
  EXPECT_NE(retif.events[0].recibo, original);
  // The rectified receipt is no longer active.
  auto retifAgain =
      SendBatch(sim, {{EventId(7), Sign(R2010(EventId(7), "2026-05", prest, "3,00", "0,33", original))}});
  EXPECT_TRUE(Has(retifAgain.events.at(0).codes, "MS1022"));

  // Exclusion by receipt: of another kind refused, of the active one accepted, twice refused.
  auto wrongKind =
      SendBatch(sim, {{EventId(8), Sign(R9000(EventId(8), "R-2020", retif.events[0].recibo, "2026-05"))}});
  EXPECT_TRUE(Has(wrongKind.events.at(0).codes, "MS0033"));
  auto excl =
      SendBatch(sim, {{EventId(9), Sign(R9000(EventId(9), "R-2010", retif.events[0].recibo, "2026-05"))}});
  EXPECT_EQ(excl.events.at(0).cdRetorno, "0") << excl.events[0].detail;
  auto exclAgain =
      SendBatch(sim, {{EventId(10), Sign(R9000(EventId(10), "R-2010", retif.events[0].recibo, "2026-05"))}});
  EXPECT_TRUE(Has(exclAgain.events.at(0).codes, "MS0034"));
  auto unknown =
      SendBatch(sim, {{EventId(11), Sign(R9000(EventId(11), "R-2010", "123-04-2010-2605-123", "2026-05"))}});
  EXPECT_TRUE(Has(unknown.events.at(0).codes, "MS0039"));
  // After the exclusion the key is free again for an original event.
  auto again = SendBatch(sim, {{EventId(12), Sign(R2010(EventId(12), "2026-05", prest, "10,00", "1,10"))}});
  EXPECT_EQ(again.events.at(0).cdRetorno, "0") << again.events[0].detail;
  EXPECT_EQ(sim.Stop(), 0);
}

// What the service refuses before any business rule: per event and for the whole batch.
TEST(ReinfSimReception, RefusesBadSignaturesCertificatesAndStructure) {
  SimProcess sim;
  ASSERT_GT(sim.port(), 0);
  auto ok = SendBatch(sim, {{EventId(20), Sign(R1000(EventId(20), "2026-01"))}});
  ASSERT_EQ(ok.events.at(0).cdRetorno, "0");

  // A signed event changed afterwards: the digest no longer matches.
  std::string tampered = Sign(R1000(EventId(21), "2026-02"));
  tampered.replace(tampered.find("FULANO DE TAL"), 13, "BELTRANO NOVO");
  // Signed by another company's certificate.
  std::string otherSigner = Sign(R1000(EventId(22), "2026-03"), "outra-empresa");
  // Production environment sent to the restricted one.
  std::string production = Sign(R1000(EventId(23), "2026-04", "v1_05_01", "1"));
  // Not valid against its schema (period month 13).
  std::string invalid = Sign(R1000(EventId(24), "2026-13"));
  // Without any signature.
  std::string unsignedEvent = R1000(EventId(25), "2026-05");
  unsignedEvent.erase(unsignedEvent.find("<Signature"),
                      unsignedEvent.find("</Reinf>") - unsignedEvent.find("<Signature"));
  // A signer certificate that cannot be read (valid base64, no certificate): a certificate problem.
  std::string noCert = Sign(R1000(EventId(19), "2026-09"));
  const auto c0 = noCert.find("<X509Certificate>") + 17;
  noCert.replace(c0, noCert.find("</X509Certificate>") - c0, "AAAA");

  // Each event with the code of what is wrong: the signature (MS0007), not the chain (MS0003), for a
  // changed content.
  auto a = SendBatch(sim, {{EventId(21), tampered},
                           {EventId(22), otherSigner},
                           {EventId(23), production},
                           {EventId(24), invalid},
                           {EventId(25), unsignedEvent},
                           {EventId(19), noCert}});
  ASSERT_EQ(a.events.size(), 6u);
  EXPECT_EQ(a.cdStatus, "0");
  const std::vector<std::string> expected = {"MS0007", "MS0015", "MS0038", "MS0030", "MS0030", "MS0003"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(a.events[i].codes, std::vector<std::string>{expected[i]})
        << a.events[i].id << a.events[i].detail;
    EXPECT_EQ(a.events[i].cdRetorno, "1") << a.events[i].id;
  }

  // The transmitting certificate of another company: the event is refused for its contributor.
  auto other =
      SendBatch(sim, {{EventId(26), Sign(R1000(EventId(26), "2026-06"))}}, "v1_05_01", "outra-empresa");
  EXPECT_TRUE(Has(other.events.at(0).codes, "MS0015"));
  // An expired transmitting certificate: the whole batch is refused.
  auto expired =
      SendBatch(sim, {{EventId(27), Sign(R1000(EventId(27), "2026-07"))}}, "v1_05_01", "empresa-expirada");
  EXPECT_EQ(expired.cdStatus, "1");
  EXPECT_TRUE(expired.events.empty());
  EXPECT_TRUE(Has(expired.batchCodes, "MS0006"));
  // A batch that breaks its own schema (two events with one id) is refused as a whole.
  std::string ev = Sign(R1000(EventId(28), "2026-08"));
  auto twice = SendBatch(sim, {{EventId(28), ev}, {EventId(28), ev}});
  EXPECT_EQ(twice.cdStatus, "1");
  EXPECT_TRUE(Has(twice.batchCodes, "MS0030"));
  // A layout version the service does not take (before 1.02.00) is refused with the version message.
  HttpResult old = Post(sim, kRecepcao, kActionLote, Batch({{EventId(29), ev}}, "v1_01_01"));
  EXPECT_EQ(old.status, 200);
  EXPECT_NE(old.body.find("MS0092"), std::string::npos);
}

// Layout 1.04.00 answers in its own namespace and shape; with --strict-answers the R-5001 of a table
// event is valid against its schema.
TEST(ReinfSimReception, AnswersInTheLayoutVersionOfTheBatch) {
  SimProcess sim({"--strict-answers"});
  ASSERT_GT(sim.port(), 0);
  auto a = SendBatch(sim, {{EventId(30), Sign(R1000(EventId(30), "2026-01", "v1_04_00"))}}, "v1_04_00");
  ASSERT_EQ(a.events.size(), 1u);
  EXPECT_EQ(a.events[0].cdRetorno, "0");
  EXPECT_EQ(a.events[0].perApur, "2026-01");
  xmlNode* root = xmlDocGetRootElement(a.events[0].r5001.get());
  EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href),
               "http://www.reinf.esocial.gov.br/schemas/evtTotal/v1_04_00");
  EXPECT_EQ(SchemaErrors(a.events[0].r5001.get(), "v1_04_00", R5001Schema("v1_04_00")), "");
  // An event of another version inside a 1.04.00 batch.
  auto mixed = SendBatch(sim, {{EventId(31), Sign(R1000(EventId(31), "2026-02"))}}, "v1_04_00");
  EXPECT_TRUE(Has(mixed.events.at(0).codes, "MS0036"));
}

// Rules across events: a process named by an event needs its R-1070 in force in the period (MS1037); an
// invoice goes in one active event only (MS1023), the event rectified giving it up; a first period without
// movement (compSemMovto) admits no movement from it on (MS1216) and may not come after the closing's
// period (MS1217).
TEST(ReinfSimReception, ProcessesInvoicesAndPeriodsWithoutMovement) {
  SimProcess sim;
  ASSERT_GT(sim.port(), 0);
  const std::string prest = "11222333000181", proc = "00012342026";
  auto a = SendBatch(
      sim,
      {{EventId(50), Sign(R1000(EventId(50), "2026-01"))},
       {EventId(51), Sign(R2010(EventId(51), "2026-02", prest, "10,00", "1,10", "", "v1_05_01", "", proc))}});
  ASSERT_EQ(a.events.size(), 2u);
  EXPECT_EQ(a.events[0].cdRetorno, "0") << a.events[0].detail;
  EXPECT_TRUE(Has(a.events[1].codes, "MS1037")) << a.events[1].detail;

  // The process from 2026-03: still missing in 2026-02, in force in 2026-03.
  auto b = SendBatch(
      sim,
      {{EventId(52), Sign(R1070(EventId(52), proc, "2026-03"))},
       {EventId(53), Sign(R2010(EventId(53), "2026-02", prest, "10,00", "1,10", "", "v1_05_01", "", proc))},
       {EventId(54), Sign(R2010(EventId(54), "2026-03", prest, "10,00", "1,10", "", "v1_05_01", "", proc))}});
  ASSERT_EQ(b.events.size(), 3u);
  EXPECT_EQ(b.events[0].cdRetorno, "0") << b.events[0].detail;
  EXPECT_TRUE(Has(b.events[1].codes, "MS1037")) << b.events[1].detail;
  EXPECT_EQ(b.events[2].cdRetorno, "0") << b.events[2].detail;

  // The invoice of 2026-03 again in 2026-04 is refused with its data in the text; a rectification of the
  // 2026-03 event keeps it.
  auto again = SendBatch(
      sim,
      {{EventId(55), Sign(R2010(EventId(55), "2026-04", prest, "10,00", "1,10", "", "v1_05_01", "202603"))}});
  ASSERT_EQ(again.events.size(), 1u);
  EXPECT_TRUE(Has(again.events[0].codes, "MS1023")) << again.events[0].detail;
  EXPECT_NE(again.events[0].detail.find("CNPJ " + prest + ", Série 1 e Número 202603"), std::string::npos)
      << again.events[0].detail;
  auto retif = SendBatch(sim, {{EventId(56), Sign(R2010(EventId(56), "2026-03", prest, "20,00", "2,20",
                                                        b.events[2].recibo, "v1_05_01", "", proc))}});
  ASSERT_EQ(retif.events.size(), 1u);
  EXPECT_EQ(retif.events[0].cdRetorno, "0") << retif.events[0].detail;

  // Closings of 1.04.00 (answered at once) with a first period without movement.
  struct Case {
    std::string perApur, semMovto;
    char servTm;
    std::string code;  // empty: accepted
  };
  const Case cases[] = {
      {"2026-06", "2026-07", 'N', "MS1217"},  // after the closing's period
      {"2026-06", "2026-03", 'N', "MS1216"},  // the R-2010 of 2026-03 is movement
      {"2026-06", "2026-05", 'S', "MS1216"},  // a flag declaring movement
      {"2026-06", "2026-05", 'N', ""},
  };
  int seq = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.semMovto + " " + c.servTm);
    ++seq;
    auto r = SendBatch(
        sim, {{EventId(seq), Sign(R2099(EventId(seq), c.perApur, c.servTm, 'N', "v1_04_00", c.semMovto))}},
        "v1_04_00");
    ASSERT_EQ(r.events.size(), 1u);
    if (c.code.empty())
      EXPECT_EQ(r.events[0].cdRetorno, "0") << r.events[0].detail;
    else
      EXPECT_TRUE(Has(r.events[0].codes, c.code)) << r.events[0].detail;
  }
  EXPECT_EQ(sim.Stop(), 0);
}
