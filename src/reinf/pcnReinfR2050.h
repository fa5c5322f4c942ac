// R-2050: sale of rural production by an agro-industry or rural legal entity (event evtComProd).
// One event per establishment and period, holding the gross revenue by kind of sale, the
// contributions owed and the processes that suspend them.
#pragma once

#include <string>

#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

namespace pcnReinfR2050 {

// A process that suspends contributions on one kind of sale.
class TinfoProcCollectionItem {
 public:
  TtpProc tpProc = tpAdministrativo;
  std::string nrProc;
  std::string codSusp;
  double vlrCPSusp = 0;
  double vlrRatSusp = 0;
  double vlrSenarSusp = 0;
};
using TinfoProcCollection = TZIVuObjectList<TinfoProcCollectionItem>;

// One kind of sale with its gross revenue.
class TtipoComCollectionItem {
 public:
  TindCom indCom = icProdRural;
  double vlrRecBruta = 0;
  TinfoProcCollection infoProc;
};
using TtipoComCollection = TZIVuObjectList<TtipoComCollectionItem>;

// The establishment with its totals.
class TideEstab {
 public:
  TtpInsc tpInscEstab = tiCNPJ;
  std::string nrInscEstab;
  double vlrRecBrutaTotal = 0;
  double vlrCPApur = 0;
  double vlrRatApur = 0;
  double vlrSenarApur = 0;
  double vlrCPSuspTotal = 0;
  double vlrRatSuspTotal = 0;
  double vlrSenarSuspTotal = 0;
  TtipoComCollection tipoCom;
};

class TinfoComProd {
 public:
  TideEstab ideEstab;
};

class TevtComProd : public TReinfEvento {
 public:
  explicit TevtComProd(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TinfoComProd infoComProd;

  bool GerarXML() override;

 private:
  void GerarInfoComProd();
  void GerarInfoProc(const TinfoProcCollection& infoProc);
};

}  // namespace pcnReinfR2050

using pcnReinfR2050::TevtComProd;

// Item of the R2050 list of TReinfEventos: one TevtComProd created with the item and owned by it.
class TR2050CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2050;
  explicit TR2050CollectionItem(TReinfDono* AZIVuReinf) : evtComProd(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtComProd evtComProd;
  TReinfEvento& Evento() { return evtComProd; }
};

class TR2050Collection : public TReinfCollection<TR2050CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
