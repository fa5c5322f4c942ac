// The parts every Reinf event document shares: the event's identity (TReinf) and the header
// records written in ideEvento, ideContri and the validity periods of the table events.
#pragma once

#include <cstdint>
#include <string>

#include "pcnConversaoReinf.h"
#include "pcnInscricao.h"

// Scheme and host of the published EFD-Reinf schemas; every event and batch namespace is this
// text + "/schemas/" + name + "/v" + version text.
inline constexpr const char* kReinfSchemaBase = "http://www.reinf.esocial.gov.br";

// Namespace of a Reinf document: kReinfSchemaBase + "/schemas/" + nome + "/v" + version text.
std::string NameSpaceReinf(const std::string& nome, TVersaoReinf versao);

// Base of every event: the 36-character identifier and the sequence part used to build it.
class TReinf {
 public:
  virtual ~TReinf() = default;

  std::string Id;          // "ID" + 34 digits once generated
  int32_t Sequencial = 0;  // sequence part of the Id; 0 asks for a random one
};

// ideEvento of the table events (R-1000, R-1070) and of R-9000.
class TIdeEvento {
 public:
  virtual ~TIdeEvento() = default;
  TprocEmi ProcEmi{};  // first value (peNenhum) until the caller sets it
  std::string VerProc;
};

// ideEvento of the periodic events: adds the rectification and the period of apuration.
class TIdeEvento2 : public TIdeEvento {
 public:
  TIndRetificacao indRetif{};  // trOriginal
  std::string NrRecibo;        // receipt rectified; written only when indRetif is trRetificacao
  std::string perApur;         // "yyyy-mm"
};

// ideContri: the contributor's inscription. OrgaoPublico is kept for the callers, never written.
class TideContri : public TInscricao {
 public:
  bool OrgaoPublico = false;
};

// A validity period of a table record, "yyyy-mm" each; FimValid may be empty.
class TidePeriodo {
 public:
  std::string IniValid;
  std::string FimValid;
};
