// Layout 2.x: the REST receipt consultation, GET /consulta/reciboevento/{RNNNN}/{tpInsc}/{nrInsc}/...
// The path names the event kind, the contributor (the 8-digit CNPJ root) and the kind's key; the
// answer is a document of this simulator's own (the service's schema is not published), listed in
// the README: per event its Id, receipt, situation, reception time and channel.
#include <map>
#include <mutex>
#include <regex>

#include "SimMessages.h"
#include "SimService.h"
#include "SimServiceUtil.h"
#include "SimUtil.h"

namespace sim {

namespace {

// The reception time the state keeps (AAAAMMDDHHMMSS, Brasília time) as the answer's dateTime,
// 2021-09-01T12:00:00-03:00; anything else as kept.
std::string DataHoraRecepcao(const std::string& compacto) {
  if (compacto.size() != 14) return compacto;
  return compacto.substr(0, 4) + "-" + compacto.substr(4, 2) + "-" + compacto.substr(6, 2) + "T" +
         compacto.substr(8, 2) + ":" + compacto.substr(10, 2) + ":" + compacto.substr(12, 2) + "-03:00";
}

const std::string kNsRecibos = "urn:reinf-sim:retornoRecibosEvento:v1";

// The path segments after the kind, by name, per kind ("-" marks a segment whose value is not part of
// the key the events are matched on). The segments of the key come in the order SimRules.cpp builds
// the event's key.
struct FormaCaminho {
  std::vector<std::string> segmentos;  // after tpInsc and nrInsc
  std::vector<std::string> chave;      // the names matched against the event's key, in its order
};

const std::map<std::string, FormaCaminho>& Formas() {
  static const std::map<std::string, FormaCaminho> f = {
      {"1000", {{}, {}}},
      {"1050", {{}, {}}},
      {"1070", {{}, {}}},
      {"2010",
       {{"perApur", "tpInscEstab", "nrInscEstab", "cnpjPrestador"},
        {"perApur", "nrInscEstab", "cnpjPrestador"}}},
      {"2020",
       {{"perApur", "nrInscEstabPrest", "tpInscTomador", "nrInscTomador"},
        {"perApur", "nrInscEstabPrest", "nrInscTomador"}}},
      {"2030", {{"perApur", "nrInscEstab"}, {"perApur", "nrInscEstab"}}},
      {"2040", {{"perApur", "nrInscEstab"}, {"perApur", "nrInscEstab"}}},
      {"2050", {{"perApur", "nrInscEstab"}, {"perApur", "nrInscEstab"}}},
      {"2055",
       {{"perApur", "tpInscAdq", "nrInscAdq", "tpInscProd", "nrInscProd"},
        {"perApur", "nrInscAdq", "nrInscProd"}}},
      {"2060", {{"perApur", "tpInscEstab", "nrInscEstab"}, {"perApur", "nrInscEstab"}}},
      {"2098", {{"perApur"}, {"perApur"}}},
      {"2099", {{"perApur"}, {"perApur"}}},
      {"3010", {{"dtApur", "nrInscEstabelecimento"}, {"dtApur", "nrInscEstabelecimento"}}},
      {"4010",
       {{"perApur", "tpInscEstab", "nrInscEstab", "cpfBenef"}, {"perApur", "nrInscEstab", "cpfBenef"}}},
      {"4020",
       {{"perApur", "tpInscEstab", "nrInscEstab", "cnpjBenef"}, {"perApur", "nrInscEstab", "cnpjBenef"}}},
      {"4040", {{"perApur", "tpInscEstab", "nrInscEstab"}, {"perApur", "nrInscEstab"}}},
      {"4080",
       {{"perApur", "tpInscEstab", "nrInscEstab", "cnpjFonte"}, {"perApur", "nrInscEstab", "cnpjFonte"}}},
      {"4099", {{"perApur"}, {"4099", "perApur"}}},
  };
  return f;
}

std::vector<std::string> Segmentos(const std::string& caminho) {
  std::vector<std::string> r;
  for (std::size_t ini = 0; ini <= caminho.size();) {
    const auto barra = caminho.find('/', ini);
    const std::string s = caminho.substr(ini, barra == std::string::npos ? std::string::npos : barra - ini);
    if (!s.empty()) r.push_back(s);
    if (barra == std::string::npos) break;
    ini = barra + 1;
  }
  return r;
}

// An R-4010/R-4020 key ends with the beneficiary's number, or with its name when it has none.
bool BeneficiarioComNumero(const std::string& chave) {
  const std::string ultimo = chave.substr(chave.rfind('|') + 1);
  return !ultimo.empty() && ultimo.find_first_not_of("0123456789") == std::string::npos;
}

std::string Documento(int cdResposta, const std::string& desc, const std::string& corpo) {
  return "<retornoRecibosEvento xmlns=\"" + kNsRecibos + "\">" +
         Tag("cdResposta", std::to_string(cdResposta)) + Tag("descResposta", desc) + corpo +
         "</retornoRecibosEvento>";
}

RestAnswer Recusa(const std::string& local, const std::string& texto) {
  return {422, Documento(8, Msg::ConsultaComOcorrencias,
                         "<ocorrencias><ocorrencia>" + Tag("codigo", "MS0030") + Tag("descricao", texto) +
                             Tag("localizacao", local) + "</ocorrencia></ocorrencias>")};
}

}  // namespace

RestAnswer Service::ConsultarRecibosAssincrono(const std::string& caminho, const ClientInfo& client) {
  std::vector<std::string> s = Segmentos(caminho);
  if (s.empty() || s[0].size() != 5 || s[0][0] != 'R') return RecursoNaoEncontrado(caminho);
  const std::string n = s[0].substr(1);
  s.erase(s.begin());
  // R-4010 and R-4020 without the beneficiary's number have a path of their own, one segment shorter.
  bool semBeneficiario = false;
  if (!s.empty() &&
      ((n == "4010" && s[0] == "semCpfBeneficiario") || (n == "4020" && s[0] == "semCnpjBeneficiario"))) {
    semBeneficiario = true;
    s.erase(s.begin());
  }
  const auto forma = Formas().find(n);
  if (forma == Formas().end()) return RecursoNaoEncontrado(caminho);
  std::vector<std::string> nomes = {"tpInsc", "nrInsc"};
  nomes.insert(nomes.end(), forma->second.segmentos.begin(), forma->second.segmentos.end());
  if (semBeneficiario) nomes.pop_back();
  if (s.size() != nomes.size()) return RecursoNaoEncontrado(caminho);
  std::map<std::string, std::string> v;
  for (std::size_t i = 0; i < nomes.size(); ++i) v[nomes[i]] = s[i];

  static const std::regex raiz("[0-9]{8}"), numero("[0-9]{8,14}");
  if (v["tpInsc"] != "1" || !std::regex_match(v["nrInsc"], raiz))
    return Recusa("nrInsc",
                  "A inscrição do contribuinte deve ser tpInsc 1 com a raiz do CNPJ (8 algarismos).");
  if (v.count("perApur") && !std::regex_match(v["perApur"], std::regex("20[0-9]{2}-(0[1-9]|1[0-2])")))
    return Recusa("perApur", "O período de apuração deve ter a forma AAAA-MM.");
  if (v.count("dtApur") && !ValidPeriod(v["dtApur"]))
    return Recusa("dtApur", "A data de apuração deve ter a forma AAAA-MM-DD.");
  for (const char* campo : {"nrInscEstab", "cnpjPrestador", "nrInscEstabPrest", "nrInscTomador", "nrInscAdq",
                            "nrInscProd", "nrInscEstabelecimento", "cpfBenef", "cnpjBenef", "cnpjFonte"})
    if (v.count(campo) && !std::regex_match(v[campo], numero))
      return Recusa(campo, std::string("O campo ") + campo + " deve ter de 8 a 14 algarismos.");
  if (client.cnpj.substr(0, 8) != v["nrInsc"]) return Recusa("nrInsc", Msg::Ms0015);

  std::vector<std::string> quer;
  for (const auto& nome : forma->second.chave) quer.push_back(nome == "4099" ? "4099" : v[nome]);
  std::vector<EventRow> achados;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& e : state_.Events(v["nrInsc"], n))
      if (KeyMatches(e.chave, quer) && (!semBeneficiario || !BeneficiarioComNumero(e.chave)))
        achados.push_back(e);
  }
  if (achados.empty()) return {200, Documento(0, "Nenhum evento encontrado.", "")};
  std::string eventos = "<eventos>";
  for (const auto& e : achados)
    eventos += "<evento>" + Tag("id", e.id) + Tag("nrRecibo", e.recibo) +
               Tag("situacao", PalavraSituacao(e.situacao)) +
               Tag("dhRecepcao", DataHoraRecepcao(e.recebido)) + Tag("canal", "API") + "</evento>";
  return {200, Documento(1, "Um ou mais eventos encontrados.", eventos + "</eventos>")};
}

}  // namespace sim
