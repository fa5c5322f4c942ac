// The answers of the SOAP service (layouts 1.x), signed by the service: the batch answer and its
// refusal, the R-5001 of each event, the R-5011 of a closing (with the period's totals) and the
// status group they share with the 2.x documents.
#include <regex>

#include "SimMessages.h"
#include "SimService.h"
#include "SimServiceItem.h"
#include "SimServiceUtil.h"
#include "SimTotalsXml.h"
#include "SimUtil.h"

namespace sim {

namespace {

// perApur of an R-5001: the event's (the month of a table event's validity or of an exclusion), or
// the current month when it has none that is valid; empty in the off-schema answer of table events.
std::string PeriodoR5001(const Service::Item& item, bool quirk) {
  std::string perApur = IsTable(item.tp) || item.tp == "9000" ? item.perApur.substr(0, 7) : item.perApur;
  if (!ValidPeriod(perApur))
    perApur = ValidPeriod(item.perApur.substr(0, 7)) ? item.perApur.substr(0, 7) : "";
  if (perApur.empty() && !quirk) {
    const std::string now = CompactTime(Clock::now());
    perApur = now.substr(0, 4) + "-" + now.substr(4, 2);
  }
  return perApur;
}

// infoTotal of an R-5001. In 1.02.00 always there, with the contributor's flags and the totals of
// the event or, for a closing, of the period; later only for an accepted event, with its totals
// (inside its establishment's ideEstab from 1.04.00).
std::string InfoTotalXml(const Service::Item& item, Leiaute l, const std::string& versao,
                         const ClientInfo& client, bool quirk) {
  // An accepted event, or the identical one again (its first receipt beside the occurrence MS0022).
  const bool ok = (item.cdRetorno == "0" || item.duplicado) && !item.recibo.empty();
  const Totals& t = item.totals;
  if (l == Leiaute::V1_02_00) {
    const std::string ind = item.periodo                       ? item.periodo->IndExistInfo()
                            : !ok || !kPeriodic.count(item.tp) ? "3"
                            : t.AnyValue()                     ? "1"
                                                               : "2";
    std::string x =
        "<infoTotal>" + (ok ? Tag("nrRecArqBase", item.recibo) : std::string()) + Tag("indExistInfo", ind) +
        "<infoContrib>" + Tag("indEscrituracao", item.indEscrituracao) +
        Tag("indDesoneracao", item.indDesoneracao) + Tag("indAcordoIsenMulta", item.indAcordoIsenMulta);
    if (item.periodo)
      x += PeriodTotalsXml(*item.periodo, l, versao);
    else if (ok)
      x += EventTotalsXml(t, l, versao);
    return x + "</infoContrib></infoTotal>";
  }
  if (!ok) return "";
  std::string x = "<infoTotal>" + Tag("nrRecArqBase", item.recibo);
  if (l != Leiaute::V1_04_00) return x + EventTotalsXml(t, l, versao) + "</infoTotal>";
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
  return x + EventTotalsXml(t, l, versao) + "</ideEstab></infoTotal>";
}

}  // namespace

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
  std::string x =
      "<ideStatus>" + Tag("cdRetorno", cdRetorno) + Tag("descRetorno", Cut(descRetorno, old ? 255 : 1000));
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
  const std::string perApur = PeriodoR5001(item, quirk);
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
  x += Tag("dhProcess", dateOnly ? dhProcess.substr(0, 10) : dhProcess) + Tag("tpEv", tpEv) +
       Tag("idEv", idEv) + Tag("hash", hash) + "</infoRecEv>";
  x += InfoTotalXml(item, l, versao, client, quirk);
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
      if (it->situacao != Situacao::Ativo) continue;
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

// Layout 1.02.00 has no R-5011: the closing is answered with an R-5001 carrying the period's totals.
std::string Service::ClosingR5001(const R5011Params& p) {
  Item it;
  it.eventoId = p.idEv;
  it.tp = "2099";
  it.tpInsc = p.root.size() == 11 ? "2" : "1";
  it.nrInsc = it.root = p.root;
  it.perApur = p.perApur;
  it.hash = p.hash;
  it.errors = p.ocorrs;
  it.cdRetorno = p.cdRetorno;
  it.recibo = p.recibo;
  if (p.withTotals) it.periodo = SumPeriod(p.root, p.perApur);
  ContribFlags(it);
  return R5001Xml(it, p.versao, ClientInfo{});
}

std::string Service::BuildR5011(const R5011Params& p) {
  const Leiaute l = LeiauteOf(p.versao);
  if (l == Leiaute::V1_02_00) return ClosingR5001(p);
  std::string x = "<Reinf xmlns=\"" + kSchemaRoot + "evtTotalContrib/" + p.versao +
                  "\"><evtTotalContrib id=\"" + EvtTotalId() + "\">";
  std::string period = p.perApur.substr(0, 7);
  if (!ValidPeriod(period) && l != Leiaute::V1_04_00) {
    // Before 1.04.00 the period is mandatory even in an error answer: the current month.
    std::string now = CompactTime(Clock::now());
    period = now.substr(0, 4) + "-" + now.substr(4, 2);
  }
  if (ValidPeriod(period))
    x += "<ideEvento>" + Tag("perApur", period) + "</ideEvento>";
  else
    x += "<ideEvento />";
  x += "<ideContri>" + Tag("tpInsc", p.root.size() == 11 ? "2" : "1") + Tag("nrInsc", p.root) +
       "</ideContri><ideRecRetorno>" + StatusXml(p.versao, p.cdRetorno, p.descRetorno, p.ocorrs) +
       "</ideRecRetorno><infoRecEv>" + Tag("nrProtEntr", p.protocolo) + Tag("dhProcess", p.dhProcess) +
       Tag("tpEv", "2099") + Tag("idEv", p.idEv) + Tag("hash", p.hash) + "</infoRecEv>";
  if (p.withTotals) {
    PeriodTotals totals = SumPeriod(p.root, p.perApur);
    x += "<infoTotalContrib>";
    if (!p.recibo.empty()) x += Tag("nrRecArqBase", p.recibo);
    x += Tag("indExistInfo", totals.IndExistInfo());
    if (p.versao >= "v1_05_01") x += Tag("identEscritDCTF", std::to_string(state_.Next("dctf", 100000001)));
    x += PeriodTotalsXml(totals, l, p.versao) + "</infoTotalContrib>";
  } else if (l != Leiaute::V1_04_00) {
    // Mandatory before 1.04.00; an answer without totals says there is nothing to total (guess), with
    // the receipt of a closing received before.
    x += "<infoTotalContrib>" + (p.recibo.empty() ? std::string() : Tag("nrRecArqBase", p.recibo)) +
         Tag("indExistInfo", "3") + "</infoTotalContrib>";
  }
  x += "</evtTotalContrib></Reinf>";
  return x;
}

std::string Service::EventAnswer(const Item& item, const std::string& versao, const ClientInfo& client) {
  if (!item.answerXml.empty()) return SignDocument(item.answerXml, R5011Local(versao));
  Leiaute l = LeiauteOf(versao);
  if (item.tp == "2099" && (l == Leiaute::V1_03_00 || l == Leiaute::V1_03_02))
    // A refused closing is answered with its R-5011 too.
    return SignDocument(
        BuildR5011({.versao = versao,
                    .perApur = item.perApur,
                    .root = item.root.empty() ? "00000000" : item.root,
                    .cdRetorno = "1",
                    .descRetorno = "ERRO",
                    .ocorrs = item.errors,
                    .protocolo = item.protocolo.size() == 49 ? item.protocolo : std::string(49, '0'),
                    .dhProcess = DhProcess(Clock::now()),
                    .idEv = Cut(item.eventoId, 36),
                    .hash = item.hash,
                    .recibo = item.duplicado ? item.recibo : std::string()}),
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

}  // namespace sim
