// R-4099 (layout 2.x): closing, or reopening, of the R-4000 movement of a period (payments and
// withholdings). On closing, the period's data is consolidated and sent to DCTFWeb; the answer is
// an R-9015. There is no indRetif: a reopening is an R-4099 with fechRet 1.
#pragma once

#include <string>

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnConversaoReinfV2.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"
#include "pcnReinfR2099.h"

class TevtFech : public TReinfEvento {
 public:
  explicit TevtFech(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;  // perApur, procEmi, verProc (indRetif is not written)
  TideContri ideContri;
  TideRespInf ideRespInf;  // written when name and CPF are informed (required for a CNPJ)
  TfechRet fechRet{};

  bool GerarXML() override;
};

class TR4099CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR4099;
  explicit TR4099CollectionItem(TReinfDono* AZIVuReinf) : evtFech(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtFech evtFech;
  TReinfEvento& Evento() { return evtFech; }
};

class TR4099Collection : public TReinfCollection<TR4099CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
