// R-9000: exclusion of an event already accepted, named by its receipt. Its document is handed to
// the XML setter, which signs and validates it at once.
#pragma once

#include <string>

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

class TinfoExclusao {
 public:
  std::string tpEvento;  // the event name, such as "R-2010"
  std::string nrRecEvt;  // the receipt of the event to exclude
  std::string perApur;   // the period of that event
};

class TevtExclusao : public TReinfEvento {
 public:
  explicit TevtExclusao(TReinfDono* AZIVuReinf);

  TIdeEvento ideEvento;
  TideContri ideContri;
  TinfoExclusao infoExclusao;

  // Writes, signs and validates (through the XML setter). Errors keep their own message,
  // without the "ID: " prefix of the other events.
  bool GerarXML() override;
};

class TR9000CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR9000;
  explicit TR9000CollectionItem(TReinfDono* AZIVuReinf) : evtExclusao(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtExclusao evtExclusao;
  TReinfEvento& Evento() { return evtExclusao; }
};

class TR9000Collection : public TReinfCollection<TR9000CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
