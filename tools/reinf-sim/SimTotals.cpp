// The totals an event implies, in the R-5001 form: read from the event for its answer and summed per
// period for the R-5011 of a closing.
#include "SimService.h"
#include "SimTotalsXml.h"
#include "SimUtil.h"
#include "SimXml.h"

namespace sim {

namespace {

std::int64_t M(xmlNode* n, const char* path) {
  return ParseMoney(Text(n, path)).value_or(0);
}

}  // namespace

bool Totals::AnyValue() const {
  if (tomBase || prBase || prRetPrinc || espReceita) return true;
  for (auto* l : {&tomCr, &coml, &aquis, &cprb})
    for (auto& c : *l)
      if (c.valor || c.susp) return true;
  for (auto& r : repAD)
    if (r.rep || r.cr.valor) return true;
  return false;
}

Totals Service::ComputeTotals(xmlNode* evt, const std::string& tp, const std::string& versao) {
  Totals t;
  auto estab = [&](xmlNode* n, const char* tpTag, const char* nrTag) {
    if (!n) return;
    t.estabTp = Text(n, tpTag);
    t.estabNr = Text(n, nrTag);
  };
  if (tp == "2010") {
    xmlNode* e = Find(evt, "ideEstabObra");
    estab(e, "tpInscEstab", "nrInscEstab");
    xmlNode* p = Child(e, "idePrestServ");
    t.hasRTom = p != nullptr;
    t.cnpjPrestador = Text(p, "cnpjPrestador");
    t.tomBase = M(p, "vlrTotalBaseRet");
    t.tomCr.push_back({"114106", M(p, "vlrTotalRetPrinc"), M(p, "vlrTotalNRetPrinc")});
    AddCr(t.tomCr, "116201", M(p, "vlrTotalRetAdic"), M(p, "vlrTotalNRetAdic"));
  } else if (tp == "2020") {
    xmlNode* e = Find(evt, "ideEstabPrest");
    estab(e, "tpInscEstabPrest", "nrInscEstabPrest");
    xmlNode* p = Child(e, "ideTomador");
    t.hasRPrest = p != nullptr;
    t.tpInscTomador = Text(p, "tpInscTomador");
    t.nrInscTomador = Text(p, "nrInscTomador");
    t.prBase = M(p, "vlrTotalBaseRet");
    t.prRetPrinc = M(p, "vlrTotalRetPrinc");
    t.prRetAdic = M(p, "vlrTotalRetAdic");
    t.prNRetPrinc = M(p, "vlrTotalNRetPrinc");
    t.prNRetAdic = M(p, "vlrTotalNRetAdic");
  } else if (tp == "2030") {
    estab(Find(evt, "ideEstab"), "tpInscEstab", "nrInscEstab");
  } else if (tp == "2040") {
    xmlNode* e = Find(evt, "ideEstab");
    estab(e, "tpInscEstab", "nrInscEstab");
    for (xmlNode* r : Children(e, "recursosRep")) {
      Totals::RepAD a;
      a.cnpj = Text(r, "cnpjAssocDesp");
      a.rep = M(r, "vlrTotalRep");
      a.cr = {"115102", M(r, "vlrTotalRet"), M(r, "vlrTotalNRet")};
      t.repAD.push_back(a);
    }
  } else if (tp == "2050") {
    xmlNode* e = Find(evt, "ideEstab");
    estab(e, "tpInscEstab", "nrInscEstab");
    AddCr(t.coml, "165702", M(e, "vlrCPApur"), M(e, "vlrCPSuspTotal"));
    AddCr(t.coml, "164606", M(e, "vlrRatApur"), M(e, "vlrRatSuspTotal"));
    AddCr(t.coml, "121304", M(e, "vlrSenarApur"), M(e, "vlrSenarSuspTotal"));
  } else if (tp == "2055") {
    xmlNode* e = Find(evt, "ideEstabAdquir");
    estab(e, "tpInscAdq", "nrInscAdq");
    if (versao >= "v1_05_00") {
      for (xmlNode* prod : Children(e, "ideProdutor"))
        for (xmlNode* d : Children(prod, "detAquis")) {
          std::int64_t cpN = 0, ratN = 0, senN = 0;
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
  } else if (tp == "2060") {
    xmlNode* e = Find(evt, "ideEstab");
    estab(e, "tpInscEstab", "nrInscEstab");
    AddCr(t.cprb, "299101", M(e, "vlrCPApurTotal"), M(e, "vlrCPRBSuspTotal"));
  } else if (tp == "3010") {
    xmlNode* e = Find(evt, "ideEstab");
    estab(e, "tpInscEstab", "nrInscEstab");
    xmlNode* rt = Child(e, "receitaTotal");
    if (rt) {
      t.hasEsp = true;
      t.espReceita = M(rt, "vlrReceitaTotal");
      t.esp = {"115101", M(rt, "vlrCP"), M(rt, "vlrCPSuspTotal")};
    }
  }
  return t;
}

}  // namespace sim
