// R-2010: social-security withholding on services taken (event evtServTom). One event per
// establishment or construction site and provider per period, holding the provider's invoices with
// their service-type breakdown and the processes that suspend part of the withholding.
#pragma once

#include <string>

#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"
#include "pcnReinfServicos.h"

namespace pcnReinfR2010 {

// The invoice and process records, shared with R-2020 (pcnReinfServicos.h).
using pcnReinfServicos::TinfoProcRetAdCollection;
using pcnReinfServicos::TinfoProcRetAdCollectionItem;
using pcnReinfServicos::TinfoProcRetPrCollection;
using pcnReinfServicos::TinfoProcRetPrCollectionItem;
using pcnReinfServicos::TinfoTpServCollection;
using pcnReinfServicos::TinfoTpServCollectionItem;
using pcnReinfServicos::TnfsCollection;
using pcnReinfServicos::TnfsCollectionItem;

// The provider with its totals, invoices and processes.
class TidePrestServ {
 public:
  std::string cnpjPrestador;
  double vlrTotalBruto = 0;
  double vlrTotalBaseRet = 0;
  double vlrTotalRetPrinc = 0;
  double vlrTotalRetAdic = 0;
  double vlrTotalNRetPrinc = 0;
  double vlrTotalNRetAdic = 0;
  TpindCPRB indCPRB = icNaoContribuintePrevidenciariaReceitaBruta;
  TnfsCollection nfs;
  TinfoProcRetPrCollection infoProcRetPr;
  TinfoProcRetAdCollection infoProcRetAd;
};

// The contributor's establishment or construction site that took the services.
class TideEstabObra {
 public:
  TtpInsc tpInscEstab = tiCNPJ;
  std::string nrInscEstab;
  TpindObra indObra = ioNaoeObraDeConstrucaoCivil;
  TidePrestServ idePrestServ;
};

class TinfoServTom {
 public:
  TideEstabObra ideEstabObra;
};

class TevtServTom : public TReinfEvento {
 public:
  explicit TevtServTom(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TinfoServTom infoServTom;

  bool GerarXML() override;

 private:
  void GerarInfoServTom();
};

}  // namespace pcnReinfR2010

using pcnReinfR2010::TevtServTom;

// Item of the R2010 list of TReinfEventos: one TevtServTom created with the item and owned by it.
class TR2010CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2010;
  explicit TR2010CollectionItem(TReinfDono* AZIVuReinf) : evtServTom(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtServTom evtServTom;
  TReinfEvento& Evento() { return evtServTom; }
};

class TR2010Collection : public TReinfCollection<TR2010CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
