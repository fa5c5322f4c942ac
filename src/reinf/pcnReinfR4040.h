// R-4040 (layout 2.x): payments or credits to unidentified beneficiaries, per establishment (CNPJ
// only) and nature of income, with the income tax withheld on them.
#pragma once

#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"
#include "pcnReinfPagamentos.h"

namespace pcnReinfR4040 {

struct TinfoPgtoCollectionItem {
  TDateTime dtFG = 0;  // date of the taxable event
  double vlrLiq = 0;   // net amount (required for natures 19001 and 19009)
  double vlrBaseIR = 0;
  double vlrIR = 0;
  TDateTime dtEscrCont = 0;  // bookkeeping date (required for nature 12052)
  std::string descr;
  pcnReinfPagamentos::TinfoProcRetCollection infoProcRet;
};
using TinfoPgtoCollection = TZIVuObjectList<TinfoPgtoCollectionItem>;

struct TideNatCollectionItem {
  std::string natRend;  // nature of income (Tabela 01, 5 digits)
  TinfoPgtoCollection infoPgto;
};
using TideNatCollection = TZIVuObjectList<TideNatCollectionItem>;

struct TideEstab {
  std::string nrInscEstab;  // CNPJ (tpInscEstab is always 1)
  std::string ideEvtAdic;
  TideNatCollection ideNat;
};

class TevtBenefNId : public TReinfEvento {
 public:
  explicit TevtBenefNId(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TideEstab ideEstab;

  bool GerarXML() override;
};

}  // namespace pcnReinfR4040

using pcnReinfR4040::TevtBenefNId;

class TR4040CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR4040;
  explicit TR4040CollectionItem(TReinfDono* AZIVuReinf) : evtBenefNId(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtBenefNId evtBenefNId;
  TReinfEvento& Evento() { return evtBenefNId; }
};

class TR4040Collection : public TReinfCollection<TR4040CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
