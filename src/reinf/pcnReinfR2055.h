// R-2055: purchase of rural production (event evtAqProd). One event per acquiring establishment,
// producer and period, holding the acquisitions by kind and the judicial processes that stop the
// withholding.
#pragma once

#include <string>

#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

namespace pcnReinfR2055 {

// A judicial process that stops the withholding on one kind of acquisition.
class TinfoProcCollectionItem {
 public:
  std::string nrProc;
  std::string codSusp;
  double vlrCPNRet = 0;
  double vlrRatNRet = 0;
  double vlrSenarNRet = 0;
};
using TinfoProcCollection = TZIVuObjectList<TinfoProcCollectionItem>;

// One kind of acquisition with the contributions withheld.
class TtipoComCollectionItem {
 public:
  TdetAquis indAquis = iaProdRuralPF;
  double vlrBruto = 0;
  double vlrCPDescPR = 0;
  double vlrRatDescPR = 0;
  double vlrSenarDesc = 0;
  TinfoProcCollection infoProc;
};
using TtipoComCollection = TZIVuObjectList<TtipoComCollectionItem>;

// The acquiring establishment and the producer.
class TideEstab {
 public:
  TtpInsc tpInscAdq = tiCNPJ;
  std::string nrInscAdq;
  TtpInsc tpInscProd = tiCPF;
  std::string nrInscProd;
  std::string indOpcCP;  // "S" or empty (element left out)
  TtipoComCollection detAquis;
};

class TinfoAquisProd {
 public:
  TideEstab ideEstabAdquir;
};

class TevtAqProd : public TReinfEvento {
 public:
  explicit TevtAqProd(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TinfoAquisProd infoAquisProd;

  bool GerarXML() override;

 private:
  void GerarInfoAquisProd();
  void GerarDetAquis(const TtipoComCollection& detAquis);
};

}  // namespace pcnReinfR2055

using pcnReinfR2055::TevtAqProd;

// Item of the R2055 list of TReinfEventos: one TevtAqProd created with the item and owned by it.
class TR2055CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2055;
  explicit TR2055CollectionItem(TReinfDono* AZIVuReinf) : evtAqProd(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtAqProd evtAqProd;
  TReinfEvento& Evento() { return evtAqProd; }
};

class TR2055Collection : public TReinfCollection<TR2055CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
