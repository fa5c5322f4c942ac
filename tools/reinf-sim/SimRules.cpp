// The reception rules: what the service decides about an event that passed the checks of its
// document (schema, signature, certificate), against the persistent state. Each family of events has
// its rules: table events and their validities, the periodic events of the R-2000 and R-4000 series
// with their rectifications and duplicates, the closings and reopenings of a period, and exclusions.
// Shared by the SOAP reception (1.x) and the asynchronous batch (2.x).
#include <algorithm>
#include <iterator>
#include <set>

#include "SimMessages.h"
#include "SimService.h"
#include "SimServiceItem.h"
#include "SimServiceUtil.h"
#include "SimTotalsXml.h"
#include "SimUtil.h"

namespace sim {

namespace {

enum class EventFamily {
  Table,         // R-1000, R-1070, R-1050
  Periodic,      // R-2010 ... R-2060, R-3010
  Periodic4000,  // R-4010, R-4020, R-4040, R-4080
  Closing4099,   // R-4099, closing or reopening the R-4000 of a period
  Reopening,     // R-2098
  Closing,       // R-2099
  Exclusion,     // R-9000
  Other,         // no rules of its own
};

EventFamily FamilyOf(const std::string& tp) {
  if (IsTable(tp)) return EventFamily::Table;
  if (kPeriodic.count(tp)) return EventFamily::Periodic;
  if (kPeriodic4000.count(tp)) return EventFamily::Periodic4000;
  if (tp == "4099") return EventFamily::Closing4099;
  if (tp == "2098") return EventFamily::Reopening;
  if (tp == "2099") return EventFamily::Closing;
  if (tp == "9000") return EventFamily::Exclusion;
  return EventFamily::Other;
}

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

// The beneficiary of an R-4010 (R-4020) is named by its CPF (CNPJ) or, without one, by its name alone
// (rule MS1270: nmBenef mandatory and exclusive without the number).
bool BeneficiarioIdentificado(xmlNode* evt, const std::string& tp) {
  if (tp != "4010" && tp != "4020") return true;
  xmlNode* benef = Find(evt, "ideBenef");
  const bool numero = Child(benef, tp == "4010" ? "cpfBenef" : "cnpjBenef") != nullptr;
  const bool nome = Child(benef, "nmBenef") != nullptr;
  return numero != nome;
}

// What makes an R-2000 or R-3010 event unique: its period and establishment, with the prestador
// (R-2010), the tomador (R-2020) or the producer (R-2055).
std::string ChavePeriodica(xmlNode* evt, const std::string& tp, const std::string& period, const Totals& t) {
  if (tp == "2010") return period + "|" + t.estabNr + "|" + t.cnpjPrestador;
  if (tp == "2020") return period + "|" + t.estabNr + "|" + t.nrInscTomador;
  if (tp == "2055") return period + "|" + t.estabNr + "|" + Text(Find(evt, "ideProdutor"), "nrInscProd");
  return period + "|" + t.estabNr;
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
  static const TableKind r1050{"infoLig", "ideEntLig",        "MS1034", &Msg::Ms1050Conflito,
                               "MS1035",  &Msg::Ms1050Ausente};
  return tp == "1000" ? r1000 : tp == "1070" ? r1070 : r1050;
}

// The period the event speaks of (the start of the validity for table events).
std::string PeriodOf(xmlNode* evt, const std::string& tp) {
  if (IsTable(tp)) {
    const TableKind& k = TableKindOf(tp);
    return Text(Find(FirstElement(Find(evt, k.info)), k.ide), "iniValid");
  }
  if (tp == "3010") return Text(evt, "ideEvento/dtApuracao");
  if (tp == "9000") return Text(evt, "infoExclusao/perApur");
  return Text(evt, "ideEvento/perApur");
}

// Whether two validities (AAAA-MM, an open end for an empty one) share a month.
bool Overlaps(const Validity& v, const std::string& ini, const std::string& fim) {
  const std::string vEnd = v.fimValid.empty() ? "9999-99" : v.fimValid, end = fim.empty() ? "9999-99" : fim;
  return v.iniValid <= end && ini <= vEnd;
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

// The flags of an R-2099's infoFech: the tag, the event kind it speaks of, and the occurrences of a
// flag "S" without such events and of a flag "N" with them.
struct ClosingFlag {
  const char *tag, *kind, *codeNone, *codeSome;
};
constexpr ClosingFlag kClosingFlags[] = {
    {"evtServTm", "2010", "MS1061", "MS1062"},     {"evtServPr", "2020", "MS1063", "MS1064"},
    {"evtAssDespRec", "2030", "MS1065", "MS1066"}, {"evtAssDespRep", "2040", "MS1067", "MS1068"},
    {"evtComProd", "2050", "MS1069", "MS1070"},    {"evtCPRB", "2060", "MS1071", "MS1072"},
    {"evtAquis", "2055", "MS1075", "MS1075"}};

}  // namespace

// One event under the rules: the row it becomes once recorded, and what the rules need besides.
struct Service::Reception {
  Item& item;
  const std::string& versao;
  std::size_t batchSize;
  EventRow row;
  std::vector<std::string> notas;  // invoice keys of the event, kept when it is recorded

  Verdict Refuse(const std::string& code, const std::string& text, const std::string& local) {
    item.errors.push_back({code, text, local});
    return Verdict::Refused;
  }
};

bool Service::InForce(const std::string& root, const std::string& period) {
  std::string p = period.substr(0, 7);
  for (auto& v : state_.Validities("1000", root, "")) {
    if (v.iniValid <= p && (v.fimValid.empty() || p <= v.fimValid)) return true;
  }
  return false;
}

bool Service::ProcessInForce(const std::string& root, const std::string& tpProc, const std::string& nrProc,
                             const std::string& period) {
  for (const Validity& v : state_.Validities("1070", root, tpProc.empty() ? "*" : tpProc + "|" + nrProc)) {
    if (tpProc.empty() && v.chave.substr(v.chave.find('|') + 1) != nrProc) continue;
    if (v.iniValid <= period && (v.fimValid.empty() || period <= v.fimValid)) return true;
  }
  return false;
}

void Service::ApplyRules(Item& item, const std::string& versao, std::size_t batchSize) {
  Reception r{item, versao, batchSize, {}, {}};
  item.perApur = PeriodOf(item.evt, item.tp);
  if (std::optional<EventRow> held = state_.EventById(item.eventoId)) {
    ResendRules(r, *held);
    return;
  }
  r.row.id = item.eventoId;
  r.row.nrInsc = item.root;
  r.row.tp = item.tp;
  r.row.recebido = CompactTime(Clock::now());
  r.row.versao = versao;
  r.row.xml = Serialize(item.doc.get(), false);
  r.row.situacao = Situacao::Ativo;
  r.row.perApur = item.perApur;
  if (item.tp != "1000" && !InForce(item.root, item.perApur)) {
    r.Refuse("MS1009", Msg::Ms1009, "ideContri");
    return;
  }

  Verdict v = Verdict::Accepted;
  switch (FamilyOf(item.tp)) {
    case EventFamily::Table:
      v = TableRules(r);
      break;
    case EventFamily::Periodic:
      v = PeriodicRules(r);
      break;
    case EventFamily::Periodic4000:
      v = Periodic4000Rules(r);
      break;
    case EventFamily::Closing4099:
      v = Closing4099Rules(r);
      break;
    case EventFamily::Reopening:
      v = Reopening2098Rules(r);
      break;
    case EventFamily::Closing:
      v = Closing2099Rules(r);
      break;
    case EventFamily::Exclusion:
      v = ExclusionRules(r);
      break;
    case EventFamily::Other:
      break;
  }
  if (v == Verdict::Accepted) RecordAccepted(r);
}

// An event whose Id the service holds: the identical event (the same canonical content, signature
// aside) gets its first acceptance back, its receipt beside occurrence MS0022, and nothing is recorded;
// other content under that Id is refused without a receipt.
void Service::ResendRules(Reception& r, const EventRow& held) {
  Item& item = r.item;
  std::string erro;
  Doc first = ParseOutside(held.xml, &erro);
  const std::string original =
      first ? Canonical(first.get(), FirstElement(xmlDocGetRootElement(first.get()))) : "";
  if (original.empty() || original != Canonical(item.doc.get(), item.evt)) {
    r.Refuse("MS0037", Msg::Ms0037, "evento/@id");
    return;
  }
  r.Refuse("MS0022", Msg::Ms0022, "evento/@id");
  item.duplicado = true;
  item.recibo = held.recibo;
  item.protocolo = held.protocolo;
  item.perApur = held.perApur;
  if (kPeriodic.count(item.tp)) item.totals = ComputeTotals(item.evt, item.tp, r.versao);
  item.tableQuirk = IsTable(item.tp) && cfg_.offSchemaTableAnswers;
}

void Service::RecordAccepted(Reception& r) {
  Item& item = r.item;
  item.recibo = NewReceipt(item.tp);
  r.row.recibo = item.recibo;
  state_.InsertEvent(r.row);
  state_.InsertNotas(r.row.id, item.root, item.tp, r.notas);
  item.cdRetorno = "0";
  if (LeiauteOf(r.versao) == Leiaute::V1_02_00) ContribFlags(item);
}

// Table events: an inclusion may not overlap a validity of the same key; an alteration or exclusion
// names one by its start.
Service::Verdict Service::RemovalRules(Reception& r) {
  // (Only restricted production, tpAmb 2, is simulated: events of another environment never get here.)
  if (state_.RemoveContributor(r.item.root) == 0) return r.Refuse("MS1212", Msg::Ms1212, "ideContri/nrInsc");
  // The removal itself is kept as received (its receipt answers it), but it registers nothing: the
  // next R-1000 is an inclusion of a contributor the service does not know.
  r.row.situacao = Situacao::Excluido;
  return Verdict::Accepted;
}

Service::Verdict Service::TableRules(Reception& r) {
  const std::string& tp = r.item.tp;
  if (tp == "1000" && Text(r.item.evt, "ideEvento/verProc") == "RemoverContribuinte" &&
      Text(Find(r.item.evt, "infoCadastro"), "classTrib") == "00")
    return RemovalRules(r);
  const std::string& root = r.item.root;
  const TableKind& k = TableKindOf(tp);
  xmlNode* op = FirstElement(Find(r.item.evt, k.info));
  xmlNode* ide = Find(op, k.ide);
  const std::string ini = Text(ide, "iniValid"), fim = Text(ide, "fimValid");
  const std::string chave = tp == "1070"   ? Text(ide, "tpProc") + "|" + Text(ide, "nrProc")
                            : tp == "1050" ? Text(ide, "cnpjLig")
                                           : "";
  r.row.chave = chave;
  r.row.iniValid = ini;
  r.row.fimValid = fim;
  if (tp == "1070") {
    r.row.tpProc = Text(ide, "tpProc");
    r.row.nrProc = Text(ide, "nrProc");
  }
  const std::vector<Validity> list = state_.Validities(tp, root, chave);
  const auto same =
      std::find_if(list.begin(), list.end(), [&](const Validity& v) { return v.iniValid == ini; });
  const std::string opName = Local(op);
  if (opName == "inclusao") {
    for (const Validity& v : list)
      if (Overlaps(v, ini, fim)) return r.Refuse(k.conflictCode, *k.conflictText, "iniValid");
    state_.InsertValidity({tp, root, chave, ini, fim});
  } else if (opName == "alteracao") {
    if (same == list.end()) return r.Refuse(k.missingCode, *k.missingText, "iniValid");
    xmlNode* nova = Child(op, "novaValidade");
    if (nova) state_.UpdateValidity(*same, Text(nova, "iniValid"), Text(nova, "fimValid"));
  } else {
    if (same == list.end()) return r.Refuse(k.missingCode, *k.missingText, "iniValid");
    state_.DeleteValidity(*same);
  }
  r.item.tableQuirk = cfg_.offSchemaTableAnswers;
  return Verdict::Accepted;
}

Service::Verdict Service::FindRectified(Reception& r, std::string& rectifiedId) {
  const std::string nr = Text(r.item.evt, "ideEvento/nrRecibo");
  if (nr.empty()) return r.Refuse("MS1024", Msg::Ms1024, "ideEvento/nrRecibo");
  auto old = state_.EventByReceipt(nr);
  if (!old || old->tp != r.item.tp || old->nrInsc != r.item.root || old->situacao != Situacao::Ativo ||
      old->chave != r.row.chave)
    return r.Refuse("MS1022", Msg::Ms1022, "ideEvento/nrRecibo");
  rectifiedId = old->id;
  return Verdict::Accepted;
}

// R-2000 and R-3010: not in a closed period; a rectification names the active event of the same key,
// an original may not repeat one; the processes named in force; an invoice in one active event only.
Service::Verdict Service::PeriodicRules(Reception& r) {
  Item& item = r.item;
  const std::string& tp = item.tp;
  const std::string& root = item.root;
  const std::string& period = item.perApur;
  Totals t = ComputeTotals(item.evt, tp, r.versao);
  r.row.chave = ChavePeriodica(item.evt, tp, period, t);
  if (state_.ClosingOf(root, period.substr(0, 7)))
    return tp == "3010" ? r.Refuse("MS1138", Msg::Ms1138, "perApur")
                        : r.Refuse("MS1078", Msg::Ms1078, "perApur");
  std::string rectified;  // id of the event this one rectifies
  if (Text(item.evt, "ideEvento/indRetif") == "2") {
    if (FindRectified(r, rectified) == Verdict::Refused) return Verdict::Refused;
  } else if (state_.ActiveByKey(root, tp, r.row.chave)) {
    if (tp == "2010" || tp == "2020") return r.Refuse("MS1089", Msg::Ms1089, "ideEvento/perApur");
    if (tp == "2055") return r.Refuse("MS1182", Msg::Ms1182, "ideEvento/perApur");
    return r.Refuse("MS1091", Msg::Ms1091, "ideEvento/perApur");
  }
  for (const ProcessRef& proc : ProcessesOf(item.evt))
    if (!ProcessInForce(root, proc.tpProc, proc.nrProc, period.substr(0, 7)))
      return r.Refuse("MS1037", Msg::Ms1037, proc.where);
  if (tp == "2010" || tp == "2020") {
    // One invoice in one active event only (the event rectified gives its invoices up).
    std::set<std::string> seen;
    for (const Nota& n : NotasOf(item.evt, tp)) {
      if (!seen.insert(n.chave).second || state_.ActiveNota(root, tp, n.chave, rectified))
        return r.Refuse(tp == "2010" ? "MS1023" : "MS1055",
                        tp == "2010" ? Msg::Ms1023(n.emitente, n.serie, n.numDocto)
                                     : Msg::Ms1055(n.emitente, n.serie, n.numDocto),
                        "nfs/numDocto");
      r.notas.push_back(n.chave);
    }
  }
  if (!rectified.empty()) state_.SetSituacao(rectified, Situacao::Retificado);
  item.totals = t;
  return Verdict::Accepted;
}

// R-4000: not in a period whose R-4000 are closed; a rectification names the active event of the
// same key, an original may not repeat one.
Service::Verdict Service::Periodic4000Rules(Reception& r) {
  const Item& item = r.item;
  if (!BeneficiarioIdentificado(item.evt, item.tp))
    return r.Refuse("MS1270", Msg::Ms1270(item.tp == "4010" ? "cpfBenef" : "cnpjBenef"), "ideBenef/nmBenef");
  r.row.chave = item.perApur + "|" + Chave4000(item.evt, item.tp);
  if (state_.ClosingOf(item.root, Fechamento4000(item.perApur)))
    return r.Refuse("MS1078", Msg::Ms1078, "perApur");
  if (Text(item.evt, "ideEvento/indRetif") == "2") {
    std::string rectified;
    if (FindRectified(r, rectified) == Verdict::Refused) return Verdict::Refused;
    state_.SetSituacao(rectified, Situacao::Retificado);
  } else if (state_.ActiveByKey(item.root, item.tp, r.row.chave)) {
    return r.Refuse("MS1091", Msg::Ms4000Duplicado, "ideEvento/perApur");
  }
  return Verdict::Accepted;
}

// R-4099: a reopening (fechRet 1) needs a closing; a closing comes alone in its batch, once per
// period, and is done at once.
Service::Verdict Service::Closing4099Rules(Reception& r) {
  Item& item = r.item;
  r.row.chave = "4099|" + item.perApur;
  auto closing = state_.ClosingOf(item.root, Fechamento4000(item.perApur));
  if (Text(item.evt, "infoFech/fechRet") == "1") {
    if (!closing) return r.Refuse("MS1060", Msg::Ms4099SemFechamento, "infoFech/fechRet");
    state_.SetClosingEstado(closing->protocolo, EstadoFechamento::Reaberto);
    return Verdict::Accepted;
  }
  if (r.batchSize > 1) return r.Refuse("MS0030", Msg::FechamentoSozinho, "evtFech");
  if (closing) return r.Refuse("MS1078", Msg::Ms1078, "ideEvento/perApur");
  item.recibo = NewReceipt(item.tp);
  Closing c;
  c.protocolo = item.loteProtocolo.empty() ? NewProtocol() : item.loteProtocolo;
  c.nrInsc = item.root;
  c.perApur = Fechamento4000(item.perApur);
  c.recibo = item.recibo;
  c.eventId = item.eventoId;
  c.estado = EstadoFechamento::Fechado;
  c.versao = r.versao;
  c.dhProcess = DhProcess(Clock::now());
  c.hash = Sha256Base64(r.row.xml);
  c.readyAt = NowMs();
  state_.InsertClosing(c);
  item.protocolo = c.protocolo;
  r.row.protocolo = c.protocolo;
  r.row.recibo = item.recibo;
  state_.InsertEvent(r.row);
  item.cdRetorno = "0";
  return Verdict::Recorded;
}

// R-2098: reopens a period that is closed (and done processing).
Service::Verdict Service::Reopening2098Rules(Reception& r) {
  r.row.chave = r.item.perApur;
  auto closing = state_.ClosingOf(r.item.root, r.item.perApur);
  if (!closing || closing->estado != EstadoFechamento::Fechado || closing->readyAt > NowMs())
    return r.Refuse("MS1060", Msg::Ms1060, "ideEvento/perApur");
  state_.SetClosingEstado(closing->protocolo, EstadoFechamento::Reaberto);
  return Verdict::Accepted;
}

// R-2099: once per period, its flags against what the period holds. From 1.05.00 the closing is
// processed apart ("em processamento" in the batch answer), where a refusal comes in its R-5011; in the
// asynchronous batch of 2.x the whole batch is processed apart, so the closing is done with it.
Service::Verdict Service::Closing2099Rules(Reception& r) {
  Item& item = r.item;
  r.row.chave = item.perApur;
  const bool v2 = EhLeiauteAssincrono(r.versao);
  const bool async = r.versao >= "v1_05_00" && !v2;
  if ((async || v2) && r.batchSize > 1)
    return r.Refuse("MS0030", v2 ? Msg::FechamentoSozinho : Msg::Ms2099Lote, "evtFechaEvPer");
  if (state_.ClosingOf(item.root, item.perApur)) return r.Refuse("MS1078", Msg::Ms1078, "ideEvento/perApur");
  const std::vector<Ocorrencia> closingErrors = ClosingErrors(item);
  if (!async && !closingErrors.empty()) {
    item.errors = closingErrors;
    return Verdict::Refused;
  }
  RecordClosing2099(r, async, closingErrors);
  return Verdict::Recorded;
}

std::vector<Ocorrencia> Service::ClosingErrors(const Item& item) {
  const std::string& root = item.root;
  const std::string& period = item.perApur;
  std::vector<Ocorrencia> errors;
  const std::vector<EventRow> events = state_.ActiveInPeriod(root, period);
  xmlNode* infoFech = Find(item.evt, "infoFech");
  for (const ClosingFlag& flag : kClosingFlags) {
    xmlNode* node = Child(infoFech, flag.tag);
    if (!node) continue;
    const bool any =
        std::any_of(events.begin(), events.end(), [&](const EventRow& e) { return e.tp == flag.kind; });
    const std::string f = Content(node);
    if (f == "S" && !any)
      errors.push_back(
          {flag.codeNone,
           "Não foram enviados eventos R-" + std::string(flag.kind) + " no período de apuração informado.",
           flag.tag});
    if (f == "N" && any)
      errors.push_back(
          {flag.codeSome,
           "Foram enviados eventos R-" + std::string(flag.kind) + " no período de apuração informado.",
           flag.tag});
  }
  // A first period without movement (lasting until this one): nothing may be declared or sent from it on.
  const std::string semMovto = Text(infoFech, "compSemMovto");
  if (!semMovto.empty()) {
    const bool anyFlag =
        std::any_of(std::begin(kClosingFlags), std::end(kClosingFlags),
                    [&](const ClosingFlag& f) { return Content(Child(infoFech, f.tag)) == "S"; });
    const auto since = state_.ActiveBetween(root, semMovto, period.substr(0, 7));
    const bool anyEvent =
        std::any_of(since.begin(), since.end(), [](const EventRow& e) { return kPeriodic.count(e.tp) != 0; });
    if (semMovto > period.substr(0, 7))
      errors.push_back({"MS1217", Msg::Ms1217, "infoFech/compSemMovto"});
    else if (anyFlag || anyEvent)
      errors.push_back({"MS1216", Msg::Ms1216, "infoFech/compSemMovto"});
  }
  return errors;
}

// The closing is kept with its R-5011 under a new protocol (in 2.x, the batch's); one refused while
// processing apart is kept as failed, without a receipt.
void Service::RecordClosing2099(Reception& r, bool async, const std::vector<Ocorrencia>& closingErrors) {
  Item& item = r.item;
  const bool ok = closingErrors.empty();
  const bool v2 = EhLeiauteAssincrono(r.versao);
  item.protocolo = v2 && !item.loteProtocolo.empty() ? item.loteProtocolo : NewProtocol();
  r.row.protocolo = item.protocolo;
  const std::string recibo = ok ? NewReceipt(item.tp) : "";
  Closing c;
  c.protocolo = item.protocolo;
  c.nrInsc = item.root;
  c.perApur = item.perApur;
  c.recibo = recibo;
  c.eventId = item.eventoId;
  c.estado = !ok     ? EstadoFechamento::Falhou
             : async ? EstadoFechamento::Processando
                     : EstadoFechamento::Fechado;
  c.versao = r.versao;
  c.dhProcess = DhProcess(Clock::now());
  c.hash = Sha256Base64(r.row.xml);
  c.readyAt = NowMs() + (async ? cfg_.closingDelayMs : 0);
  c.r5011 = BuildR5011({.versao = r.versao,
                        .perApur = item.perApur,
                        .root = item.root,
                        .cdRetorno = ok ? "0" : "1",
                        .descRetorno = ok ? "SUCESSO" : "ERRO",
                        .ocorrs = closingErrors,
                        .protocolo = c.protocolo,
                        .dhProcess = c.dhProcess,
                        .idEv = c.eventId,
                        .hash = c.hash,
                        .recibo = recibo,
                        .withTotals = ok});
  state_.InsertClosing(c);
  item.recibo = async ? "" : recibo;
  r.row.recibo = recibo;
  state_.InsertEvent(r.row);
  item.cdRetorno = async ? "2" : "0";
  // Before 1.04.00 the closing's totals ride in the batch answer in place of its R-5001.
  if (LeiauteOf(r.versao) != Leiaute::V1_04_00) item.answerXml = c.r5011;
}

// R-9000: excludes an active periodic event of the same contributor, named by its receipt and kind,
// whose period is open.
Service::Verdict Service::ExclusionRules(Reception& r) {
  const Item& item = r.item;
  const std::string tpEvento = Text(item.evt, "infoExclusao/tpEvento");
  const std::string nr = Text(item.evt, "infoExclusao/nrRecEvt");
  r.row.chave = nr;
  auto old = state_.EventByReceipt(nr);
  if (!old) return r.Refuse("MS0039", Msg::Ms0039, "infoExclusao/nrRecEvt");
  if ("R-" + old->tp != tpEvento) return r.Refuse("MS0033", Msg::Ms0033, "infoExclusao/tpEvento");
  if (old->nrInsc != item.root || old->situacao != Situacao::Ativo)
    return r.Refuse("MS0034", Msg::Ms0034, "infoExclusao/nrRecEvt");
  const EventFamily family = FamilyOf(old->tp);
  if (family != EventFamily::Periodic && family != EventFamily::Periodic4000)
    return r.Refuse("MS0035", Msg::Ms0035, "infoExclusao/tpEvento");
  const std::string fechamento =
      family == EventFamily::Periodic4000 ? Fechamento4000(old->perApur) : old->perApur.substr(0, 7);
  if (state_.ClosingOf(item.root, fechamento)) return r.Refuse("MS1092", Msg::Ms1092, "infoExclusao/perApur");
  state_.SetSituacao(old->id, Situacao::Excluido);
  return Verdict::Accepted;
}

}  // namespace sim
