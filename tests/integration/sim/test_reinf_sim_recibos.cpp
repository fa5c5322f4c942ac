// reinf-sim's REST receipt consultation, judged with curl and libxml2: each path shape finds the
// events held under its key (and only those), answers none for another key, refuses a malformed
// value or another contributor (422) and does not have a kind or a shape it does not know (404).
#include <gtest/gtest.h>

#include <regex>

#include "SimHarness.h"

using namespace simtest;

namespace {

const std::string kRecibos = "/consulta/reciboevento";

// The ids the answer lists, in order.
std::vector<std::string> Ids(xmlDoc* doc) {
  std::vector<std::string> r;
  for (xmlNode* ev : FindAll(xmlDocGetRootElement(doc), "evento")) r.push_back(TextOf(ev, "id"));
  return r;
}

}  // namespace

TEST(ReinfSimRecibos, EachPathFindsTheEventsOfItsKey) {
  SimProcess sim({"--batch-delay", "0"});
  const std::string r1000 = EventId(1), r2010 = EventId(2), comCpf = EventId(3), semCpf = EventId(4);
  Doc lote = Processed(
      sim,
      Protocol(sim, {{r1000, Sign(R1000(r1000, "2023-01", kV2))},
                     {r2010, Sign(R2010(r2010, "2023-08", "98765432000198", "1000,00", "110,00", "", kV2))},
                     {comCpf, Sign(R4010(comCpf, "2023-08", "12345678909"))},
                     {semCpf, Sign(R4010(semCpf, "2023-08", "", "FULANO DE TAL"))}}));
  ASSERT_TRUE(lote);
  ASSERT_EQ(TextOf(xmlDocGetRootElement(lote.get()), "cdResposta"), "2");

  struct Caso {
    std::string caminho, cliente;
    int status;
    std::string cdResposta;
    std::vector<std::string> ids;
  };
  const std::string r2010Chave = "/R2010/1/12345678/2023-08/1/12345678000195/98765432000198";
  for (const auto& c : std::vector<Caso>{
           {"/R1000/1/12345678", "empresa", 200, "1", {r1000}},
           {r2010Chave, "empresa", 200, "1", {r2010}},
           {"/R2010/1/12345678/2023-09/1/12345678000195/98765432000198", "empresa", 200, "0", {}},
           {"/R2010/1/12345678/2023-08/1/12345678000195/11222333000181", "empresa", 200, "0", {}},
           {"/R4010/1/12345678/2023-08/1/12345678000195/12345678909", "empresa", 200, "1", {comCpf}},
           {"/R4010/semCpfBeneficiario/1/12345678/2023-08/1/12345678000195", "empresa", 200, "1", {semCpf}},
           {"/R2099/1/12345678/2023-08", "empresa", 200, "0", {}},
           {"/R2010/1/12345678/08-2023/1/12345678000195/98765432000198", "empresa", 422, "8", {}},
           {"/R2010/1/12345678000195/2023-08/1/12345678000195/98765432000198", "empresa", 422, "8", {}},
           {r2010Chave, "outra-empresa", 422, "8", {}},
           {"/R2010/1/12345678/2023-08", "empresa", 404, "9", {}},
           {"/R9999/1/12345678", "empresa", 404, "9", {}},
       }) {
    SCOPED_TRACE(c.caminho + " " + c.cliente);
    const HttpResult h = GetRest(sim, kRecibos + c.caminho, c.cliente);
    EXPECT_EQ(h.status, c.status) << h.body;
    Doc doc = Parse(h.body);
    ASSERT_TRUE(doc) << h.body;
    EXPECT_EQ(TextOf(xmlDocGetRootElement(doc.get()), "cdResposta"), c.cdResposta);
    EXPECT_EQ(Ids(doc.get()), c.ids);
    if (c.ids.empty()) continue;
    xmlNode* ev = FindEl(xmlDocGetRootElement(doc.get()), "evento");
    EXPECT_FALSE(TextOf(ev, "nrRecibo").empty());
    EXPECT_EQ(TextOf(ev, "situacao"), "ativo");
    EXPECT_TRUE(std::regex_match(TextOf(ev, "dhRecepcao"),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}-03:00")))
        << TextOf(ev, "dhRecepcao");
  }
}

// A fault kept for one path leaves the requests to other paths alone; http429 says when to come back.
TEST(ReinfSimRecibos, AFaultForAPathWaitsForARequestToIt) {
  SimProcess sim({"--batch-delay", "0"});
  ASSERT_EQ(Admin(sim, "http429:7@/consulta/reciboevento*1").status, 200);
  EXPECT_EQ(GetRest(sim, kConsultaLotes + "2.202301.1").status, 404);
  const HttpResult h = GetRest(sim, kRecibos + "/R1000/1/12345678", "empresa", {"-i"});
  EXPECT_EQ(h.status, 429);
  EXPECT_NE(h.body.find("Retry-After: 7"), std::string::npos) << h.body;
  EXPECT_EQ(GetRest(sim, kRecibos + "/R1000/1/12345678").status, 200);
}
