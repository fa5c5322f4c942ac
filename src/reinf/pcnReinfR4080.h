// R-4080 (layout 2.x): income on which the receiving company itself withholds and pays the income
// tax ("retenção no recebimento"), per establishment (CNPJ only), paying source and nature of
// income.
#pragma once

#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"
#include "pcnReinfPagamentos.h"

namespace pcnReinfR4080 {

struct TinfoRecCollectionItem {
  TDateTime dtFG = 0;
  double vlrBruto = 0;
  double vlrBaseIR = 0;
  double vlrIR = 0;
  std::string observ;
  pcnReinfPagamentos::TinfoProcRetCollection infoProcRet;
};
using TinfoRecCollection = TZIVuObjectList<TinfoRecCollectionItem>;

struct TideRendCollectionItem {
  std::string natRend;  // nature of income (Tabela 01, 5 digits)
  std::string observ;
  TinfoRecCollection infoRec;
};
using TideRendCollection = TZIVuObjectList<TideRendCollectionItem>;

struct TideFont {
  std::string cnpjFont;  // the paying source
  TideRendCollection ideRend;
};

struct TideEstab {
  std::string nrInscEstab;  // CNPJ (tpInscEstab is always 1)
  TideFont ideFont;
};

class TevtRetRec : public TReinfEvento {
 public:
  explicit TevtRetRec(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TideEstab ideEstab;

  bool GerarXML() override;
};

}  // namespace pcnReinfR4080

using pcnReinfR4080::TevtRetRec;

class TR4080CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR4080;
  explicit TR4080CollectionItem(TReinfDono* AZIVuReinf) : evtRetRec(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtRetRec evtRetRec;
  TReinfEvento& Evento() { return evtRetRec; }
};

class TR4080Collection : public TReinfCollection<TR4080CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
