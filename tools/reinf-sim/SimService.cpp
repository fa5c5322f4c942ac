#include "SimService.h"

#include "SimServiceItem.h"
#include "SimServiceUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "SimCert.h"
#include "SimMessages.h"
#include "SimParallel.h"
#include "SimTotalsXml.h"
#include "SimUtil.h"

namespace sim {

namespace {

const std::set<std::string> kSupported = {"v1_02_00", "v1_03_00", "v1_03_02",
                                           "v1_04_00", "v1_05_00", "v1_05_01"};

// The key of an R-4000 closing in the closings table (an R-2099 closing is keyed by the period alone).
std::string Fechamento4000(const std::string& period) {
  return "R4000|" + period.substr(0, 7);
}

// What makes an R-4000 event unique in its period besides its kind: establishment and beneficiary
// (R-4010, R-4020), establishment (R-4040), establishment and paying source (R-4080).
std::string Chave4000(xmlNode* evt, const std::string& tp) {
  std::string estab = Text(evt, "ideEstab/nrInscEstab");
  if (tp == "4010" || tp == "4020") {
    xmlNode* benef = Find(evt, "ideBenef");
    std::string id = Text(benef, tp == "4010" ? "cpfBenef" : "cnpjBenef");
    return estab + "|" + (id.empty() ? Text(benef, "nmBenef") : id);
  }
  if (tp == "4080") return estab + "|" + Text(evt, "ideEstab/ideFont/cnpjFont");
  return estab;
}


// Where a table event keeps its record and validity, and the occurrences of its validity rules.
struct TableKind {
  const char *info, *ide;
  const char* conflictCode;
  const std::string* conflictText;
  const char* missingCode;
  const std::string* missingText;
};
const TableKind& TableKindOf(const std::string& tp) {
  static const TableKind r1000{"infoContri", "idePeriodo", "MS1001", &Msg::Ms1001, "MS1002", &Msg::Ms1002};
  static const TableKind r1070{"infoProcesso", "ideProcesso", "MS1034", &Msg::Ms1034, "MS1035", &Msg::Ms1035};
  static const TableKind r1050{"infoLig", "ideEntLig", "MS1034", &Msg::Ms1050Conflito, "MS1035", &Msg::Ms1050Ausente};
  return tp == "1000" ? r1000 : tp == "1070" ? r1070 : r1050;
}






std::int64_t M(xmlNode* n, const char* path) {
  return ParseMoney(Text(n, path)).value_or(0);
}

// A process an event names: nrProc/tpProc, nrProcRetPrinc/tpProcRetPrinc, nrProcRetAdic/tpProcRetAdic,
// or nrProcJud (R-2055, without a kind).
struct ProcessRef {
  std::string tpProc, nrProc, where;
};
void CollectProcesses(xmlNode* n, std::vector<ProcessRef>& out) {
  for (xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    std::string local = Local(c);
    if (local == "nrProc" || local == "nrProcRetPrinc" || local == "nrProcRetAdic" || local == "nrProcJud") {
      std::string tpTag = local == "nrProcJud" ? "" : "tp" + local.substr(2);
      out.push_back({tpTag.empty() ? "" : Text(n, tpTag.c_str()), Content(c), Local(n) + "/" + local});
    }
    CollectProcesses(c, out);
  }
}
std::vector<ProcessRef> ProcessesOf(xmlNode* evt) {
  std::vector<ProcessRef> r;
  CollectProcesses(evt, r);
  return r;
}

// An invoice of an R-2010 (issued by the prestador) or R-2020 (issued by the contributor's establishment).
struct Nota {
  std::string emitente, serie, numDocto, chave;
};
std::vector<Nota> NotasOf(xmlNode* evt, const std::string& tp) {
  std::vector<Nota> r;
  xmlNode* estab = Find(evt, tp == "2010" ? "ideEstabObra" : "ideEstabPrest");
  std::string emitente = tp == "2020" ? Text(estab, "nrInscEstabPrest") : "";
  for (xmlNode* parte : Children(estab, tp == "2010" ? "idePrestServ" : "ideTomador")) {
    std::string e = tp == "2010" ? Text(parte, "cnpjPrestador") : emitente;
    for (xmlNode* nf : Children(parte, "nfs")) {
      Nota n{e, Text(nf, "serie"), Text(nf, "numDocto"), ""};
      n.chave = n.emitente + "|" + n.serie + "|" + n.numDocto;
      r.push_back(n);
    }
  }
  return r;
}
}  // namespace

bool Service::ProcessInForce(const std::string& root, const std::string& tpProc, const std::string& nrProc,
                             const std::string& period) {
  for (const Validity& v : state_.Validities("1070", root, tpProc.empty() ? "*" : tpProc + "|" + nrProc)) {
    if (tpProc.empty() && v.chave.substr(v.chave.find('|') + 1) != nrProc) continue;
    if (v.iniValid <= period && (v.fimValid.empty() || period <= v.fimValid)) return true;
  }
  return false;
}

bool Totals::AnyValue() const {
  if (tomBase || prBase || prRetPrinc || espReceita) return true;
  for (auto* l : {&tomCr, &coml, &aquis, &cprb})
    for (auto& c : *l)
      if (c.valor || c.susp) return true;
  for (auto& r : repAD)
    if (r.rep || r.cr.valor) return true;
  return false;
}

std::string EventKind(const std::string& local) {
  static const std::map<std::string, std::string> kinds = {
      {"evtInfoContri", "1000"},  {"evtTabProcesso", "1070"},  {"evtServTom", "2010"},
      {"evtServPrest", "2020"},   {"evtAssocDespRec", "2030"}, {"evtAssocDespRep", "2040"},
      {"evtComProd", "2050"},     {"evtAqProd", "2055"},       {"evtCPRB", "2060"},
      {"evtReabreEvPer", "2098"}, {"evtFechaEvPer", "2099"},   {"evtEspDesportivo", "3010"},
      {"evtExclusao", "9000"},    {"evtTabLig", "1050"},       {"evtRetPF", "4010"},
      {"evtRetPJ", "4020"},       {"evtBenefNId", "4040"},     {"evtRetRec", "4080"},
      {"evtFech", "4099"}};
  auto it = kinds.find(local);
  return it == kinds.end() ? "" : it->second;
}

std::string VersionOf(const std::string& ns, std::string* name) {
  if (ns.rfind(kSchemaRoot, 0) != 0) return "";
  std::string rest = ns.substr(kSchemaRoot.size());
  auto slash = rest.find('/');
  if (slash == std::string::npos) return "";
  if (name) *name = rest.substr(0, slash);
  std::string v = rest.substr(slash + 1);
  static const std::regex re("v[12]_0[0-9]_0[0-9]");
  return std::regex_match(v, re) ? v : "";
}



Service::Service(SchemaRegistry& schemas, State& state, const AnswerSigner& signer, X509_STORE* trust,
                 ServiceConfig cfg)
    : schemas_(schemas), state_(state), signer_(signer), trust_(trust), cfg_(cfg) {}

// ---------------------------------------------------------------------------------------------------
// Totals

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

// ---------------------------------------------------------------------------------------------------
// Reception

std::string Service::NewReceipt(const std::string& tp) {
  std::string n = std::to_string(state_.Next("recibo", 10001));
  return n + "-04-" + tp + "-" + YyMm(Clock::now()) + "-" + n;
}

std::string Service::NewProtocol() {
  long long n = state_.Next("protocolo", 1);
  char digits[48];
  std::snprintf(digits, sizeof digits, "%038lld", n);
  return "2." + YyyyMmDd(Clock::now()) + "." + digits;  // 49 characters
}

bool Service::InForce(const std::string& root, const std::string& period) {
  std::string p = period.substr(0, 7);
  for (auto& v : state_.Validities("1000", root, "")) {
    if (v.iniValid <= p && (v.fimValid.empty() || p <= v.fimValid)) return true;
  }
  return false;
}

void Service::CheckEvent(Item& item, const std::string& versao, const ClientInfo& client, std::size_t) {
  xmlNode* root = xmlDocGetRootElement(item.doc.get());
  std::string name;
  std::string v = VersionOf(NsHref(root), &name);
  if (Local(root) != "Reinf" || v.empty() || !schemas_.Knows(NsHref(root))) {
    item.errors.push_back({"MS0030", Msg::Ms0030, "Reinf: namespace do evento desconhecido"});
    return;
  }
  if (v != versao) {
    item.errors.push_back({"MS0036", Msg::Ms0036, "Reinf"});
    return;
  }
  item.evt = FirstElement(root);
  item.tp = EventKind(Local(item.evt));
  item.tpInsc = Text(item.evt, "ideContri/tpInsc");
  item.nrInsc = Text(item.evt, "ideContri/nrInsc");
  item.root = RootOf(item.tpInsc, item.nrInsc);
  std::string error;
  if (!schemas_.Validate(item.doc.get(), &error)) {
    item.errors.push_back({"MS0030", Cut(Msg::Ms0030 + " " + error, 999), "Reinf"});
    return;
  }
  if (item.tp.empty()) {
    item.errors.push_back({"MS0030", Msg::Ms0030, Local(item.evt)});
    return;
  }
  if (Attr(item.evt, "id") != item.eventoId) {
    item.errors.push_back(
        {"MS0030", Cut(Msg::Ms0030 + " O id do evento difere do id informado no lote.", 999), "evento/@id"});
    return;
  }
  SignatureCheck sig = VerifyEventSignature(item.doc.get());
  if (!sig.ok) {
    item.errors.push_back({"MS0003", Msg::Ms0003, Cut(sig.problem, 200)});
    return;
  }
  CertTrust trust = CheckCert(sig.signer.get(), trust_);
  if (trust == CertTrust::Expired) {
    item.errors.push_back({"MS0006", Msg::Ms0006, "Signature/KeyInfo"});
    return;
  }
  if (trust == CertTrust::Untrusted) {
    item.errors.push_back({"MS0004", Msg::Ms0004, "Signature/KeyInfo"});
    return;
  }
  std::string signerCnpj = CertCnpj(sig.signer.get());
  if (item.tpInsc != "1" || client.cnpj.substr(0, 8) != item.root || signerCnpj.substr(0, 8) != item.root) {
    item.errors.push_back({"MS0015", Msg::Ms0015, "ideContri/nrInsc"});
    return;
  }
  if (Text(item.evt, "ideEvento/tpAmb") != "2") {
    item.errors.push_back({"MS0038", Msg::Ms0038, "ideEvento/tpAmb"});
    return;
  }
}

void Service::ApplyRules(Item& item, const std::string& versao, std::size_t batchSize) {
  auto fail = [&](const std::string& code, const std::string& text, const std::string& local) {
    item.errors.push_back({code, text, local});
  };
  xmlNode* evt = item.evt;
  const std::string& tp = item.tp;
  const std::string& root = item.root;
  if (state_.EventIdExists(item.eventoId)) return fail("MS0022", Msg::Ms0022, "evento/@id");
  std::vector<std::string> notas;  // invoice keys of the event, kept when it is accepted

  EventRow row;
  row.id = item.eventoId;
  row.nrInsc = root;
  row.tp = tp;
  row.recebido = CompactTime(Clock::now());
  row.versao = versao;
  row.xml = Serialize(item.doc.get(), false);
  row.situacao = 1;

  // The period the event speaks of (validity start for table events).
  std::string period;
  if (IsTable(tp)) {
    const TableKind& k = TableKindOf(tp);
    xmlNode* info = FirstElement(Find(evt, k.info));
    period = Text(Find(info, k.ide), "iniValid");
  } else if (tp == "3010") {
    period = Text(evt, "ideEvento/dtApuracao");
  } else if (tp == "9000") {
    period = Text(evt, "infoExclusao/perApur");
  } else {
    period = Text(evt, "ideEvento/perApur");
  }
  item.perApur = period;
  row.perApur = period;

  if (tp != "1000" && !InForce(root, period)) return fail("MS1009", Msg::Ms1009, "ideContri");

  if (IsTable(tp)) {
    const TableKind& k = TableKindOf(tp);
    xmlNode* info = Find(evt, k.info);
    xmlNode* op = FirstElement(info);
    xmlNode* ide = Find(op, k.ide);
    std::string ini = Text(ide, "iniValid"), fim = Text(ide, "fimValid");
    std::string chave = tp == "1070" ? Text(ide, "tpProc") + "|" + Text(ide, "nrProc")
                        : tp == "1050" ? Text(ide, "cnpjLig")
                                       : "";
    row.chave = chave;
    row.iniValid = ini;
    row.fimValid = fim;
    if (tp == "1070") {
      row.tpProc = Text(ide, "tpProc");
      row.nrProc = Text(ide, "nrProc");
    }
    auto list = state_.Validities(tp, root, chave);
    auto overlaps = [&](const Validity& v, const std::string& a, const std::string& b) {
      std::string vEnd = v.fimValid.empty() ? "9999-99" : v.fimValid, bEnd = b.empty() ? "9999-99" : b;
      return v.iniValid <= bEnd && a <= vEnd;
    };
    auto same = std::find_if(list.begin(), list.end(), [&](const Validity& v) { return v.iniValid == ini; });
    std::string opName = Local(op);
    if (opName == "inclusao") {
      for (auto& v : list)
        if (overlaps(v, ini, fim)) return fail(k.conflictCode, *k.conflictText, "iniValid");
      state_.InsertValidity({tp, root, chave, ini, fim});
    } else if (opName == "alteracao") {
      if (same == list.end()) return fail(k.missingCode, *k.missingText, "iniValid");
      xmlNode* nova = Child(op, "novaValidade");
      if (nova) state_.UpdateValidity(*same, Text(nova, "iniValid"), Text(nova, "fimValid"));
    } else {
      if (same == list.end()) return fail(k.missingCode, *k.missingText, "iniValid");
      state_.DeleteValidity(*same);
    }
    item.tableQuirk = cfg_.offSchemaTableAnswers;
  } else if (kPeriodic.count(tp)) {
    Totals t = ComputeTotals(evt, tp, versao);
    std::string p = period;
    if (tp == "2010")
      row.chave = p + "|" + t.estabNr + "|" + t.cnpjPrestador;
    else if (tp == "2020")
      row.chave = p + "|" + t.estabNr + "|" + t.nrInscTomador;
    else if (tp == "2055")
      row.chave = p + "|" + t.estabNr + "|" + Text(Find(evt, "ideProdutor"), "nrInscProd");
    else
      row.chave = p + "|" + t.estabNr;
    auto closing = state_.ClosingOf(root, p.substr(0, 7));
    if (closing)
      return fail(tp == "3010" ? "MS1138" : "MS1078", tp == "3010" ? Msg::Ms1138 : Msg::Ms1078, "perApur");
    std::string indRetif = Text(evt, "ideEvento/indRetif");
    std::string rectified;  // id of the event this one rectifies
    if (indRetif == "2") {
      std::string nr = Text(evt, "ideEvento/nrRecibo");
      if (nr.empty()) return fail("MS1024", Msg::Ms1024, "ideEvento/nrRecibo");
      auto old = state_.EventByReceipt(nr);
      if (!old || old->tp != tp || old->nrInsc != root || old->situacao != 1 || old->chave != row.chave)
        return fail("MS1022", Msg::Ms1022, "ideEvento/nrRecibo");
      rectified = old->id;
    } else if (state_.ActiveByKey(root, tp, row.chave)) {
      if (tp == "2010" || tp == "2020") return fail("MS1089", Msg::Ms1089, "ideEvento/perApur");
      if (tp == "2055") return fail("MS1182", Msg::Ms1182, "ideEvento/perApur");
      return fail("MS1091", Msg::Ms1091, "ideEvento/perApur");
    }
    for (const ProcessRef& proc : ProcessesOf(evt))
      if (!ProcessInForce(root, proc.tpProc, proc.nrProc, p.substr(0, 7)))
        return fail("MS1037", Msg::Ms1037, proc.where);
    if (tp == "2010" || tp == "2020") {
      // One invoice in one active event only (the event rectified gives its invoices up).
      std::set<std::string> seen;
      for (const Nota& n : NotasOf(evt, tp)) {
        if (!seen.insert(n.chave).second || state_.ActiveNota(root, tp, n.chave, rectified))
          return fail(tp == "2010" ? "MS1023" : "MS1055",
                      tp == "2010" ? Msg::Ms1023(n.emitente, n.serie, n.numDocto)
                                   : Msg::Ms1055(n.emitente, n.serie, n.numDocto),
                      "nfs/numDocto");
        notas.push_back(n.chave);
      }
    }
    if (!rectified.empty()) state_.SetSituacao(rectified, 2);
    item.totals = t;
  } else if (kPeriodic4000.count(tp)) {
    row.chave = period + "|" + Chave4000(evt, tp);
    if (state_.ClosingOf(root, Fechamento4000(period))) return fail("MS1078", Msg::Ms1078, "perApur");
    if (Text(evt, "ideEvento/indRetif") == "2") {
      std::string nr = Text(evt, "ideEvento/nrRecibo");
      if (nr.empty()) return fail("MS1024", Msg::Ms1024, "ideEvento/nrRecibo");
      auto old = state_.EventByReceipt(nr);
      if (!old || old->tp != tp || old->nrInsc != root || old->situacao != 1 || old->chave != row.chave)
        return fail("MS1022", Msg::Ms1022, "ideEvento/nrRecibo");
      state_.SetSituacao(old->id, 2);
    } else if (state_.ActiveByKey(root, tp, row.chave)) {
      return fail("MS1091", Msg::Ms4000Duplicado, "ideEvento/perApur");
    }
  } else if (tp == "4099") {
    row.chave = "4099|" + period;
    auto closing = state_.ClosingOf(root, Fechamento4000(period));
    if (Text(evt, "infoFech/fechRet") == "1") {
      if (!closing) return fail("MS1060", Msg::Ms4099SemFechamento, "infoFech/fechRet");
      state_.SetClosingEstado(closing->protocolo, "reaberto");
    } else {
      if (batchSize > 1) return fail("MS0030", Msg::FechamentoSozinho, "evtFech");
      if (closing) return fail("MS1078", Msg::Ms1078, "ideEvento/perApur");
      item.recibo = NewReceipt(tp);
      Closing c;
      c.protocolo = item.loteProtocolo.empty() ? NewProtocol() : item.loteProtocolo;
      c.nrInsc = root;
      c.perApur = Fechamento4000(period);
      c.recibo = item.recibo;
      c.eventId = item.eventoId;
      c.estado = "fechado";
      c.versao = versao;
      c.dhProcess = DhProcess(Clock::now());
      c.hash = Sha256Base64(row.xml);
      c.readyAt = NowMs();
      state_.InsertClosing(c);
      item.protocolo = c.protocolo;
      row.protocolo = c.protocolo;
      row.recibo = item.recibo;
      state_.InsertEvent(row);
      item.cdRetorno = "0";
      return;
    }
  } else if (tp == "2098") {
    row.chave = period;
    auto closing = state_.ClosingOf(root, period);
    if (!closing || closing->estado != "fechado" || closing->readyAt > NowMs())
      return fail("MS1060", Msg::Ms1060, "ideEvento/perApur");
    state_.SetClosingEstado(closing->protocolo, "reaberto");
  } else if (tp == "2099") {
    row.chave = period;
    // From 1.05.00 the closing is processed apart ("em processamento" in the batch answer); in the
    // asynchronous batch of 2.x the whole batch is processed apart, so the closing is done with it.
    const bool v2 = EhLeiauteAssincrono(versao);
    bool async = versao >= "v1_05_00" && !v2;
    if ((async || v2) && batchSize > 1)
      return fail("MS0030", v2 ? Msg::FechamentoSozinho : Msg::Ms2099Lote, "evtFechaEvPer");
    if (state_.ClosingOf(root, period)) return fail("MS1078", Msg::Ms1078, "ideEvento/perApur");
    // The flags of infoFech against what the period holds.
    static const std::vector<std::tuple<const char*, const char*, const char*, const char*>> flags = {
        {"evtServTm", "2010", "MS1061", "MS1062"},     {"evtServPr", "2020", "MS1063", "MS1064"},
        {"evtAssDespRec", "2030", "MS1065", "MS1066"}, {"evtAssDespRep", "2040", "MS1067", "MS1068"},
        {"evtComProd", "2050", "MS1069", "MS1070"},    {"evtCPRB", "2060", "MS1071", "MS1072"},
        {"evtAquis", "2055", "MS1075", "MS1075"}};
    auto events = state_.ActiveInPeriod(root, period);
    std::vector<Ocorrencia> closingErrors;
    xmlNode* infoFech = Find(evt, "infoFech");
    for (auto& [tag, kind, codeNone, codeSome] : flags) {
      xmlNode* flag = Child(infoFech, tag);
      if (!flag) continue;
      bool any = std::any_of(events.begin(), events.end(), [&](const EventRow& e) { return e.tp == kind; });
      std::string f = Content(flag);
      if (f == "S" && !any)
        closingErrors.push_back(
            {codeNone,
             "Não foram enviados eventos R-" + std::string(kind) + " no período de apuração informado.",
             tag});
      if (f == "N" && any)
        closingErrors.push_back(
            {codeSome, "Foram enviados eventos R-" + std::string(kind) + " no período de apuração informado.",
             tag});
    }
    // A first period without movement (lasting until this one): nothing may be declared or sent from it on.
    std::string semMovto = Text(infoFech, "compSemMovto");
    if (!semMovto.empty()) {
      bool anyFlag = false;
      for (auto& fl : flags)
        if (Content(Child(infoFech, std::get<0>(fl))) == "S") anyFlag = true;
      auto since = state_.ActiveBetween(root, semMovto, period.substr(0, 7));
      bool anyEvent = std::any_of(since.begin(), since.end(),
                                  [](const EventRow& e) { return kPeriodic.count(e.tp) != 0; });
      if (semMovto > period.substr(0, 7))
        closingErrors.push_back({"MS1217", Msg::Ms1217, "infoFech/compSemMovto"});
      else if (anyFlag || anyEvent)
        closingErrors.push_back({"MS1216", Msg::Ms1216, "infoFech/compSemMovto"});
    }
    if (!async && !closingErrors.empty()) {
      item.errors = closingErrors;
      return;
    }
    item.protocolo = v2 && !item.loteProtocolo.empty() ? item.loteProtocolo : NewProtocol();
    row.protocolo = item.protocolo;
    std::string recibo = closingErrors.empty() ? NewReceipt(tp) : "";
    Closing c;
    c.protocolo = item.protocolo;
    c.nrInsc = root;
    c.perApur = period;
    c.recibo = recibo;
    c.eventId = item.eventoId;
    c.estado = closingErrors.empty() ? "processando" : "falhou";
    c.versao = versao;
    c.dhProcess = DhProcess(Clock::now());
    c.hash = Sha256Base64(row.xml);
    c.readyAt = NowMs() + (async ? cfg_.closingDelayMs : 0);
    c.r5011 = closingErrors.empty() ? BuildR5011(versao, period, root, "0", "SUCESSO", {}, c.protocolo,
                                                 c.dhProcess, c.eventId, c.hash, recibo, true)
                                    : BuildR5011(versao, period, root, "1", "ERRO", closingErrors,
                                                 c.protocolo, c.dhProcess, c.eventId, c.hash, "", false);
    state_.InsertClosing(c);
    if (!recibo.empty()) state_.SetClosingEstado(c.protocolo, async ? "processando" : "fechado");
    item.recibo = async ? "" : recibo;
    row.recibo = recibo;
    row.situacao = 1;
    state_.InsertEvent(row);
    item.cdRetorno = async ? "2" : "0";
    // Before 1.04.00 the closing's totals ride in the batch answer in place of its R-5001.
    if (LeiauteOf(versao) != Leiaute::V1_04_00) item.answerXml = c.r5011;
    return;
  } else if (tp == "9000") {
    std::string tpEvento = Text(evt, "infoExclusao/tpEvento");
    std::string nr = Text(evt, "infoExclusao/nrRecEvt");
    row.chave = nr;
    auto old = state_.EventByReceipt(nr);
    if (!old) return fail("MS0039", Msg::Ms0039, "infoExclusao/nrRecEvt");
    if ("R-" + old->tp != tpEvento) return fail("MS0033", Msg::Ms0033, "infoExclusao/tpEvento");
    if (old->nrInsc != root || old->situacao != 1)
      return fail("MS0034", Msg::Ms0034, "infoExclusao/nrRecEvt");
    if (IsTable(old->tp) || old->tp == "2098" || old->tp == "2099" || old->tp == "4099" || old->tp == "9000")
      return fail("MS0035", Msg::Ms0035, "infoExclusao/tpEvento");
    const std::string fechamento =
        kPeriodic4000.count(old->tp) ? Fechamento4000(old->perApur) : old->perApur.substr(0, 7);
    if (state_.ClosingOf(root, fechamento)) return fail("MS1092", Msg::Ms1092, "infoExclusao/perApur");
    state_.SetSituacao(old->id, 3);
  }
  item.recibo = NewReceipt(tp);
  row.recibo = item.recibo;
  state_.InsertEvent(row);
  state_.InsertNotas(row.id, root, tp, notas);
  item.cdRetorno = "0";
  if (LeiauteOf(versao) == Leiaute::V1_02_00) ContribFlags(item);
}

std::string Service::ReceberLoteEventos(xmlNode* loteEventos, const ClientInfo& client) {
  xmlNode* reinf = FirstElement(loteEventos);
  std::string versao = reinf ? VersionOf(NsHref(reinf)) : "";
  std::string answerVersion = kSupported.count(versao) ? versao : "v1_05_01";
  if (!reinf || Local(reinf) != "Reinf" || NsHref(reinf).find("/envioLoteEventos/") == std::string::npos)
    return BatchError(
        answerVersion, client,
        {{"MS0030", Msg::Ms0030 + " Lote sem o elemento Reinf de envioLoteEventos.", "loteEventos"}});
  if (!kSupported.count(versao)) return BatchError(answerVersion, client, {{"MS0092", Msg::Ms0092, "Reinf"}});
  if (client.expired)
    return BatchError(answerVersion, client, {{"MS0006", Msg::Ms0006, "certificado de transmissão"}});
  if (client.cnpj.empty())
    return BatchError(answerVersion, client, {{"MS0015", Msg::Ms0015, "certificado de transmissão"}});

  Doc batch = CopyAsDocument(reinf);
  std::string error;
  if (!batch || !schemas_.Validate(batch.get(), &error))
    return BatchError(answerVersion, client,
                      {{"MS0030", Cut(Msg::Ms0030 + " " + error, 255), "loteEventos"}});

  std::vector<Item> items;
  for (xmlNode* ev : Children(Child(xmlDocGetRootElement(batch.get()), "loteEventos"), "evento")) {
    Item item;
    item.eventoId = Attr(ev, "id");
    xmlNode* inner = FirstElement(ev);
    if (inner) item.doc = CopyAsDocument(inner);
    items.push_back(std::move(item));
  }
  // Validation and signatures need no state: done before taking the lock, each event on its own
  // (the schema registry, the signature check and the trust store are safe to share).
  ForEachParallel(items.size(), [&](std::size_t i) {
    Item& item = items[i];
    if (!item.doc) {
      item.errors.push_back({"MS0030", Msg::Ms0030, "evento"});
      return;
    }
    item.hash = Sha256Base64(Serialize(item.doc.get(), false));
    CheckEvent(item, versao, client, items.size());
  });
  {
    std::lock_guard<std::mutex> lock(mu_);
    state_.Begin();
    try {
      for (auto& item : items)
        if (item.errors.empty()) ApplyRules(item, versao, items.size());
      state_.Commit();
    } catch (...) {
      state_.Rollback();
      throw;
    }
  }

  std::string body =
      "<Reinf xmlns=\"" + kSchemaRoot + "retornoLoteEventos/" + versao + "\"><retornoLoteEventos id=\"ID" +
      RandomHex(16) + "\"><ideTransmissor>" + Tag("IdTransmissor", client.cnpj) +
      "</ideTransmissor><status><cdStatus>0</cdStatus><descRetorno>SUCESSO</descRetorno></status>";
  if (!items.empty()) {
    // Each event's answer is written and signed on its own (the rules were applied above; writing an
    // answer reads only its item), then joined in the batch's order.
    std::vector<std::string> answers(items.size());
    ForEachParallel(items.size(), [&](std::size_t i) { answers[i] = EventAnswer(items[i], versao, client); });
    body += "<retornoEventos>";
    for (std::size_t i = 0; i < items.size(); ++i)
      body += "<evento id=\"" + Esc(items[i].eventoId) + "\">" + answers[i] + "</evento>";
    body += "</retornoEventos>";
  }
  body += "</retornoLoteEventos></Reinf>";
  return SignDocument(body, "retornoLoteEventos");
}

std::string Service::BatchError(const std::string& versao, const ClientInfo& client,
                                const std::vector<Ocorrencia>& o) {
  std::string body = "<Reinf xmlns=\"" + kSchemaRoot + "retornoLoteEventos/" + versao +
                     "\"><retornoLoteEventos id=\"ID" + RandomHex(16) + "\"><ideTransmissor>" +
                     Tag("IdTransmissor", client.cnpj.empty() ? "0" : client.cnpj) +
                     "</ideTransmissor><status><cdStatus>1</cdStatus><descRetorno>" +
                     Esc(Msg::LoteNaoRecebido) + "</descRetorno><dadosRegistroOcorrenciaLote>";
  for (auto& oc : o) {
    body += "<ocorrencias><tipo>2</tipo>";
    if (!oc.local.empty()) body += Tag("localizacaoErroAviso", Cut(oc.local, 100));
    body += Tag("codigo", oc.codigo) + Tag("descricao", Cut(oc.descricao, 255)) + "</ocorrencias>";
  }
  body += "</dadosRegistroOcorrenciaLote></status></retornoLoteEventos></Reinf>";
  return SignDocument(body, "retornoLoteEventos");
}

std::string Service::StatusXml(const std::string& versao, const std::string& cdRetorno,
                               const std::string& descRetorno, const std::vector<Ocorrencia>& ocorrs) {
  // Before 1.04.00 the texts are shorter (255 characters, location 100).
  bool old = LeiauteOf(versao) != Leiaute::V1_04_00 && !EhLeiauteAssincrono(versao);
  std::string x = "<ideStatus>" + Tag("cdRetorno", cdRetorno) + Tag("descRetorno", Cut(descRetorno, old ? 255 : 1000));
  for (auto& e : ocorrs)
    x += "<regOcorrs><tpOcorr>1</tpOcorr>" +
         Tag("localErroAviso", Cut(e.local.empty() ? "evento" : e.local, old ? 100 : 200)) +
         Tag("codResp", e.codigo) + Tag("dscResp", Cut(e.descricao, old ? 255 : 999)) + "</regOcorrs>";
  return x + "</ideStatus>";
}

std::string Service::R5001Xml(const Item& item, const std::string& versao, const ClientInfo& client) {
  Leiaute l = LeiauteOf(versao);
  // The off-schema answer of table events was seen from 1.04.00 on; older shapes stay valid.
  bool quirk = l == Leiaute::V1_04_00 &&
               (item.tableQuirk || (cfg_.offSchemaTableAnswers && IsTable(item.tp) && !item.errors.empty()));
  std::string perApur = IsTable(item.tp) || item.tp == "9000" ? item.perApur.substr(0, 7) : item.perApur;
  if (!ValidPeriod(perApur))
    perApur = ValidPeriod(item.perApur.substr(0, 7)) ? item.perApur.substr(0, 7) : "";
  if (perApur.empty() && !quirk) {
    std::string now = CompactTime(Clock::now());
    perApur = now.substr(0, 4) + "-" + now.substr(4, 2);
  }
  std::string tpInsc = item.tpInsc == "2" ? "2" : "1";
  std::string nrInsc = item.nrInsc;
  static const std::regex insc("[0-9]{8}|[0-9]{11}|[0-9]{14}");
  if (!std::regex_match(nrInsc, insc)) nrInsc = client.cnpj.empty() ? "00000000" : client.cnpj.substr(0, 8);
  std::string dhProcess = DhProcess(Clock::now());
  std::string tpEv = item.tp.empty() ? "0" : item.tp;
  std::string idEv = item.eventoId.empty() ? "0" : item.eventoId;
  // Before 1.04.00 idEv holds at most 20 characters: the tail of the id (date, time and sequence) is kept
  // (guess: no real answer of those layouts was found).
  idEv = l == Leiaute::V1_04_00 ? Cut(idEv, 36) : idEv.substr(idEv.size() > 20 ? idEv.size() - 20 : 0);
  std::string hash = item.hash.empty() ? Sha256Base64("") : item.hash;
  std::string x = "<Reinf xmlns=\"" + kSchemaRoot + "evtTotal/" + versao + "\"><evtTotal id=\"" +
                  EvtTotalId() + "\"><ideEvento>" +
                  (quirk ? std::string("<perApur />") : Tag("perApur", perApur)) + "</ideEvento><ideContri>" +
                  Tag("tpInsc", tpInsc) + Tag("nrInsc", nrInsc) + "</ideContri><ideRecRetorno>" +
                  StatusXml(versao, item.cdRetorno,
                            item.cdRetorno == "0"   ? "SUCESSO"
                            : item.cdRetorno == "2" ? "EM PROCESSAMENTO"
                                                    : "ERRO",
                            item.errors);
  if (l == Leiaute::V1_02_00)
    // 1.02.00 repeats the reception data inside ideRecRetorno, where the event kind has room for three
    // characters only (guess: its first three).
    x += "<infoRecEv>" + Tag("dhProcess", dhProcess) + Tag("tpEv", tpEv.substr(0, 3)) + Tag("idEv", idEv) +
         Tag("hash", hash) + "</infoRecEv>";
  x += "</ideRecRetorno><infoRecEv>";
  if (!item.protocolo.empty() && l != Leiaute::V1_02_00) x += Tag("nrProtEntr", item.protocolo);
  // 1.02.00 and 1.03.00 give only the date of processing here.
  bool dateOnly = l == Leiaute::V1_02_00 || l == Leiaute::V1_03_00;
  x += Tag("dhProcess", dateOnly ? dhProcess.substr(0, 10) : dhProcess) + Tag("tpEv", tpEv) + Tag("idEv", idEv) +
       Tag("hash", hash) + "</infoRecEv>";
  bool ok = item.cdRetorno == "0" && !item.recibo.empty();
  const Totals& t = item.totals;
  if (l == Leiaute::V1_02_00) {
    // Always present: the contributor's flags and, for a closing, the totals of the period.
    std::string ind = item.periodo ? item.periodo->IndExistInfo()
                      : !ok || !kPeriodic.count(item.tp) ? "3"
                      : t.AnyValue()                      ? "1"
                                                          : "2";
    x += "<infoTotal>" + (ok ? Tag("nrRecArqBase", item.recibo) : "") + Tag("indExistInfo", ind) +
         "<infoContrib>" + Tag("indEscrituracao", item.indEscrituracao) +
         Tag("indDesoneracao", item.indDesoneracao) + Tag("indAcordoIsenMulta", item.indAcordoIsenMulta);
    if (item.periodo)
      x += PeriodTotalsXml(*item.periodo, l, versao);
    else if (ok)
      x += EventTotalsXml(t, l, versao);
    x += "</infoContrib></infoTotal>";
  } else if (ok) {
    x += "<infoTotal>" + Tag("nrRecArqBase", item.recibo);
    if (l == Leiaute::V1_04_00) {
      x += "<ideEstab>";
      if (quirk) {
        x += "<tpInsc>0</tpInsc>";
      } else {
        std::string tp = t.estabTp, nr = t.estabNr;
        if (nr.size() != 14 || (tp != "1" && tp != "4")) {
          tp = "1";
          nr = client.cnpj.substr(0, 8) == item.root ? client.cnpj : item.root + "000100";
        }
        x += Tag("tpInsc", tp) + Tag("nrInsc", nr);
      }
      x += EventTotalsXml(t, l, versao) + "</ideEstab>";
    } else {
      x += EventTotalsXml(t, l, versao);
    }
    x += "</infoTotal>";
  }
  x += "</evtTotal></Reinf>";
  return x;
}

PeriodTotals Service::SumPeriod(const std::string& root, const std::string& perApur) {
  PeriodTotals p;
  for (auto& e : state_.ActiveInPeriod(root, perApur.substr(0, 7))) {
    if (!kPeriodic.count(e.tp)) continue;
    std::string err;
    Doc d = ParseOutside(e.xml, &err);
    if (!d) continue;
    p.Add(ComputeTotals(FirstElement(xmlDocGetRootElement(d.get())), e.tp, e.versao));
  }
  return p;
}

void Service::ContribFlags(Item& item) {
  // The flags of the R-1000 in force: the event itself, or the last active one received.
  xmlNode* cad = nullptr;
  Doc d;
  if (item.tp == "1000") {
    cad = Find(item.evt, "infoCadastro");
  } else {
    auto list = state_.Events(item.root, "1000");
    for (auto it = list.rbegin(); it != list.rend() && !cad; ++it) {
      if (it->situacao != 1) continue;
      std::string err;
      d = ParseOutside(it->xml, &err);
      if (d) cad = Find(xmlDocGetRootElement(d.get()), "infoCadastro");
    }
  }
  auto flag = [&](const char* name) {
    std::string v = Text(cad, name);
    return v == "1" ? v : std::string("0");
  };
  item.indEscrituracao = flag("indEscrituracao");
  item.indDesoneracao = flag("indDesoneracao");
  item.indAcordoIsenMulta = flag("indAcordoIsenMulta");
}

const char* Service::R5011Local(const std::string& versao) {
  // 1.02.00 has no R-5011: the closing is answered with an R-5001 carrying the period's totals.
  return LeiauteOf(versao) == Leiaute::V1_02_00 ? "evtTotal" : "evtTotalContrib";
}

std::string Service::BuildR5011(const std::string& versao, const std::string& perApur,
                                const std::string& root, const std::string& cdRetorno,
                                const std::string& descRetorno, const std::vector<Ocorrencia>& ocorrs,
                                const std::string& protocolo, const std::string& dhProcess,
                                const std::string& idEv, const std::string& hash, const std::string& recibo,
                                bool withTotals) {
  Leiaute l = LeiauteOf(versao);
  if (l == Leiaute::V1_02_00) {
    Item it;
    it.eventoId = idEv;
    it.tp = "2099";
    it.tpInsc = root.size() == 11 ? "2" : "1";
    it.nrInsc = it.root = root;
    it.perApur = perApur;
    it.hash = hash;
    it.errors = ocorrs;
    it.cdRetorno = cdRetorno;
    it.recibo = recibo;
    if (withTotals) it.periodo = SumPeriod(root, perApur);
    ContribFlags(it);
    return R5001Xml(it, versao, ClientInfo{});
  }
  std::string x = "<Reinf xmlns=\"" + kSchemaRoot + "evtTotalContrib/" + versao +
                  "\"><evtTotalContrib id=\"" + EvtTotalId() + "\">";
  std::string period = perApur.substr(0, 7);
  if (!ValidPeriod(period) && l != Leiaute::V1_04_00) {
    // Before 1.04.00 the period is mandatory even in an error answer: the current month.
    std::string now = CompactTime(Clock::now());
    period = now.substr(0, 4) + "-" + now.substr(4, 2);
  }
  if (ValidPeriod(period))
    x += "<ideEvento>" + Tag("perApur", period) + "</ideEvento>";
  else
    x += "<ideEvento />";
  x += "<ideContri>" + Tag("tpInsc", root.size() == 11 ? "2" : "1") + Tag("nrInsc", root) +
       "</ideContri><ideRecRetorno>" + StatusXml(versao, cdRetorno, descRetorno, ocorrs) +
       "</ideRecRetorno><infoRecEv>" + Tag("nrProtEntr", protocolo) + Tag("dhProcess", dhProcess) +
       Tag("tpEv", "2099") + Tag("idEv", idEv) + Tag("hash", hash) + "</infoRecEv>";
  if (withTotals) {
    PeriodTotals p = SumPeriod(root, perApur);
    x += "<infoTotalContrib>";
    if (!recibo.empty()) x += Tag("nrRecArqBase", recibo);
    x += Tag("indExistInfo", p.IndExistInfo());
    if (versao >= "v1_05_01") x += Tag("identEscritDCTF", std::to_string(state_.Next("dctf", 100000001)));
    x += PeriodTotalsXml(p, l, versao) + "</infoTotalContrib>";
  } else if (l != Leiaute::V1_04_00) {
    // Mandatory before 1.04.00; an answer without totals says there is nothing to total (guess).
    x += "<infoTotalContrib>" + Tag("indExistInfo", "3") + "</infoTotalContrib>";
  }
  x += "</evtTotalContrib></Reinf>";
  return x;
}

std::string Service::EventAnswer(const Item& item, const std::string& versao, const ClientInfo& client) {
  if (!item.answerXml.empty()) return SignDocument(item.answerXml, R5011Local(versao));
  Leiaute l = LeiauteOf(versao);
  if (item.tp == "2099" && (l == Leiaute::V1_03_00 || l == Leiaute::V1_03_02))
    // A refused closing is answered with its R-5011 too.
    return SignDocument(BuildR5011(versao, item.perApur, item.root.empty() ? "00000000" : item.root, "1", "ERRO",
                                   item.errors, item.protocolo.size() == 49 ? item.protocolo : std::string(49, '0'),
                                   DhProcess(Clock::now()), Cut(item.eventoId, 36), item.hash, "", false),
                        "evtTotalContrib");
  return SignDocument(R5001Xml(item, versao, client), "evtTotal");
}

std::string Service::SignDocument(const std::string& xml, const char* signedLocal) {
  std::string err;
  Doc d = ParseOutside(xml, &err);
  if (!d) throw std::runtime_error("answer not well formed: " + err);
  xmlNode* root = xmlDocGetRootElement(d.get());
  xmlNode* target = FirstElement(root);
  if (Local(target) != signedLocal) throw std::runtime_error("answer without the signed element");
  if (!signer_.Sign(d.get(), target, &err)) throw std::runtime_error(err);
  return Serialize(d.get(), false);
}

// ---------------------------------------------------------------------------------------------------
// Consultations

std::string Service::ConsultaFechamento(xmlNode* op, bool resultado2099, const ClientInfo& client) {
  std::string tpInsc = Text(op, resultado2099 ? "tpInsc" : "tipoInscricaoContribuinte");
  std::string nrInsc = Text(op, resultado2099 ? "nrInsc" : "numeroInscricaoContribuinte");
  std::string protocolo = Trim(Text(op, "numeroProtocoloFechamento"));
  if (protocolo.empty()) protocolo = Trim(Text(op, "numeroReciboFechamento"));
  std::string root = RootOf(tpInsc, nrInsc);
  std::optional<Closing> c;
  {
    std::lock_guard<std::mutex> lock(mu_);
    c = state_.ClosingByProtocol(protocolo);
    if (!c) {
      // Consultations of the early layouts named the closing by its receipt.
      auto ev = state_.EventByReceipt(protocolo);
      if (ev && ev->tp == "2099" && !ev->protocolo.empty()) c = state_.ClosingByProtocol(ev->protocolo);
    }
    if (c && c->estado == "processando" && c->readyAt <= NowMs()) {
      state_.SetClosingEstado(c->protocolo, "fechado");
      c->estado = "fechado";
    }
  }
  std::string versao = resultado2099 ? "v1_05_01" : "v1_05_00";
  if (c) versao = c->versao;
  std::string padded = protocolo.size() == 49 ? protocolo : std::string(49, '0');
  if (!c || c->nrInsc != root) {
    std::lock_guard<std::mutex> lock(mu_);
    return SignDocument(
        BuildR5011(versao, "", root.empty() ? "00000000" : root, "1", "ERRO",
                   {{"MS0010", Msg::Ms0010, "numeroProtocoloFechamento"}}, padded, DhProcess(Clock::now()),
                   "ID" + std::string(34, '0'), Sha256Base64(protocolo), "", false),
        R5011Local(versao));
  }
  if (client.cnpj.substr(0, 8) != root) {
    std::lock_guard<std::mutex> lock(mu_);
    return SignDocument(BuildR5011(versao, c->perApur, root, "1", "ERRO", {{"MS0015", Msg::Ms0015, "nrInsc"}},
                                   c->protocolo, c->dhProcess, c->eventId, c->hash, "", false),
                        R5011Local(versao));
  }
  if (c->readyAt > NowMs()) {
    std::lock_guard<std::mutex> lock(mu_);
    return SignDocument(BuildR5011(versao, c->perApur, root, "2", "EM PROCESSAMENTO", {}, c->protocolo,
                                   c->dhProcess, c->eventId, c->hash, "", false),
                        "evtTotalContrib");
  }
  return SignDocument(c->r5011, R5011Local(versao));
}

std::string Service::ConsultaReciboEvento(xmlNode* op, const std::string& n, const ClientInfo& client) {
  std::map<std::string, std::string> f;
  for (xmlNode* c = op ? op->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) f[Local(c)] = Trim(Content(c));
  std::string root = RootOf(f["tpInsc"], f["nrInsc"]);
  std::vector<std::string> problems;
  if (f["tipoEvento"] != n)
    problems.push_back("tipoEvento|O tipo de evento informado difere da operação consultada.");
  if (f["tpInsc"].empty()) problems.push_back("tpInsc|O campo tpInsc é obrigatório.");
  if (f["nrInsc"].empty()) problems.push_back("nrInsc|O campo nrInsc é obrigatório.");
  std::map<std::string, std::vector<std::string>> required = {
      {"2010", {"perApur", "tpInscEstab"}},
      {"2020", {"perApur", "tpInscTomador"}},
      {"2030", {"perApur"}},
      {"2040", {"perApur"}},
      {"2050", {"perApur"}},
      {"2055", {"perApur", "tpInscAdq", "tpInscProd"}},
      {"2060", {"perApur", "tpInscEstab"}},
      {"2098", {"perApur"}},
      {"2099", {"perApur"}},
      {"3010", {"dtApur"}}};
  for (auto& field : required[n])
    if (f[field].empty()) problems.push_back(field + "|O campo " + field + " é obrigatório.");
  if (problems.empty() && client.cnpj.substr(0, 8) != root) problems.push_back("nrInsc|" + Msg::Ms0015);

  std::string versao;
  std::vector<EventRow> found;
  {
    std::lock_guard<std::mutex> lock(mu_);
    versao = state_.LastVersion(root);
    if (problems.empty()) {
      std::vector<std::string> want;  // the parts of the event key, empty = any
      std::string estab3010 =
          f.count("nrInscEstabelecimento") ? f["nrInscEstabelecimento"] : f["nrInscEstab"];
      if (n == "2010")
        want = {f["perApur"], f["nrInscEstab"], f["cnpjPrestador"]};
      else if (n == "2020")
        want = {f["perApur"], f["nrInscEstabPrest"], f["nrInscTomador"]};
      else if (n == "2055")
        want = {f["perApur"], f["nrInscAdq"], f["nrInscProd"]};
      else if (n == "3010")
        want = {f["dtApur"], estab3010};
      else if (n == "2030" || n == "2040" || n == "2050" || n == "2060")
        want = {f["perApur"], f["nrInscEstab"]};
      else if (n == "2098" || n == "2099")
        want = {f["perApur"]};
      for (auto& e : state_.Events(root, n)) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
          auto bar = e.chave.find('|', start);
          parts.push_back(e.chave.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
          if (bar == std::string::npos) break;
          start = bar + 1;
        }
        bool match = true;
        for (std::size_t i = 0; i < want.size(); ++i)
          if (!want[i].empty() && (i >= parts.size() || parts[i] != want[i])) match = false;
        if (match) found.push_back(e);
      }
    }
  }
  if (versao < "v1_05_00") versao = versao.empty() ? "v1_05_01" : "v1_05_00";
  std::string x = "<Reinf xmlns=\"" + kSchemaRoot + "retornoRecibosChaveEvento/" + versao + "\"><ideStatus>";
  if (!problems.empty()) {
    x += Tag("cdRetorno", "3") + Tag("descRetorno", "Erro na consulta.");
    for (auto& p : problems) {
      auto bar = p.find('|');
      x += "<regOcorrs><tpOcorr>1</tpOcorr>" + Tag("localErroAviso", p.substr(0, bar)) +
           Tag("dscResp", p.substr(bar + 1)) + "</regOcorrs>";
    }
    x += "</ideStatus>";
  } else if (found.empty()) {
    x += Tag("cdRetorno", "0") + Tag("descRetorno", "Nenhum evento encontrado.") + "</ideStatus>";
  } else {
    x += Tag("cdRetorno", "1") + Tag("descRetorno", "Um ou mais eventos encontrados.") +
         "</ideStatus><retornoEventos>";
    for (auto& e : found) {
      x += "<evento id=\"" + Esc(e.id) + "\">" + Tag("dtHoraRecebimento", e.recebido);
      if (!e.protocolo.empty()) x += Tag("nrProtocolo", e.protocolo);
      if (!e.recibo.empty()) x += Tag("nrRecibo", e.recibo);
      x += Tag("situacaoEvento", std::to_string(e.situacao)) + Tag("aplicacaoRecepcao", "1");
      if (e.tp == "1070") x += Tag("tpProc", e.tpProc) + Tag("nrProc", e.nrProc);
      if (IsTable(e.tp)) {
        x += Tag("iniValid", e.iniValid);
        if (!e.fimValid.empty()) x += Tag("fimValid", e.fimValid);
      }
      x += "</evento>";
    }
    x += "</retornoEventos>";
  }
  x += "</Reinf>";
  return x;
}

}  // namespace sim
