// reinf-sim answering a resend as the service does: the identical event (same Id, same content) gets its
// first receipt back beside occurrence MS0022 and is not held twice, also after a restart on the same
// state; other content under that Id is refused (MS0037); a new Id for the same key meets the duplicate
// rule. The faults that lose an answer act after the batch was processed and stored: the event is held
// and its resend returns its receipt. Layout 1.05.01 (SOAP, R-5001) and 2.1.2 (REST batch, R-9001 and
// R-9005), every answer valid against the official schemas.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "ArquivosTeste.h"
#include "SimHarness.h"

using namespace simtest;

namespace {

const std::string kPrest = "11222333000181";

// What the service said of one event.
struct Outcome {
  std::string cdRetorno, descRetorno, recibo, cdResposta;  // cdResposta: the 2.x batch's
  std::vector<std::string> codes;
  bool dupl = false;  // 2.x: evento/@evtDupl="true"
  // The batch answer and the event's answer document with the schema files they must meet.
  std::vector<std::pair<std::string, std::string>> documents;
};

// "" when the xmllint command finds the document valid against the schema file, else what it said.
std::string XmllintErrors(const std::string& xml, const std::string& xsd) {
  static int n = 0;
  const std::string file = TempDir() + "/xmllint" + std::to_string(++n) + ".xml";
  teste::GravarArquivo(file, xml);
  const CmdResult r = Run({"xmllint", "--noout", "--schema", xsd, file});
  std::filesystem::remove(file);
  return r.exitCode == 0 ? "" : r.out;
}

// An event kind on a road to the service: the batch version, the event made from an Id (the content
// changed or not), the answer document's schema and element in 2.x, and the code a new Id for the same
// key meets.
struct Kind {
  std::string name, versao;
  std::function<std::string(const std::string& id, bool changed)> make;
  std::string schema, element;
  std::string newIdCode;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"R-2010 1.05.01", "v1_05_01",
       [](const std::string& id, bool changed) {
         return R2010(id, "2026-05", kPrest, changed ? "2000,00" : "1000,00", changed ? "220,00" : "110,00");
       },
       "", "", "MS1089"},
      {"R-2010 2.1.2", kV2,
       [](const std::string& id, bool changed) {
         return R2010(id, "2026-05", kPrest, changed ? "2000,00" : "1000,00", changed ? "220,00" : "110,00",
                      "", kV2);
       },
       "evtTotal-v2_01_02.xsd", "evtTotal", "MS1089"},
      {"R-4010 2.1.2", kV2,
       [](const std::string& id, bool changed) {
         return R4010(id, "2026-05", changed ? "98765432100" : "12345678909");
       },
       "evtRet-v2_01_02.xsd", "evtRet", "MS1091"},
  };
  return kinds;
}

Outcome Read(xmlNode* answer) {
  Outcome o;
  o.cdRetorno = TextOf(answer, "cdRetorno");
  o.descRetorno = TextOf(answer, "descRetorno");
  o.recibo = TextOf(answer, "nrRecArqBase");
  for (xmlNode* r : FindAll(answer, "regOcorrs")) {
    o.codes.push_back(TextOf(r, "codResp"));
    EXPECT_EQ(TextOf(r, "tpOcorr"), "1");
  }
  return o;
}

// One event sent alone in the kind's layout: its R-5001 (checked by SendBatch), or its R-9001/R-9005 in
// the processed batch (checked by EventAnswerDoc).
Outcome Send(const SimProcess& sim, const Kind& k, const std::string& id, const std::string& xml) {
  if (k.versao != kV2) {
    BatchAnswer a = SendBatch(sim, {{id, xml}}, k.versao);
    if (a.events.size() != 1) {
      ADD_FAILURE() << "one R-5001 expected";
      return {};
    }
    // The receipt of an R-5001 lies in infoTotal.
    EXPECT_EQ(TextOf(FindEl(xmlDocGetRootElement(a.events[0].r5001.get()), "infoTotal"), "nrRecArqBase"),
              a.events[0].recibo);
    Outcome o = Read(xmlDocGetRootElement(a.events[0].r5001.get()));
    const std::string dir = SchemasDir() + "/comunicacao/" + k.versao + "/";
    o.documents = {
        {ToXml(a.doc.get()), dir + "retornoLoteEventos-" + k.versao + ".xsd"},
        {ToXml(a.events[0].r5001.get()), dir + "retorno5001TotalizadorEvento-" + k.versao + ".xsd"}};
    return o;
  }
  Doc batch = Processed(sim, Protocol(sim, {{id, xml}}));
  if (!batch) return {};
  bool dupl = false;
  Doc d = EventAnswerDoc(batch.get(), id, k.schema, k.element, &dupl);
  if (!d) return {};
  Outcome o = Read(xmlDocGetRootElement(d.get()));
  o.dupl = dupl;
  o.cdResposta = TextOf(xmlDocGetRootElement(batch.get()), "cdResposta");
  const std::string dir = std::string(TAVO_SCHEMAS_DIR) + "/";
  o.documents = {{ToXml(batch.get()), dir + "retornoLoteEventosAssincrono-v1_00_00.xsd"},
                 {ToXml(d.get()), dir + k.schema}};
  // The receipt of an R-9001/R-9005 lies in infoRecEv.
  EXPECT_EQ(TextOf(FindEl(xmlDocGetRootElement(d.get()), "infoRecEv"), "nrRecArqBase"), o.recibo);
  return o;
}

void ExpectFirstAcceptance(const Outcome& o, const Kind& k, const std::string& recibo) {
  EXPECT_EQ(o.cdRetorno, "1");
  EXPECT_EQ(o.descRetorno, "ERRO");
  EXPECT_EQ(o.codes, std::vector<std::string>{"MS0022"});
  EXPECT_EQ(o.recibo, recibo);
  if (k.versao == kV2) {
    EXPECT_TRUE(o.dupl);
    EXPECT_EQ(o.cdResposta, "3");
  }
  // The shape the program reads, valid against the official answer schemas by a tool of its own.
  ASSERT_EQ(o.documents.size(), 2u);
  for (const auto& [xml, xsd] : o.documents) EXPECT_EQ(XmllintErrors(xml, xsd), "") << xsd;
}

// The fields of a line of /admin/eventos.
std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  return f;
}

std::string NewState(const std::string& name) {
  const std::string state = TempDir() + "/" + name + ".db";
  std::filesystem::remove(state);
  return state;
}

}  // namespace

TEST(ReinfSimReenvio, TheIdenticalEventGetsItsFirstReceiptAlsoAfterARestart) {
  int seq = 500;
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    const std::string state = NewState("reenvio" + std::to_string(seq));
    const std::string id = EventId(++seq), r1000 = EventId(++seq);
    const std::string xml = Sign(k.make(id, false));
    std::string recibo;
    {
      SimProcess sim({"--state", state, "--batch-delay", "600000"});
      ASSERT_GT(sim.port(), 0);
      if (k.versao == kV2) {
        Doc d = Processed(sim, Protocol(sim, {{r1000, Sign(R1000(r1000, "2026-01", kV2))}}));
        ASSERT_TRUE(d);
        ASSERT_EQ(TextOf(xmlDocGetRootElement(d.get()), "cdResposta"), "2");
      } else {
        ASSERT_EQ(SendBatch(sim, {{r1000, Sign(R1000(r1000, "2026-01"))}}).events.at(0).cdRetorno, "0");
      }
      const Outcome first = Send(sim, k, id, xml);
      ASSERT_EQ(first.cdRetorno, "0") << ::testing::PrintToString(first.codes);
      ASSERT_FALSE(first.recibo.empty());
      EXPECT_FALSE(first.dupl);
      recibo = first.recibo;
      ExpectFirstAcceptance(Send(sim, k, id, xml), k, recibo);
      EXPECT_EQ(sim.Stop(), 0);
    }
    SimProcess sim({"--state", state, "--batch-delay", "600000"});
    ASSERT_GT(sim.port(), 0);
    ExpectFirstAcceptance(Send(sim, k, id, xml), k, recibo);

    // The same Id with other content: refused, no receipt, not marked as a duplicate.
    const Outcome other = Send(sim, k, id, Sign(k.make(id, true)));
    EXPECT_EQ(other.cdRetorno, "1");
    EXPECT_EQ(other.codes, std::vector<std::string>{"MS0037"});
    EXPECT_EQ(other.recibo, "");
    EXPECT_FALSE(other.dupl);
    // The same content under a new Id: the period already holds that key.
    const std::string novo = EventId(++seq);
    const Outcome again = Send(sim, k, novo, Sign(k.make(novo, false)));
    EXPECT_EQ(again.codes, std::vector<std::string>{k.newIdCode});
    EXPECT_EQ(again.recibo, "");

    // The service holds the R-1000 and that one event, with its first receipt, active.
    const std::vector<std::string> held = HeldEvents(sim);
    ASSERT_EQ(held.size(), 2u) << ::testing::PrintToString(held);
    EXPECT_EQ(Fields(held[1]),
              (std::vector<std::string>{id, k.name.substr(0, 6), "2026-05", recibo, "ativo"}));
    EXPECT_EQ(sim.Stop(), 0);
  }
}

// Each fault that loses or damages an answer, on the 1.x reception, the 2.x POST and the 2.x GET: the
// request was processed and stored before the answer went wrong, so the event is held with a receipt
// and its identical resend returns that receipt. A delay is longer than the client's time-out.
TEST(ReinfSimReenvio, FaultsLoseOnlyTheAnswerOfAStoredBatch) {
  SimProcess sim({"--batch-delay", "600000"});
  ASSERT_GT(sim.port(), 0);
  ASSERT_EQ(SendBatch(sim, {{EventId(600), Sign(R1000(EventId(600), "2024-01"))}}).events.at(0).cdRetorno,
            "0");
  const std::vector<std::string> faults = {"reset-middle", "malformed", "truncated", "bad-value",
                                           "delay:3000"};
  enum Road { Recepcao1x, Post2x, Get2x };
  int seq = 600, month = 0;
  for (Road road : {Recepcao1x, Post2x, Get2x}) {
    for (const std::string& fault : faults) {
      // The answer to the POST of a batch carries no dhProcess: nothing there for bad-value to spoil.
      if (road == Post2x && fault == "bad-value") continue;
      SCOPED_TRACE(std::to_string(road) + " " + fault);
      ++month;
      char period[16];
      std::snprintf(period, sizeof period, "%04d-%02d", 2024 + (month - 1) / 12, (month - 1) % 12 + 1);
      const std::string id = EventId(++seq);
      const Kind& k = Kinds()[road == Recepcao1x ? 0 : 1];
      const std::string xml = Sign(R2010(id, period, kPrest, "100,00", "11,00", "", k.versao));
      const std::vector<std::string> timeout = fault.rfind("delay", 0) == 0
                                                   ? std::vector<std::string>{"--max-time", "1"}
                                                   : std::vector<std::string>{};

      HttpResult h;
      if (road == Get2x) {
        const std::string protocol = Protocol(sim, {{id, xml}});
        ProcessNow(sim);
        ASSERT_EQ(Admin(sim, fault).status, 200);
        h = GetRest(sim, kConsultaLotes + protocol, "empresa", timeout);
      } else {
        ASSERT_EQ(Admin(sim, fault).status, 200);
        h = road == Recepcao1x
                ? Post(sim, kRecepcao, kActionLote, Batch({{id, xml}}), "empresa", timeout)
                : PostRest(sim, BatchAsync({{id, xml}}), "empresa", "application/xml", timeout);
        if (road == Post2x) ProcessNow(sim);
      }
      const bool intact =
          h.curlExit == 0 && Parse(h.body) && h.body.find("ontem a tarde") == std::string::npos;
      EXPECT_FALSE(intact) << "curl " << h.curlExit << ", HTTP " << h.status;

      const std::vector<std::string> held = HeldWithId(sim, id);
      ASSERT_EQ(held.size(), 1u);
      const std::vector<std::string> f = Fields(held[0]);
      ASSERT_EQ(f.size(), 5u) << held[0];
      EXPECT_EQ(f[4], "ativo");
      ExpectFirstAcceptance(Send(sim, k, id, xml), k, f[3]);
      EXPECT_EQ(HeldWithId(sim, id).size(), 1u);
    }
  }
  EXPECT_EQ(sim.Stop(), 0);
}
