// R-2020: social-security withholding on services provided (event evtServPrest). One event per
// establishment and taker per period, holding the invoices issued to the taker with their
// service-type breakdown and the processes that suspend part of the withholding.
#pragma once

#include <string>

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"
#include "pcnReinfServicos.h"

namespace pcnReinfR2020 {

// The invoice and process records, shared with R-2010 (pcnReinfServicos.h).
using pcnReinfServicos::TinfoProcRetAdCollection;
using pcnReinfServicos::TinfoProcRetAdCollectionItem;
using pcnReinfServicos::TinfoProcRetPrCollection;
using pcnReinfServicos::TinfoProcRetPrCollectionItem;
using pcnReinfServicos::TinfoTpServCollection;
using pcnReinfServicos::TinfoTpServCollectionItem;
using pcnReinfServicos::TnfsCollection;
using pcnReinfServicos::TnfsCollectionItem;

// The taker with its totals, invoices and processes.
class TideTomador {
 public:
  TtpInsc tpInscTomador = tiCNPJ;
  std::string nrInscTomador;
  TpindObra indObra = ioNaoeObraDeConstrucaoCivil;
  double vlrTotalBruto = 0;
  double vlrTotalBaseRet = 0;
  double vlrTotalRetPrinc = 0;
  double vlrTotalRetAdic = 0;
  double vlrTotalNRetPrinc = 0;
  double vlrTotalNRetAdic = 0;
  TnfsCollection nfs;
  TinfoProcRetPrCollection infoProcRetPr;
  TinfoProcRetAdCollection infoProcRetAd;
};

// The contributor's establishment that provided the services.
class TideEstabPrest {
 public:
  TtpInsc tpInscEstabPrest = tiCNPJ;
  std::string nrInscEstabPrest;
  TideTomador ideTomador;
};

class TinfoServPrest {
 public:
  TideEstabPrest ideEstabPrest;
};

class TevtServPrest : public TReinfEvento {
 public:
  explicit TevtServPrest(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TinfoServPrest infoServPrest;

  bool GerarXML() override;

 private:
  void GerarInfoServPrest();
};

}  // namespace pcnReinfR2020

using pcnReinfR2020::TevtServPrest;

// Item of the R2020 list of TReinfEventos: one TevtServPrest created with the item and owned by it.
class TR2020CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2020;
  explicit TR2020CollectionItem(TReinfDono* AZIVuReinf) : evtServPrest(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtServPrest evtServPrest;
  TReinfEvento& Evento() { return evtServPrest; }
};

class TR2020Collection : public TReinfCollection<TR2020CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
