// R-2060: social-security contribution on gross revenue, CPRB (event evtCPRB). One event per
// establishment and period, holding the revenue by economic activity code with its adjustments and
// the processes that suspend the contribution.
#pragma once

#include <string>

#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

namespace pcnReinfR2060 {

// One adjustment of the calculation base.
class TtipoAjusteCollectionItem {
 public:
  TtpAjuste tpAjuste = taReducao;
  TcodAjuste codAjuste = caRegimeCaixa;
  double vlrAjuste = 0;
  std::string descAjuste;
  std::string dtAjuste;  // period "yyyy-mm"
};
using TtipoAjusteCollection = TZIVuObjectList<TtipoAjusteCollectionItem>;

// A process that suspends the contribution of one activity.
class TinfoProcCollectionItem {
 public:
  TtpProc tpProc = tpAdministrativo;
  std::string nrProc;
  std::string codSusp;
  double vlrCPRBSusp = 0;
};
using TinfoProcCollection = TZIVuObjectList<TinfoProcCollectionItem>;

// One economic activity code with its revenue and contribution.
class TtipoCodCollectionItem {
 public:
  std::string codAtivEcon;
  double vlrRecBrutaAtiv = 0;
  double vlrExcRecBruta = 0;
  double vlrAdicRecBruta = 0;
  double vlrBcCPRB = 0;
  double vlrCPRBapur = 0;
  TtipoAjusteCollection tipoAjuste;
  TinfoProcCollection infoProc;
};
using TtipoCodCollection = TZIVuObjectList<TtipoCodCollectionItem>;

// The establishment with its totals.
class TideEstab {
 public:
  TtpInsc tpInscEstab = tiCNPJ;
  std::string nrInscEstab;
  double vlrRecBrutaTotal = 0;
  double vlrCPApurTotal = 0;
  double vlrCPRBSuspTotal = 0;
  TtipoCodCollection tipoCod;
};

class TinfoCPRB {
 public:
  TideEstab ideEstab;
};

class TevtCPRB : public TReinfEvento {
 public:
  explicit TevtCPRB(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TinfoCPRB infoCPRB;

  bool GerarXML() override;

 private:
  void GerarInfoCPRB();
  void GerarTipoAjuste(const TtipoAjusteCollection& tipoAjuste);
  void GerarInfoProc(const TinfoProcCollection& infoProc);
};

}  // namespace pcnReinfR2060

using pcnReinfR2060::TevtCPRB;

// Item of the R2060 list of TReinfEventos: one TevtCPRB created with the item and owned by it.
class TR2060CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2060;
  explicit TR2060CollectionItem(TReinfDono* AZIVuReinf) : evtCPRB(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtCPRB evtCPRB;
  TReinfEvento& Evento() { return evtCPRB; }
};

class TR2060Collection : public TReinfCollection<TR2060CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
