// R-2099: closing of the periodic events of a period, with the person responsible and the flags
// saying which kinds of periodic information the period holds. evtAquis exists from layout
// 1.05.00 on; evtPgtos for periods up to 2018-10 and in every period up to layout 1.03.02, whose
// schema asks for it; compSemMovto only for periods up to 2018-10.
#pragma once

#include <string>

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

class TideRespInf {
 public:
  std::string nmResp;
  std::string cpfResp;
  std::string telefone;
  std::string email;
};

class TinfoFech {
 public:
  TtpSimNao evtServTm{};
  TtpSimNao evtServPr{};
  TtpSimNao evtAssDespRec{};
  TtpSimNao evtAssDespRep{};
  TtpSimNao evtComProd{};
  TtpSimNao evtCPRB{};
  TtpSimNao evtPgtos = tpNao;  // "N" unless the closing says there were payments
  std::string compSemMovto;    // "yyyy-mm" or empty
  TtpSimNao evtAquis{};
};

class TevtFechaEvPer : public TReinfEvento {
 public:
  explicit TevtFechaEvPer(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TideRespInf ideRespInf;
  TinfoFech infoFech;

  bool GerarXML() override;
};

class TR2099CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2099;
  explicit TR2099CollectionItem(TReinfDono* AZIVuReinf) : evtFechaEvPer(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtFechaEvPer evtFechaEvPer;
  TReinfEvento& Evento() { return evtFechaEvPer; }
};

class TR2099Collection : public TReinfCollection<TR2099CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
