// R-2098: reopening of the periodic events of a period. Only the headers: ideEvento (period,
// without indRetif) and ideContri.
#pragma once

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

class TevtReabreEvPer : public TReinfEvento {
 public:
  explicit TevtReabreEvPer(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;

  bool GerarXML() override;
};

class TR2098CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2098;
  explicit TR2098CollectionItem(TReinfDono* AZIVuReinf) : evtReabreEvPer(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtReabreEvPer evtReabreEvPer;
  TReinfEvento& Evento() { return evtReabreEvPer; }
};

class TR2098Collection : public TReinfCollection<TR2098CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
