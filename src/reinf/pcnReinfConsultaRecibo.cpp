/*
 * Builds the path of a receipt consultation from a TChaveConsultaRecibo, extracts such a key from
 * an event's XML, and reads the service's answer into TRetConsultaRecibos. The Formas table drives
 * the three path functions. TemConsultaRecibo checks that a kind is listed, and
 * ConsultaReciboTemChave whether it needs more than the period. CaminhoConsultaRecibo walks the
 * kind's field list through Segmento, which checks each value and throws EZIVuReinfException on
 * the first bad one. The answer is read by element name alone, with several names accepted for the
 * same item.
 */
#include "pcnReinfConsultaRecibo.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <memory>

#include "ZIVuDFeException.h"
#include "ZIVuDFeXsLibXml2.h"

namespace {

bool SoAlgarismos(const std::string& s) {
  // An empty string is rejected, so an absent field never passes as a number.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One segment of the path: a field of the key, its check and the message when it fails.
enum class TCampo {
  PerApur,
  DtApur,
  TpInscEstab,
  NrInscEstab,
  CnpjPrestador,
  TpInscTomador,
  NrInscTomador,
  TpInscAdq,
  NrInscAdq,
  TpInscProd,
  NrInscProd,
  NrInscBenef,
  CnpjFonte
};

struct TForma {
  std::string Nome;  // the kind in the path ("R2010")
  std::vector<TCampo> Campos;
};

// The path of each kind after "/{tpInsc}/{nrInsc}"; R-1000, R-1050 and R-1070 have no key, R-2098,
// R-2099 and R-4099 the period alone.
const std::map<TTipoEvento, TForma>& Formas() {
  using enum TCampo;
  // The table is built on the first call; the order of each Campos list is the order of the path
  // segments.
  static const std::map<TTipoEvento, TForma> f = {
      {teR1000, {"R1000", {}}},
      {teR1050, {"R1050", {}}},
      {teR1070, {"R1070", {}}},
      {teR2010, {"R2010", {PerApur, TpInscEstab, NrInscEstab, CnpjPrestador}}},
      {teR2020, {"R2020", {PerApur, NrInscEstab, TpInscTomador, NrInscTomador}}},
      {teR2030, {"R2030", {PerApur, NrInscEstab}}},
      {teR2040, {"R2040", {PerApur, NrInscEstab}}},
      {teR2050, {"R2050", {PerApur, NrInscEstab}}},
      {teR2055, {"R2055", {PerApur, TpInscAdq, NrInscAdq, TpInscProd, NrInscProd}}},
      {teR2060, {"R2060", {PerApur, TpInscEstab, NrInscEstab}}},
      {teR2098, {"R2098", {PerApur}}},
      {teR2099, {"R2099", {PerApur}}},
      {teR3010, {"R3010", {DtApur, NrInscEstab}}},
      {teR4010, {"R4010", {PerApur, TpInscEstab, NrInscEstab, NrInscBenef}}},
      {teR4020, {"R4020", {PerApur, TpInscEstab, NrInscEstab, NrInscBenef}}},
      {teR4040, {"R4040", {PerApur, TpInscEstab, NrInscEstab}}},
      {teR4080, {"R4080", {PerApur, TpInscEstab, NrInscEstab, CnpjFonte}}},
      {teR4099, {"R4099", {PerApur}}},
  };
  return f;
}

std::string TipoInscricao(const std::string& tp, const char* nome) {
  // An empty type counts as "1"; only "1" and "2" pass, so "01" or " 1" throw.
  const std::string t = tp.empty() ? "1" : tp;
  if (t != "1" && t != "2")
    throw EZIVuReinfException(std::string("Tipo de inscrição inválido em ") + nome + ": \"" + tp + "\".");
  return t;
}

std::string Inscricao(const std::string& nr, const char* nome) {
  // The number must be digits only, with 8, 11 or 14 of them; it is returned as given, neither
  // padded nor cut.
  if (!SoAlgarismos(nr) || (nr.size() != 8 && nr.size() != 11 && nr.size() != 14))
    throw EZIVuReinfException(std::string("Informe ") + nome + " (8, 11 ou 14 algarismos): \"" + nr + "\".");
  return nr;
}

std::string Segmento(const TChaveConsultaRecibo& c, TCampo campo) {
  switch (campo) {
    case TCampo::PerApur:
      // Either accepted form becomes AAAA-MM, so "08/2021" turns into the segment "2021-08".
      if (auto p = PeriodoApuracao(c.perApur)) return *p;
      throw EZIVuReinfException("Período de apuração inválido: \"" + c.perApur +
                                "\" (use AAAA-MM ou MM/AAAA).");
    case TCampo::DtApur:
      // The first seven characters must pass PeriodoApuracao's dash form, and the last two must be
      // digits; the date then enters the path as given.
      if (c.dtApur.size() == 10 && PeriodoApuracao(c.dtApur.substr(0, 7)) && c.dtApur[7] == '-' &&
          SoAlgarismos(c.dtApur.substr(8)))
        return c.dtApur;
      throw EZIVuReinfException("Data de apuração inválida: \"" + c.dtApur + "\" (use AAAA-MM-DD).");
    case TCampo::TpInscEstab:
      return TipoInscricao(c.tpInscEstab, "tpInscEstab");
    case TCampo::NrInscEstab:
      return Inscricao(c.nrInscEstab, "nrInscEstab");
    case TCampo::CnpjPrestador:
      return Inscricao(c.cnpjPrestador, "cnpjPrestador");
    case TCampo::TpInscTomador:
      return TipoInscricao(c.tpInscTomador, "tpInscTomador");
    case TCampo::NrInscTomador:
      return Inscricao(c.nrInscTomador, "nrInscTomador");
    case TCampo::TpInscAdq:
      return TipoInscricao(c.tpInscAdq, "tpInscAdq");
    case TCampo::NrInscAdq:
      return Inscricao(c.nrInscAdq, "nrInscAdq");
    case TCampo::TpInscProd:
      return TipoInscricao(c.tpInscProd, "tpInscProd");
    case TCampo::NrInscProd:
      return Inscricao(c.nrInscProd, "nrInscProd");
    case TCampo::NrInscBenef:
      return Inscricao(c.nrInscBenef, c.Tipo == teR4010 ? "cpfBenef" : "cnpjBenef");
    case TCampo::CnpjFonte:
      return Inscricao(c.cnpjFonte, "cnpjFonte");
  }
  // This line is reached only when campo holds a value outside the enumerators.
  return "";
}

// ---- Reading the answer by element name ----

std::string Local(const xmlNode* n) {
  return n && n->name ? reinterpret_cast<const char*>(n->name) : "";
}

// Takes all text below n, frees libxml2's copy, and trims spaces, tabs and line breaks at both
// ends; text made only of whitespace gives an empty string.
std::string Texto(const xmlNode* n) {
  xmlChar* t = xmlNodeGetContent(n);
  std::string r = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  const auto ini = r.find_first_not_of(" \t\r\n");
  if (ini == std::string::npos) return "";
  return r.substr(ini, r.find_last_not_of(" \t\r\n") - ini + 1);
}

// The first child element (or attribute) of n with one of the names.
std::string Valor(const xmlNode* n, std::initializer_list<const char*> nomes) {
  // Names are tried in the order given. For each name a child element beats an attribute of that
  // name, and the first hit ends the search, even when its text is empty.
  for (const char* nome : nomes) {
    for (const xmlNode* c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && Local(c) == nome) return Texto(c);
    if (xmlChar* a = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome))) {
      std::string r = reinterpret_cast<const char*>(a);
      xmlFree(a);
      return r;
    }
  }
  return "";
}

bool TemFilho(const xmlNode* n, const char* nome) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && Local(c) == nome) return true;
  return false;
}

void Percorrer(const xmlNode* n, TRetConsultaRecibos& r) {
  for (const xmlNode* c = n; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string nome = Local(c);
    // Any element with a direct nrRecibo child becomes a receipt, read with the listed alternative
    // names, and its subtree is not walked further.
    if (TemFilho(c, "nrRecibo")) {
      r.Recibos.push_back({Valor(c, {"id", "Id", "idEvento"}), Valor(c, {"nrRecibo"}),
                           Valor(c, {"situacao", "situacaoEvento"}),
                           Valor(c, {"dhRecepcao", "dtHoraRecebimento"}),
                           Valor(c, {"canal", "aplicacaoRecepcao"})});
      continue;
    }
    if (nome == "cdResposta" || nome == "cdRetorno") {
      const std::string t = Texto(c);
      // Only up to five digits are converted, so std::stoi never sees a long or non-numeric code;
      // any other value leaves cdResposta unchanged.
      if (SoAlgarismos(t) && t.size() < 6) r.cdResposta = std::stoi(t);
    } else if (nome == "descResposta" || nome == "descRetorno") {
      r.descResposta = Texto(c);
    } else if (nome == "ocorrencia" || nome == "regOcorrs") {
      // The occurrence reads "codigo - descricao", with " (localizacao)" appended only when a
      // location exists; code 123 with text "Erro" and no location gives "123 - Erro".
      std::string o = Valor(c, {"codigo", "codResp"}) + " - " + Valor(c, {"descricao", "dscResp"});
      const std::string local = Valor(c, {"localizacao", "localErroAviso"});
      r.Ocorrencias.push_back(local.empty() ? o : o + " (" + local + ")");
      continue;
    }
    // Response codes, descriptions and all other elements fall through to here, so the tree below
    // them is walked as well.
    Percorrer(c->children, r);
  }
}

// The text of the first element named `nome` under n (depth first); empty when none.
std::string Primeiro(const xmlNode* n, const char* nome) {
  // The search is depth first in document order: each sibling is checked, then its subtree, before
  // the next sibling.
  for (const xmlNode* c = n; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (Local(c) == nome) return Texto(c);
    const std::string r = Primeiro(c->children, nome);
    if (!r.empty()) return r;
  }
  return "";
}

}  // namespace

std::optional<TChaveConsultaRecibo> ChaveConsultaDoEvento(TTipoEvento tipo, const std::string& xml) {
  // A kind missing from Formas, or XML that libxml2 cannot parse with OpcoesParserSeguro, gives no
  // key.
  if (!TemConsultaRecibo(tipo)) return std::nullopt;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, OpcoesParserSeguro()),
      &xmlFreeDoc);
  if (!doc) return std::nullopt;
  const xmlNode* raiz = xmlDocGetRootElement(doc.get());
  // Each field is the first element of that name anywhere in the event, and is empty when absent.
  // nrInsc is not read here, so the caller sets it before CaminhoConsultaRecibo.
  auto v = [&](const char* nome) { return Primeiro(raiz, nome); };
  TChaveConsultaRecibo c;
  c.Tipo = tipo;
  c.perApur = v("perApur");
  c.dtApur = v("dtApur");
  c.tpInscEstab = v("tpInscEstab");
  c.nrInscEstab = v("nrInscEstab");
  c.cnpjPrestador = v("cnpjPrestador");
  if (tipo == teR2020) {
    // The provider's establishment is the key's; the service taker follows.
    c.tpInscEstab = v("tpInscEstabPrest");
    c.nrInscEstab = v("nrInscEstabPrest");
  }
  c.tpInscTomador = v("tpInscTomador");
  c.nrInscTomador = v("nrInscTomador");
  c.tpInscAdq = v("tpInscAdq");
  c.nrInscAdq = v("nrInscAdq");
  c.tpInscProd = v("tpInscProd");
  c.nrInscProd = v("nrInscProd");
  // R-4010 names its beneficiary by cpfBenef, the other kinds by cnpjBenef; Segmento splits its
  // error message the same way.
  c.nrInscBenef = v(tipo == teR4010 ? "cpfBenef" : "cnpjBenef");
  // The event element is cnpjFont, while the key field is cnpjFonte.
  c.cnpjFonte = v("cnpjFont");
  return c;
}

std::optional<std::string> PeriodoApuracao(const std::string& texto) {
  std::string ano, mes;
  // There are two fixed seven-character forms, "2021-08" and "08/2021"; both yield "2021-08".
  if (texto.size() == 7 && texto[4] == '-') {
    ano = texto.substr(0, 4);
    mes = texto.substr(5, 2);
  } else if (texto.size() == 7 && texto[2] == '/') {
    mes = texto.substr(0, 2);
    ano = texto.substr(3, 4);
  } else {
    return std::nullopt;
  }
  // With fixed widths and digits only, string comparison follows numeric order, so "1899", month
  // "00" and month "13" all fail.
  if (!SoAlgarismos(ano) || !SoAlgarismos(mes) || ano < "1900" || mes < "01" || mes > "12")
    return std::nullopt;
  return ano + "-" + mes;
}

bool TemConsultaRecibo(TTipoEvento tipo) {
  return Formas().count(tipo) != 0;
}

// True when the path needs anything besides the period. R-1000 (no fields) and R-2098 (period
// only) give false; R-3010 gives true, because DtApur is not PerApur.
bool ConsultaReciboTemChave(TTipoEvento tipo) {
  const auto forma = Formas().find(tipo);
  return forma != Formas().end() && std::any_of(forma->second.Campos.begin(), forma->second.Campos.end(),
                                                [](TCampo c) { return c != TCampo::PerApur; });
}

std::string CaminhoConsultaRecibo(const TChaveConsultaRecibo& c) {
  const auto forma = Formas().find(c.Tipo);
  if (forma == Formas().end())
    throw EZIVuReinfException("O evento " + TipoEventoToStr(c.Tipo) + " não tem consulta de recibos.");
  // The contributor number must have 8, 11 or 14 digits, and its first eight form the root. The
  // type segment that follows the kind name is always "1".
  const std::string raiz = Inscricao(c.nrInsc, "a inscrição do contribuinte").substr(0, 8);
  std::string caminho = "/" + forma->second.Nome;
  // R-4010 and R-4020 without the beneficiary's number take a path of their own.
  const bool semBeneficiario = (c.Tipo == teR4010 || c.Tipo == teR4020) && c.nrInscBenef.empty();
  // An R-4010 key without nrInscBenef gives
  // "/R4010/semCpfBeneficiario/1/<root>/<period>/<tpInscEstab>/<nrInscEstab>", because the
  // beneficiary segment is skipped below.
  if (semBeneficiario) caminho += c.Tipo == teR4010 ? "/semCpfBeneficiario" : "/semCnpjBeneficiario";
  caminho += "/1/" + raiz;
  // For R-2010 with contributor "12345678000195", period "08/2021", an empty tpInscEstab,
  // establishment "12345678000195" and provider "98765432000198", the path is
  // "/R2010/1/12345678/2021-08/1/12345678000195/98765432000198".
  for (TCampo campo : forma->second.Campos) {
    if (semBeneficiario && campo == TCampo::NrInscBenef) continue;
    caminho += "/" + Segmento(c, campo);
  }
  return caminho;
}

bool TReciboConsultado::Ativo() const {
  // An empty situation also counts as active, so a receipt whose answer has no situation element
  // is treated as active.
  return Situacao == "ativo" || Situacao == "1" || Situacao.empty();
}

bool TRetConsultaRecibos::LerXml(const std::string& texto) {
  *this = {};
  XML = texto;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, OpcoesParserSeguro()),
      &xmlFreeDoc);
  if (!doc) return false;
  Percorrer(xmlDocGetRootElement(doc.get()), *this);
  return true;
}
