// R-4020 (layout 2.x): payments or credits to a legal-entity beneficiary, per establishment and
// beneficiary, with the income tax, CSLL, Cofins and PIS/Pasep withheld on them.
#pragma once

#include <optional>
#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnConversaoReinfV2.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"
#include "pcnReinfPagamentos.h"

namespace pcnReinfR4020 {

// The bases and values withheld.
struct Tretencoes {
  double vlrBaseIR = 0, vlrIR = 0;
  double vlrBaseAgreg = 0, vlrAgreg = 0;  // the "agregado" collection (IR, CSLL, Cofins, PIS together)
  double vlrBaseCSLL = 0, vlrCSLL = 0;
  double vlrBaseCofins = 0, vlrCofins = 0;
  double vlrBasePP = 0, vlrPP = 0;
};

struct TinfoPgtoCollectionItem {
  TDateTime dtFG = 0;
  double vlrBruto = 0;
  std::optional<TindFciScp> indFciScp;
  std::string nrInscFciScp;
  double percSCP = 0;  // percentage of the SCP, one decimal
  std::optional<TtpSimNao> indJud;
  std::string paisResidExt;  // country code (3 digits) of a beneficiary abroad
  TDateTime dtEscrCont = 0;
  std::string observ;
  std::optional<Tretencoes> retencoes;
  pcnReinfPagamentos::TinfoProcRetCollection infoProcRet;
  std::optional<pcnReinfPagamentos::TinfoProcJud> infoProcJud;
  std::optional<pcnReinfPagamentos::TinfoPgtoExt> infoPgtoExt;
};
using TinfoPgtoCollection = TZIVuObjectList<TinfoPgtoCollectionItem>;

struct TidePgtoCollectionItem {
  std::string natRend;  // nature of income (Tabela 01, 5 digits)
  std::string observ;
  TinfoPgtoCollection infoPgto;
};
using TidePgtoCollection = TZIVuObjectList<TidePgtoCollectionItem>;

struct TideBenef {
  std::string cnpjBenef;  // required unless every payment goes abroad
  std::string nmBenef;
  std::optional<TisenImun> isenImun;
  std::string ideEvtAdic;
  TidePgtoCollection idePgto;
};

struct TideEstab {
  TtpInscEstabPagto tpInscEstab = epCNPJ;
  std::string nrInscEstab;
  TideBenef ideBenef;
};

class TevtRetPJ : public TReinfEvento {
 public:
  explicit TevtRetPJ(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  std::string natJur;  // infoComplContri: the contributor's legal nature (4 digits), when informed
  TideEstab ideEstab;

  bool GerarXML() override;

 private:
  void GerarInfoPgto(const TinfoPgtoCollectionItem& pg);
};

}  // namespace pcnReinfR4020

using pcnReinfR4020::TevtRetPJ;

class TR4020CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR4020;
  explicit TR4020CollectionItem(TReinfDono* AZIVuReinf) : evtRetPJ(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtRetPJ evtRetPJ;
  TReinfEvento& Evento() { return evtRetPJ; }
};

class TR4020Collection : public TReinfCollection<TR4020CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
