/*
 * Writes Totals and PeriodTotals as the XML fragments of the R-5001 and R-5011 answers, picking
 * element names by layout. LeiauteOf maps a version string to one of four 1.x layouts and treats
 * every other string, 2.x included, as V1_04_00. The raw version string is also compared directly
 * to decide where acquisitions and lowercase names appear. AddCr merges values by revenue code,
 * PeriodTotals::Add sums one event's totals into its period, and EventTotalsXml and
 * PeriodTotalsXml render through the shared group writers.
 */
#include "SimTotalsXml.h"

#include "SimUtil.h"

namespace sim {

namespace {

// Revenue codes the simulator gives each value (the same codes are read back by name below).
const char* kCrRetPrinc = "114106";
const char* kCrRetAdic = "116201";
const char* kCrCP = "165702";
const char* kCrRat = "164606";
const char* kCrSenar = "121304";

// A code absent from the list reads as zero, so the old-name layouts can always write their fixed
// fields.
CrValor CrOf(const std::vector<CrValor>& list, const std::string& cr) {
  for (auto& c : list)
    if (c.cr == cr) return c;
  return {cr, 0, 0};
}

std::string Money(std::int64_t v) {
  return FormatMoney(v);
}
// Zero writes nothing, which is how optional suspension and adicional fields are left out.
std::string Opt(const char* tag, std::int64_t v) {
  return v ? Tag(tag, Money(v)) : "";
}

std::string CrXml(const char* group, const char* crTag, const char* vTag, const char* suspTag,
                  const CrValor& c) {
  return std::string("<") + group + ">" + Tag(crTag, c.cr) + Tag(vTag, Money(c.valor)) +
         Opt(suspTag, c.susp) + "</" + group + ">";
}

bool OldNames(Leiaute l) {
  return l == Leiaute::V1_02_00 || l == Leiaute::V1_03_00;
}

// Layout 2.x names the values of infoCRTom in lower case and gives the acquisitions of rural
// production (R-2055) their own revenue codes (those of a producer person: inferred).
bool Leiaute2(const std::string& versao) {
  // rfind at position 0 is a prefix test: "v2_01_01" is 2.x, "v1_05_01" is not.
  return versao.rfind("v2_", 0) == 0;
}
// Only the three 1.x codes are renamed; any other code passes unchanged.
CrValor Aquis2(CrValor c) {
  if (c.cr == kCrCP) c.cr = "165601";
  if (c.cr == kCrRat) c.cr = "164603";
  if (c.cr == kCrSenar) c.cr = "121306";
  return c;
}
std::string AquisXml(const std::vector<CrValor>& aquis, const std::string& versao) {
  std::string x;
  for (auto& c : aquis)
    x += CrXml("RAquis", "CRAquis", "vlrCRAquis", "vlrCRAquisSusp", Leiaute2(versao) ? Aquis2(c) : c);
  return x;
}

// RTom; `onlyValued` leaves out revenue codes without value (keeping one, the schema wants one).
std::string RTomXml(const Totals& t, Leiaute l, bool onlyValued, const std::string& versao) {
  std::string x = "<RTom>" + Tag("cnpjPrestador", t.cnpjPrestador) + Tag("vlrTotalBaseRet", Money(t.tomBase));
  if (OldNames(l)) {
    // In 1.02.00 and 1.03.00 the two codes become fixed fields: principal is always written, while
    // adicional and the suspensions appear only when nonzero.
    CrValor p = CrOf(t.tomCr, kCrRetPrinc), a = CrOf(t.tomCr, kCrRetAdic);
    x += Tag("vlrTotalRetPrinc", Money(p.valor)) + Opt("vlrTotalRetAdic", a.valor) +
         Opt("vlrTotalNRetPrinc", p.susp) + Opt("vlrTotalNRetAdic", a.susp);
  } else {
    std::vector<CrValor> crs;
    for (auto& c : t.tomCr)
      if (!onlyValued || c.valor || c.susp) crs.push_back(c);
    // When onlyValued drops every code, this single principal entry with zero values stays in the
    // RTom group.
    if (crs.empty()) crs.push_back({kCrRetPrinc, 0, 0});
    const bool v2 = Leiaute2(versao);
    for (auto& c : crs)
      x += CrXml("infoCRTom", "CRTom", v2 ? "vlrCRTom" : "VlrCRTom", v2 ? "vlrCRTomSusp" : "VlrCRTomSusp", c);
  }
  return x + "</RTom>";
}

std::string RPrestXml(const Totals& t) {
  return "<RPrest>" + Tag("tpInscTomador", t.tpInscTomador) + Tag("nrInscTomador", t.nrInscTomador) +
         Tag("vlrTotalBaseRet", Money(t.prBase)) + Tag("vlrTotalRetPrinc", Money(t.prRetPrinc)) +
         Opt("vlrTotalRetAdic", t.prRetAdic) + Opt("vlrTotalNRetPrinc", t.prNRetPrinc) +
         Opt("vlrTotalNRetAdic", t.prNRetAdic) + "</RPrest>";
}

std::string RepADXml(const Totals::RepAD& r, Leiaute l) {
  std::string x = "<RRecRepAD>" + Tag("cnpjAssocDesp", r.cnpj) + Tag("vlrTotalRep", Money(r.rep));
  if (OldNames(l))
    x += Tag("vlrTotalRet", Money(r.cr.valor)) + Tag("vlrTotalNRet", Money(r.cr.susp));
  else
    x += Tag("CRRecRepAD", r.cr.cr) + Tag("vlrCRRecRepAD", Money(r.cr.valor)) +
         Opt("vlrCRRecRepADSusp", r.cr.susp);
  return x + "</RRecRepAD>";
}

std::string ComlXml(const std::vector<CrValor>& coml, Leiaute l) {
  if (!OldNames(l)) {
    std::string x;
    for (auto& c : coml) x += CrXml("RComl", "CRComl", "vlrCRComl", "vlrCRComlSusp", c);
    return x;
  }
  // Old names use one RComl with three fixed fields, written only when some code exists; a code
  // that is missing is written as zero.
  if (coml.empty()) return "";
  CrValor cp = CrOf(coml, kCrCP), rat = CrOf(coml, kCrRat), senar = CrOf(coml, kCrSenar);
  return "<RComl>" + Tag("vlrCPApur", Money(cp.valor)) + Tag("vlrRatApur", Money(rat.valor)) +
         Tag("vlrSenarApur", Money(senar.valor)) + Opt("vlrCPSusp", cp.susp) + Opt("vlrRatSusp", rat.susp) +
         Opt("vlrSenarSusp", senar.susp) + "</RComl>";
}

std::string CprbXml(const std::vector<CrValor>& cprb, Leiaute l) {
  std::string x;
  for (auto& c : cprb) {
    if (OldNames(l))
      x += "<RCPRB>" + Tag("codRec", c.cr) + Tag("vlrCPApurTotal", Money(c.valor)) +
           Opt("vlrCPRBSusp", c.susp) + "</RCPRB>";
    else
      x += CrXml("RCPRB", "CRCPRB", "vlrCRCPRB", "vlrCRCPRBSusp", c);
  }
  return x;
}

}  // namespace

// A pair of zeros adds nothing, so a code appears only once it has a value or suspension. A
// repeated code adds into its entry: (165702, 10, 0) then (165702, 5, 2) gives one entry (165702,
// 15, 2).
void AddCr(std::vector<CrValor>& list, const std::string& cr, std::int64_t v, std::int64_t susp) {
  if (v == 0 && susp == 0) return;
  for (auto& c : list)
    if (c.cr == cr) {
      c.valor += v;
      c.susp += susp;
      return;
    }
  list.push_back({cr, v, susp});
}

Leiaute LeiauteOf(const std::string& versao) {
  if (versao == "v1_02_00") return Leiaute::V1_02_00;
  if (versao == "v1_03_00") return Leiaute::V1_03_00;
  if (versao == "v1_03_02") return Leiaute::V1_03_02;
  // Any other version string, 1.04.00, 1.05.x and 2.x alike, gets the 1.04.00 names.
  return Leiaute::V1_04_00;
}

void PeriodTotals::Add(const Totals& t) {
  // Called for each periodic event, so anyPeriodic turns true even when every value is zero.
  anyPeriodic = true;
  anyValue = anyValue || t.AnyValue();
  if (t.hasRTom) {
    Totals& a = tom[t.cnpjPrestador];
    a.cnpjPrestador = t.cnpjPrestador;
    a.tomBase += t.tomBase;
    for (auto& c : t.tomCr) AddCr(a.tomCr, c.cr, c.valor, c.susp);
  }
  if (t.hasRPrest) {
    // Provider totals are keyed by tpInsc|nrInsc, so the same number under two inscription types
    // stays separate.
    Totals& a = prest[t.tpInscTomador + "|" + t.nrInscTomador];
    a.tpInscTomador = t.tpInscTomador;
    a.nrInscTomador = t.nrInscTomador;
    a.prBase += t.prBase;
    a.prRetPrinc += t.prRetPrinc;
    a.prRetAdic += t.prRetAdic;
    a.prNRetPrinc += t.prNRetPrinc;
    a.prNRetAdic += t.prNRetAdic;
  }
  for (auto& r : t.repAD) {
    // Each repAD entry is summed twice: by revenue code for the 1.04.00 period form, and by
    // association CNPJ for the other layouts.
    AddCr(repAD, r.cr.cr, r.cr.valor, r.cr.susp);
    Totals::RepAD& a = repByAssoc[r.cnpj];
    a.cnpj = r.cnpj;
    a.rep += r.rep;
    a.cr.cr = r.cr.cr;
    a.cr.valor += r.cr.valor;
    a.cr.susp += r.cr.susp;
  }
  for (auto& c : t.coml) AddCr(coml, c.cr, c.valor, c.susp);
  for (auto& c : t.aquis) AddCr(aquis, c.cr, c.valor, c.susp);
  for (auto& c : t.cprb) AddCr(cprb, c.cr, c.valor, c.susp);
}

std::string PeriodTotals::IndExistInfo() const {
  // "3" when no periodic event was added, "1" when any had a value, and "2" when there were
  // periodic events but none had a value.
  return !anyPeriodic ? "3" : anyValue ? "1" : "2";
}

std::string EventTotalsXml(const Totals& t, Leiaute l, const std::string& versao) {
  std::string x;
  if (t.hasRTom) x += RTomXml(t, l, false, versao);
  if (t.hasRPrest) x += RPrestXml(t);
  for (auto& r : t.repAD) x += RepADXml(r, l);
  x += ComlXml(t.coml, l);
  // Per event, acquisitions appear from "v1_05_00" on in string order; the period form in
  // PeriodTotalsXml starts at "v1_05_01".
  if (versao >= "v1_05_00") x += AquisXml(t.aquis, versao);
  x += CprbXml(t.cprb, l);
  // 1.02.00 has no place for the sports-event revenue.
  if (t.hasEsp && l == Leiaute::V1_03_00)
    x += "<RRecEspetDesp>" + Tag("vlrReceitaTotal", Money(t.espReceita)) +
         Tag("vlrCPApurTotal", Money(t.esp.valor)) + Opt("vlrCPSuspTotal", t.esp.susp) + "</RRecEspetDesp>";
  else if (t.hasEsp && l != Leiaute::V1_02_00)
    x += "<RRecEspetDesp>" + Tag("CRRecEspetDesp", t.esp.cr) + Tag("vlrReceitaTotal", Money(t.espReceita)) +
         Tag("vlrCRRecEspetDesp", Money(t.esp.valor)) + Opt("vlrCRRecEspetDespSusp", t.esp.susp) +
         "</RRecEspetDesp>";
  return x;
}

std::string PeriodTotalsXml(const PeriodTotals& p, Leiaute l, const std::string& versao) {
  std::string x;
  // onlyValued=true drops the zero codes from the period's RTom, unlike the per-event form, which
  // keeps them.
  for (auto& [k, a] : p.tom) x += RTomXml(a, l, true, versao);
  for (auto& [k, a] : p.prest) x += RPrestXml(a);
  // Only V1_04_00, which also covers every unrecognized version, writes RRecRepAD per revenue code
  // without a CNPJ; the other layouts write one group per association.
  if (l == Leiaute::V1_04_00) {
    for (auto& c : p.repAD) x += CrXml("RRecRepAD", "CRRecRepAD", "vlrCRRecRepAD", "vlrCRRecRepADSusp", c);
  } else {
    for (auto& [k, r] : p.repByAssoc) x += RepADXml(r, l);
  }
  x += ComlXml(p.coml, l);
  if (versao >= "v1_05_01") x += AquisXml(p.aquis, versao);
  x += CprbXml(p.cprb, l);
  return x;
}

}  // namespace sim
