// The receipt consultation of layout 2.x (REST): the address of the events of one kind under one key,
// and the reading of its answer.
//
// The address is the service table's base (".../consulta/reciboevento") followed by
// "/R<kind>/<tpInsc>/<nrInsc>/<the kind's key>"; the contributor goes as its 8-digit CNPJ root and a
// period as "AAAA-MM". The answer's schema is not published: it is read by element name (each
// element holding an "nrRecibo" is one event), and its text is kept whole for the record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pcnConversaoReinf.h"

// What one consultation asks for. Which fields the path takes depends on the kind (the table in
// pcnReinfConsultaRecibo.cpp); an inscription type left empty is "1" (CNPJ).
struct TChaveConsultaRecibo {
  TTipoEvento Tipo = teR1000;
  std::string nrInsc;   // the contributor: 8 digits, or a 14-digit CNPJ (cut to its root)
  std::string perApur;  // "AAAA-MM" (or "MM/AAAA")
  std::string dtApur;   // "AAAA-MM-DD" (R-3010)
  std::string tpInscEstab, nrInscEstab;
  std::string cnpjPrestador;                 // R-2010
  std::string tpInscTomador, nrInscTomador;  // R-2020 (nrInscEstab is the provider's establishment)
  std::string tpInscAdq, nrInscAdq;          // R-2055
  std::string tpInscProd, nrInscProd;        // R-2055
  std::string nrInscBenef;                   // R-4010 CPF, R-4020 CNPJ; empty: "sem beneficiário"
  std::string cnpjFonte;                     // R-4080
};

// "AAAA-MM" for "AAAA-MM" or "MM/AAAA" (a month 01 to 12 of a year from 1900); nullopt otherwise.
std::optional<std::string> PeriodoApuracao(const std::string& texto);

// The path after the base ("/R2010/1/12345678/2021-08/1/12345678000195/98765432000110"). Throws
// EZIVuReinfException for a kind the consultation does not have, or a value missing or malformed
// (only digits go into an inscription, so nothing from outside can change the path's shape).
std::string CaminhoConsultaRecibo(const TChaveConsultaRecibo& chave);

// The key of a sent event as its consultation names it, read from the event's XML by element name
// (ideEvento/perApur, the establishment, the provider, the service taker...); the contributor is the
// caller's. nullopt when the document cannot be read or the kind has no consultation.
std::optional<TChaveConsultaRecibo> ChaveConsultaDoEvento(TTipoEvento tipo, const std::string& xmlEvento);

// Whether the consultation covers the kind.
bool TemConsultaRecibo(TTipoEvento tipo);
// Whether the kind's path has a key beyond the contributor and the period (an establishment, a
// provider...), which only a sent event can give.
bool ConsultaReciboTemChave(TTipoEvento tipo);

struct TReciboConsultado {
  std::string Id;          // the event's Id as the service gives it
  std::string nrRecibo;    // its receipt
  std::string Situacao;    // "ativo", "retificado", "excluido" (or the service's code)
  std::string dhRecepcao;  // reception time
  std::string Canal;       // where it came in (web service, portal, API)
  // Only an active event's receipt is the one the rows keep.
  bool Ativo() const;
};

struct TRetConsultaRecibos {
  int cdResposta = 0;  // 0 none found, 1 found; 8 the query has occurrences
  std::string descResposta;
  std::vector<std::string> Ocorrencias;  // "codigo - descricao (localizacao)"
  std::vector<TReciboConsultado> Recibos;
  std::string XML;  // the answer as it came

  // Reads an answer; false when the text is no XML document.
  bool LerXml(const std::string& texto);
};
