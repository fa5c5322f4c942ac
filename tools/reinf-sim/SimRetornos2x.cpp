// Layout 2.x: the answer document of each event of a processed asynchronous batch, in the shape of
// the official answer schemas (v2_01_02) and signed by the service: R-9001 (evtTotal) for the
// R-2000 events, the table events, R-2098 and R-9000 (for those without totals, the bare receipt);
// R-9005 (evtRet) for the R-4000 events; R-9011 (evtTotalContrib) for R-2099; R-9015 (evtRetCons)
// for R-4099. Which document answers the events without totals is not documented (inferred).
#include <map>

#include "SimService.h"
#include "SimServiceItem.h"
#include "SimServiceUtil.h"
#include "SimTotalsXml.h"
#include "SimUtil.h"

namespace sim {

namespace {

using Item = Service::Item;

const std::string kVersao = "v2_01_02";

// An absent or unparseable amount counts as 0, so the sums below never fail on a missing element.
std::int64_t Valor(xmlNode* n, const char* path) {
  return ParseMoney(Text(n, path)).value_or(0);
}

// The revenue code of the income tax withheld per R-4000 kind (inferred: the manual leaves the codes
// to the service's tables).
std::string CrRetencao(const std::string& tp) {
  // A kind outside this table gets the code "000000".
  static const std::map<std::string, std::string> codigos = {
      {"4010", "056107"}, {"4020", "170806"}, {"4040", "561201"}, {"4080", "308701"}};
  auto it = codigos.find(tp);
  return it == codigos.end() ? "000000" : it->second;
}

// Base and income tax of one R-4000 event, by revenue code and nature of income.
struct TotalRetencao {
  // Sums of the amounts as ParseMoney yields them, accumulated over every payment that shares a
  // key.
  std::int64_t base = 0, ir = 0;
};
using TotaisRetencao = std::map<std::pair<std::string, std::string>, TotalRetencao>;

// Adds each payment of one R-4000 event into t, keyed by (revenue code, natRend). The revenue code
// is fixed per kind, so one event's entries differ only by natRend. Calling this again with the
// same map adds to the existing sums, which is how R9015Xml totals a whole period. Kinds other
// than the four listed add nothing.
void SomarRetencoes(xmlNode* evt, const std::string& tp, TotaisRetencao& t) {
  const std::string cr = CrRetencao(tp);
  auto somar = [&](const std::string& natRend, std::int64_t base, std::int64_t ir) {
    TotalRetencao& r = t[{cr, natRend}];
    r.base += base;
    r.ir += ir;
  };
  if (tp == "4010" || tp == "4020") {
    for (xmlNode* pgto : Children(Find(evt, "ideBenef"), "idePgto"))
      for (xmlNode* pg : Children(pgto, "infoPgto")) {
        // natRend belongs to the enclosing idePgto, so every infoPgto under it shares that nature
        // of income.
        const std::string natRend = Text(pgto, "natRend");
        if (tp == "4010") {
          const std::int64_t trib = Valor(pg, "vlrRendTrib");
          // For R-4010 the base is the taxable income, falling back to the gross income when the
          // taxable income is zero or absent.
          somar(natRend, trib ? trib : Valor(pg, "vlrRendBruto"), Valor(pg, "vlrIR"));
        } else {
          // For R-4020 the base is retencoes/vlrBaseIR, falling back to vlrBruto when that is
          // zero.
          const std::int64_t base = Valor(pg, "retencoes/vlrBaseIR");
          somar(natRend, base ? base : Valor(pg, "vlrBruto"), Valor(pg, "retencoes/vlrIR"));
        }
      }
  } else if (tp == "4040") {
    for (xmlNode* nat : Children(Find(evt, "ideEstab"), "ideNat"))
      for (xmlNode* pg : Children(nat, "infoPgto"))
        somar(Text(nat, "natRend"), Valor(pg, "vlrBaseIR"), Valor(pg, "vlrIR"));
  } else if (tp == "4080") {
    for (xmlNode* rend : Children(Find(evt, "ideFont"), "ideRend"))
      for (xmlNode* rec : Children(rend, "infoRec"))
        somar(Text(rend, "natRend"), Valor(rec, "vlrBaseIR"), Valor(rec, "vlrIR"));
  }
}

// Returns the first seven characters when they form a valid AAAA-MM period. Otherwise it falls
// back to the current year and month taken from CompactTime, so the answer always carries some
// period.
std::string Periodo(const std::string& perApur) {
  if (ValidPeriod(perApur.substr(0, 7))) return perApur.substr(0, 7);
  const std::string agora = CompactTime(Clock::now());
  return agora.substr(0, 4) + "-" + agora.substr(4, 2);
}

// Uses the item's own registration only when it is 8, 11 or 14 digits and tpInsc is 1 or 2.
// Otherwise it answers with tpInsc 1 and the first 8 characters of the batch's nrInsc.
std::string IdeContri(const Item& item, const AsyncBatch& lote) {
  static const std::regex forma("[0-9]{8}|[0-9]{11}|[0-9]{14}");
  const bool valida = std::regex_match(item.nrInsc, forma) && (item.tpInsc == "1" || item.tpInsc == "2");
  return "<ideContri>" + Tag("tpInsc", valida ? item.tpInsc : "1") +
         Tag("nrInsc", valida ? item.nrInsc : lote.nrInsc.substr(0, 8)) + "</ideContri>";
}

// A resent identical event carries the MS0022 occurrence, so it is not counted as accepted here,
// even though it holds a receipt.
bool Aceito(const Item& item) {
  return item.errors.empty() && item.cdRetorno == "0" && !item.recibo.empty();
}

// The receipt the answer carries: of the event accepted now, or of the identical event accepted before
// (beside the occurrence MS0022); empty for a refusal.
std::string Recibo(const Item& item) {
  return Aceito(item) || item.duplicado ? item.recibo : "";
}

// dhRecepcao ... hash of infoRecEv, after the receipt and protocol elements of each kind.
std::string Recepcao(const Item& item, const AsyncBatch& lote, const std::string& tpEv) {
  // The Id is cut to 36 characters, or "0" when absent. A missing hash is replaced by the SHA-256
  // of the empty string.
  const std::string idEv = item.eventoId.empty() ? "0" : Cut(item.eventoId, 36);
  return Tag("dhRecepcao", lote.dhRecepcao) + Tag("dhProcess", DhProcess(Clock::now())) + Tag("tpEv", tpEv) +
         Tag("idEv", idEv) + Tag("hash", item.hash.empty() ? Sha256Base64("") : item.hash);
}

}  // namespace

// R-2099 and R-4099 are tested before the R-4000 set. Every other kind, including an empty one
// (tpEv "R-0000"), is answered with R-9001.
std::string Service::RetornoEventoAssincrono(const Item& item, const AsyncBatch& lote) {
  const std::string tpEv = "R-" + (item.tp.empty() ? std::string("0000") : item.tp);
  if (item.tp == "2099") return SignDocument(R9011Xml(item, lote), "evtTotalContrib");
  if (item.tp == "4099") return SignDocument(R9015Xml(item, lote), "evtRetCons");
  if (kPeriodic4000.count(item.tp)) return SignDocument(R9005Xml(item, lote, tpEv), "evtRet");
  return SignDocument(R9001Xml(item, lote, tpEv), "evtTotal");
}

std::string Service::R9001Xml(const Item& item, const AsyncBatch& lote, const std::string& tpEv) {
  const bool ok = Aceito(item);
  std::string x =
      "<Reinf xmlns=\"" + kSchemaRoot + "evtTotal/" + kVersao + "\"><evtTotal id=\"" + EvtTotalId() + "\">";
  // Table events have a validity, not a period.
  if (!IsTable(item.tp) && ValidPeriod(item.perApur))
    x += "<ideEvento>" + Tag("perApur", item.perApur) + "</ideEvento>";
  x += IdeContri(item, lote) + "<ideRecRetorno>" +
       StatusXml(kVersao, ok ? "0" : "1", ok ? "SUCESSO" : "ERRO", item.errors) +
       "</ideRecRetorno><infoRecEv>";
  const std::string recibo = Recibo(item);
  // Here nrRecArqBase is omitted when there is no receipt, whereas R9005Xml and R9015Xml always
  // emit it, possibly empty.
  if (!recibo.empty()) x += Tag("nrRecArqBase", recibo);
  x += Tag("nrProtEntr", lote.protocolo) + Recepcao(item, lote, tpEv) + "</infoRecEv>";
  const Totals& t = item.totals;
  // Totals are attached only for the R-2000/R-3010 kinds and only when a receipt is returned,
  // which includes a resent duplicate.
  if (!recibo.empty() && kPeriodic.count(item.tp)) {
    std::string tp = t.estabTp, nr = t.estabNr;
    static const std::regex forma("[0-9]{8}|[0-9]{11}|[0-9]{14}");
    // An establishment type other than 1 or 4, or a number that is not 8, 11 or 14 digits, is
    // replaced by type 1 with the root plus "000100". For example, root 12345678 becomes
    // 12345678000100.
    if ((tp != "1" && tp != "4") || !std::regex_match(nr, forma)) {
      tp = "1";
      nr = item.root + "000100";
    }
    x += "<infoTotal><ideEstab>" + Tag("tpInsc", tp) + Tag("nrInsc", nr) +
         EventTotalsXml(t, Leiaute::V1_04_00, kVersao) + "</ideEstab></infoTotal>";
  }
  return x + "</evtTotal></Reinf>";
}

std::string Service::R9005Xml(const Item& item, const AsyncBatch& lote, const std::string& tpEv) {
  const bool ok = Aceito(item);
  std::string x =
      "<Reinf xmlns=\"" + kSchemaRoot + "evtRet/" + kVersao + "\"><evtRet id=\"" + EvtTotalId() + "\">";
  if (ValidPeriod(item.perApur))
    x += "<ideEvento>" + Tag("perApur", item.perApur.substr(0, 7)) + "</ideEvento>";
  x += IdeContri(item, lote) + "<ideRecRetorno>" +
       StatusXml(kVersao, ok ? "0" : "1", ok ? "SUCESSO" : "ERRO", item.errors) +
       "</ideRecRetorno><infoRecEv>" + Tag("nrRecArqBase", Recibo(item)) + Tag("nrProtLote", lote.protocolo) +
       Recepcao(item, lote, tpEv) + "</infoRecEv>";
  // The establishment block is read back from the event document itself and is present only when a
  // receipt is returned.
  if (!Recibo(item).empty()) {
    xmlNode* estab = Find(item.evt, "ideEstab");
    xmlNode* benef = Find(estab, "ideBenef");
    const std::string tpEstab = Text(estab, "tpInscEstab");
    std::string benefInsc = Text(benef, item.tp == "4010" ? "cpfBenef" : "cnpjBenef");
    // For R-4080 the "beneficiary" number is the paying source's cnpjFont, not a beneficiary
    // element.
    if (item.tp == "4080") benefInsc = Text(Find(estab, "ideFont"), "cnpjFont");
    x += "<infoTotal><ideEstab>" + Tag("tpInsc", tpEstab.empty() ? "1" : tpEstab) +
         Tag("nrInsc", Text(estab, "nrInscEstab"));
    if (!benefInsc.empty()) x += Tag("nrInscBenef", benefInsc);
    if (!Text(benef, "nmBenef").empty()) x += Tag("nmBenef", Cut(Text(benef, "nmBenef"), 70));
    // ideEvtAdic is taken from ideBenef when that element exists, otherwise from ideEstab.
    const std::string adic = Text(benef ? benef : estab, "ideEvtAdic");
    if (!adic.empty()) x += Tag("ideEvtAdic", adic);
    TotaisRetencao totais;
    SomarRetencoes(item.evt, item.tp, totais);
    // One totApurMen per (revenue code, natRend) pair, in the std::map's key order.
    for (const auto& [chave, t] : totais)
      x += "<totApurMen>" + Tag("CRMen", chave.first) + Tag("vlrBaseCRMen", FormatMoney(t.base)) +
           Tag("natRend", chave.second) + "<totApurTribMen>" + Tag("vlrCRMenInf", FormatMoney(t.ir)) +
           "</totApurTribMen></totApurMen>";
    x += "</ideEstab></infoTotal>";
  }
  return x + "</evtRet></Reinf>";
}

std::string Service::R9011Xml(const Item& item, const AsyncBatch& lote) {
  const bool ok = Aceito(item);
  std::string x = "<Reinf xmlns=\"" + kSchemaRoot + "evtTotalContrib/" + kVersao +
                  "\"><evtTotalContrib id=\"" + EvtTotalId() + "\"><ideEvento>" +
                  Tag("perApur", Periodo(item.perApur)) + "</ideEvento>" + IdeContri(item, lote) +
                  "<ideRecRetorno>" +
                  StatusXml(kVersao, ok ? "0" : "1", ok ? "SUCESSO" : "ERRO", item.errors) +
                  "</ideRecRetorno><infoRecEv>" +
                  Tag("nrProtEntr", item.protocolo.empty() ? lote.protocolo : item.protocolo);
  if (!Recibo(item).empty()) x += Tag("nrRecArqBase", Recibo(item));
  x += Recepcao(item, lote, "R-2099") + "</infoRecEv>";
  // Totals are given only to an accepted closing. mu_ is held while the period is summed and the
  // "dctf" counter is advanced, so concurrent answers do not interleave their reads and updates of
  // state_.
  if (ok) {
    std::lock_guard<std::mutex> lock(mu_);
    const PeriodTotals p = SumPeriod(item.root, item.perApur);
    x += "<infoTotalContrib>" + Tag("indExistInfo", p.IndExistInfo()) +
         Tag("identEscritDCTF", std::to_string(state_.Next("dctf", 100000001))) +
         PeriodTotalsXml(p, Leiaute::V1_04_00, kVersao) + "</infoTotalContrib>";
  }
  return x + "</evtTotalContrib></Reinf>";
}

std::string Service::R9015Xml(const Item& item, const AsyncBatch& lote) {
  const bool ok = Aceito(item);
  const std::string fechRet = Text(item.evt, "infoFech/fechRet");
  std::string x =
      "<Reinf xmlns=\"" + kSchemaRoot + "evtRetCons/" + kVersao + "\"><evtRetCons id=\"" + EvtTotalId() +
      "\"><ideEvento>" + Tag("perApur", Periodo(item.perApur)) + "</ideEvento>" + IdeContri(item, lote) +
      "<ideRecRetorno>" + StatusXml(kVersao, ok ? "0" : "1", ok ? "SUCESSO" : "ERRO", item.errors) +
      "</ideRecRetorno><infoRecEv>" + Tag("nrRecArqBase", Recibo(item)) + Tag("nrProtLote", lote.protocolo) +
      Recepcao(item, lote, "R-4099") + Tag("fechRet", fechRet == "1" ? "1" : "0") + "</infoRecEv>";
  // fechRet "1" is a reopening, which gets no consolidation; only an accepted closing does.
  if (ok && fechRet != "1") {
    // The period's R-4000 events, consolidated per revenue code and nature of income.
    TotaisRetencao totais;
    bool algumEvento = false;
    std::string dctf;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Only the period's active R-4000 rows count. A stored document that fails to parse is
      // skipped and does not count toward algumEvento.
      for (const EventRow& e : state_.ActiveInPeriod(item.root, item.perApur.substr(0, 7))) {
        if (!kPeriodic4000.count(e.tp)) continue;
        std::string erro;
        Doc d = ParseOutside(e.xml, &erro);
        if (!d) continue;
        algumEvento = true;
        SomarRetencoes(FirstElement(xmlDocGetRootElement(d.get())), e.tp, totais);
      }
      // The "dctf" number is drawn while still under the lock, even when no event was found.
      dctf = std::to_string(state_.Next("dctf", 100000001));
    }
    bool algumValor = false;
    std::map<std::string, std::int64_t> porCr;
    std::string cnr;
    for (const auto& [chave, t] : totais) {
      algumValor = algumValor || t.ir != 0 || t.base != 0;
      porCr[chave.first] += t.ir;
      cnr += "<totApurMen>" + Tag("CRMen", chave.first) + Tag("vlrCRMenInf", FormatMoney(t.ir)) +
             Tag("vlrCRMenDCTF", FormatMoney(t.ir)) + Tag("natRend", chave.second) + "</totApurMen>";
    }
    // indExistInfo is 1 when any base or IR is nonzero, 2 when events exist but all their amounts
    // are zero, and 3 when no R-4000 event was found.
    x += "<infoCR_CNR>" +
         Tag("indExistInfo", algumValor    ? "1"
                             : algumEvento ? "2"
                                           : "3") +
         Tag("identEscritDCTF", dctf) + cnr + "</infoCR_CNR>";
    // infoTotalCR adds the IR of every natRend under the same revenue code; it is omitted when
    // there are no totals at all.
    if (!porCr.empty()) {
      x += "<infoTotalCR>";
      for (const auto& [cr, ir] : porCr)
        x += "<totApurMen>" + Tag("CRMen", cr) + Tag("vlrCRMenDCTF", FormatMoney(ir)) + "</totApurMen>";
      x += "</infoTotalCR>";
    }
  }
  return x + "</evtRetCons></Reinf>";
}

}  // namespace sim
