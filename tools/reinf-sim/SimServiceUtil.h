// Small rules and forms the service's reception and answers share, for layouts 1.x and 2.x alike.
#pragma once

#include <cctype>
#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SimState.h"
#include "SimUtil.h"

namespace sim {

inline const std::string kSchemaRoot = "http://www.reinf.esocial.gov.br/schemas/";

// The periodic events of the R-2000 series and R-3010, whose totals the closing (R-2099) sums.
inline const std::set<std::string> kPeriodic = {"2010", "2020", "2030", "2040",
                                                "2050", "2055", "2060", "3010"};
// The periodic events of the R-4000 series (layout 2.x), closed apart by an R-4099.
inline const std::set<std::string> kPeriodic4000 = {"4010", "4020", "4040", "4080"};

// Table events: R-1000, R-1070 and (layout 2.x) R-1050.
inline bool IsTable(const std::string& tp) {
  return tp == "1000" || tp == "1070" || tp == "1050";
}

inline long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The contributor's root: the CNPJ's first 8 digits, the whole CPF.
inline std::string RootOf(const std::string& tpInsc, const std::string& nrInsc) {
  return tpInsc == "1" ? nrInsc.substr(0, 8) : nrInsc;
}

// AAAA-MM or AAAA-MM-DD of this century.
inline bool ValidPeriod(const std::string& p) {
  static const std::regex re("20[0-9]{2}-(0[1-9]|1[0-2])(-(0[1-9]|[12][0-9]|3[01]))?");
  return std::regex_match(p, re);
}

// The first n bytes of s, without cutting a UTF-8 sequence in half.
inline std::string Cut(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  // Do not cut a UTF-8 sequence in half.
  std::size_t k = n;
  while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
  return s.substr(0, k);
}

// A new id for an answer document: "ID" + 34 digits, the form of the answer schemas.
inline std::string EvtTotalId() {
  // "ID" + 34 digits, the form of the answer schemas.
  std::string hex = RandomHex(17);
  std::string digits;
  for (char c : hex)
    digits += static_cast<char>('0' + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A'));
  return "ID" + digits.substr(0, 34);
}

// An event's situation as the answers and the admin listing say it.
inline const char* PalavraSituacao(Situacao s) {
  switch (s) {
    case Situacao::Ativo:
      return "ativo";
    case Situacao::Retificado:
      return "retificado";
    case Situacao::Excluido:
      return "excluido";
  }
  return "?";
}

// Whether an event's key ("part|part|...", SimRules.cpp) has the wanted parts; an empty wanted part
// matches any.
inline bool KeyMatches(const std::string& chave, const std::vector<std::string>& want) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto bar = chave.find('|', start);
    parts.push_back(chave.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (std::size_t i = 0; i < want.size(); ++i)
    if (!want[i].empty() && (i >= parts.size() || parts[i] != want[i])) return false;
  return true;
}

}  // namespace sim
