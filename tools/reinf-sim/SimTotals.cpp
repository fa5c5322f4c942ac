// The totals an event implies, in the R-5001 form: read from the event for its answer and summed per
// period for the R-5011 of a closing.
#include <map>

#include "SimService.h"
#include "SimTotalsXml.h"
#include "SimUtil.h"
#include "SimXml.h"

namespace sim {

namespace {

// A missing or unparseable amount counts as 0, so an absent field adds nothing to the totals.
std::int64_t M(xmlNode* n, const char* path) {
  return ParseMoney(Text(n, path)).value_or(0);
}

// The establishment group of the event, whose inscription the totals carry.
xmlNode* Estab(Totals& t, xmlNode* evt, const char* group, const char* tpTag, const char* nrTag) {
  // estabTp and estabNr are filled only when the group exists; the group node is returned so the
  // reader can descend from it.
  xmlNode* e = Find(evt, group);
  if (e) {
    t.estabTp = Text(e, tpTag);
    t.estabNr = Text(e, nrTag);
  }
  return e;
}

// One reader per event kind.
void TotalsR2010(Totals& t, xmlNode* evt, const std::string&) {
  xmlNode* p = Child(Estab(t, evt, "ideEstabObra", "tpInscEstab", "nrInscEstab"), "idePrestServ");
  t.hasRTom = p != nullptr;
  t.cnpjPrestador = Text(p, "cnpjPrestador");
  t.tomBase = M(p, "vlrTotalBaseRet");
  // The principal code 114106 is added even at zero, while AddCr drops the adicional code when
  // both of its values are 0, so an R-2010 read here always has at least one tomCr entry.
  t.tomCr.push_back({"114106", M(p, "vlrTotalRetPrinc"), M(p, "vlrTotalNRetPrinc")});
  AddCr(t.tomCr, "116201", M(p, "vlrTotalRetAdic"), M(p, "vlrTotalNRetAdic"));
}

void TotalsR2020(Totals& t, xmlNode* evt, const std::string&) {
  xmlNode* p = Child(Estab(t, evt, "ideEstabPrest", "tpInscEstabPrest", "nrInscEstabPrest"), "ideTomador");
  t.hasRPrest = p != nullptr;
  t.tpInscTomador = Text(p, "tpInscTomador");
  t.nrInscTomador = Text(p, "nrInscTomador");
  t.prBase = M(p, "vlrTotalBaseRet");
  t.prRetPrinc = M(p, "vlrTotalRetPrinc");
  t.prRetAdic = M(p, "vlrTotalRetAdic");
  t.prNRetPrinc = M(p, "vlrTotalNRetPrinc");
  t.prNRetAdic = M(p, "vlrTotalNRetAdic");
}

void TotalsR2030(Totals& t, xmlNode* evt, const std::string&) {
  Estab(t, evt, "ideEstab", "tpInscEstab", "nrInscEstab");
}

void TotalsR2040(Totals& t, xmlNode* evt, const std::string&) {
  // One RepAD per recursosRep, each with code 115102; entries with the same CNPJ are not merged
  // here, only when summed into a period.
  for (xmlNode* r : Children(Estab(t, evt, "ideEstab", "tpInscEstab", "nrInscEstab"), "recursosRep")) {
    Totals::RepAD a;
    a.cnpj = Text(r, "cnpjAssocDesp");
    a.rep = M(r, "vlrTotalRep");
    a.cr = {"115102", M(r, "vlrTotalRet"), M(r, "vlrTotalNRet")};
    t.repAD.push_back(a);
  }
}

void TotalsR2050(Totals& t, xmlNode* evt, const std::string&) {
  xmlNode* e = Estab(t, evt, "ideEstab", "tpInscEstab", "nrInscEstab");
  AddCr(t.coml, "165702", M(e, "vlrCPApur"), M(e, "vlrCPSuspTotal"));
  AddCr(t.coml, "164606", M(e, "vlrRatApur"), M(e, "vlrRatSuspTotal"));
  AddCr(t.coml, "121304", M(e, "vlrSenarApur"), M(e, "vlrSenarSuspTotal"));
}

// The contributions on rural production acquired are totalled from 1.05.00 on.
void TotalsR2055(Totals& t, xmlNode* evt, const std::string& versao) {
  xmlNode* e = Estab(t, evt, "ideEstabAdquir", "tpInscAdq", "nrInscAdq");
  // Versions compare as strings: "v1_04_00" < "v1_05_00" returns early, while "v2_01_01" goes on
  // to total.
  if (versao < "v1_05_00") return;
  for (xmlNode* prod : Children(e, "ideProdutor"))
    for (xmlNode* d : Children(prod, "detAquis")) {
      std::int64_t cpN = 0, ratN = 0, senN = 0;
      // The not-retained amounts of each detAquis are summed over all of its infoProcJud entries.
      for (xmlNode* pj : Children(d, "infoProcJud")) {
        cpN += M(pj, "vlrCPNRet");
        ratN += M(pj, "vlrRatNRet");
        senN += M(pj, "vlrSenarNRet");
      }
      AddCr(t.aquis, "165702", M(d, "vlrCPDescPR"), cpN);
      AddCr(t.aquis, "164606", M(d, "vlrRatDescPR"), ratN);
      AddCr(t.aquis, "121304", M(d, "vlrSenarDesc"), senN);
    }
}

void TotalsR2060(Totals& t, xmlNode* evt, const std::string&) {
  xmlNode* e = Estab(t, evt, "ideEstab", "tpInscEstab", "nrInscEstab");
  AddCr(t.cprb, "299101", M(e, "vlrCPApurTotal"), M(e, "vlrCPRBSuspTotal"));
}

void TotalsR3010(Totals& t, xmlNode* evt, const std::string&) {
  xmlNode* rt = Child(Estab(t, evt, "ideEstab", "tpInscEstab", "nrInscEstab"), "receitaTotal");
  // Without receitaTotal, hasEsp stays false and no sports revenue is written.
  if (!rt) return;
  t.hasEsp = true;
  t.espReceita = M(rt, "vlrReceitaTotal");
  t.esp = {"115101", M(rt, "vlrCP"), M(rt, "vlrCPSuspTotal")};
}

}  // namespace

bool Totals::AnyValue() const {
  // True on a nonzero tomBase, prBase, prRetPrinc or espReceita, on any code's value or
  // suspension, or on any repAD amount; this decides between "1" and "2" in IndExistInfo.
  if (tomBase || prBase || prRetPrinc || espReceita) return true;
  for (auto* l : {&tomCr, &coml, &aquis, &cprb})
    for (auto& c : *l)
      if (c.valor || c.susp) return true;
  for (auto& r : repAD)
    if (r.rep || r.cr.valor) return true;
  return false;
}

Totals Service::ComputeTotals(xmlNode* evt, const std::string& tp, const std::string& versao) {
  using Reader = void (*)(Totals&, xmlNode*, const std::string&);
  // Built once; a tp with no reader, such as "1000", leaves t empty, so AnyValue is false.
  static const std::map<std::string, Reader> readers = {
      {"2010", TotalsR2010}, {"2020", TotalsR2020}, {"2030", TotalsR2030}, {"2040", TotalsR2040},
      {"2050", TotalsR2050}, {"2055", TotalsR2055}, {"2060", TotalsR2060}, {"3010", TotalsR3010}};
  Totals t;
  if (auto it = readers.find(tp); it != readers.end()) it->second(t, evt, versao);
  return t;
}

}  // namespace sim
