// R-1050 (layout 2.x): table of the entities linked to the declarant (investment funds and clubs,
// SCPs), inclusion, alteration or exclusion of an entity valid from a period. It must precede the
// R-4010/R-4020 that name such an entity.
#pragma once

#include <memory>
#include <string>

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnConversaoReinfV2.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

class TideEntLig {
 public:
  TtpEntLig tpEntLig{};  // not written in an exclusion
  std::string cnpjLig;
  std::string IniValid;  // "yyyy-mm"
  std::string FimValid;
};

class TinfoLig {
 public:
  TideEntLig ideEntLig;  // always present

  // Created on first access (alteration only); novaValidadeInst tells whether it exists.
  TidePeriodo& novaValidade();
  bool novaValidadeInst() const { return FnovaValidade != nullptr; }

 private:
  std::unique_ptr<TidePeriodo> FnovaValidade;
};

class TevtTabLig : public TReinfEvento {
 public:
  explicit TevtTabLig(TReinfDono* AZIVuReinf);

  TTipoOperacao ModoLancamento{};
  TIdeEvento ideEvento;
  TideContri ideContri;
  TinfoLig infoLig;

  bool GerarXML() override;
};

class TR1050CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR1050;
  explicit TR1050CollectionItem(TReinfDono* AZIVuReinf) : evtTabLig(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtTabLig evtTabLig;
  TReinfEvento& Evento() { return evtTabLig; }
};

class TR1050Collection : public TReinfCollection<TR1050CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
