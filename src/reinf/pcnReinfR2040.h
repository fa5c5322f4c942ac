// R-2040: resources passed on to sports associations (event evtAssocDespRep). One event per
// establishment and period, holding each association that received resources, the details of the
// resources and the processes that suspend the withholding.
#pragma once

#include <string>

#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

namespace pcnReinfR2040 {

// One resource passed on (sponsorship, licensing, advertising, ...).
class TinfoRecursoCollectionItem {
 public:
  TtpRepasse tpRepasse = trPatrocinio;
  std::string descRecurso;
  double vlrBruto = 0;
  double vlrRetApur = 0;
};
using TinfoRecursoCollection = TZIVuObjectList<TinfoRecursoCollectionItem>;

// A process that suspends the withholding on the resources of one association.
class TinfoProcCollectionItem {
 public:
  TtpProc tpProc = tpAdministrativo;
  std::string nrProc;
  std::string codSusp;
  double vlrNRet = 0;
};
using TinfoProcCollection = TZIVuObjectList<TinfoProcCollectionItem>;

// One association with its totals.
class TrecursosRepCollectionItem {
 public:
  std::string cnpjAssocDesp;
  double vlrTotalRep = 0;
  double vlrTotalRet = 0;
  double vlrTotalNRet = 0;
  TinfoRecursoCollection infoRecurso;
  TinfoProcCollection infoProc;
};
using TrecursosRepCollection = TZIVuObjectList<TrecursosRepCollectionItem>;

// The contributor's establishment that passed the resources on.
class TideEstab {
 public:
  TtpInsc tpInscEstab = tiCNPJ;
  std::string nrInscEstab;
  TrecursosRepCollection recursosRep;
};

class TevtAssocDespRep : public TReinfEvento {
 public:
  explicit TevtAssocDespRep(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  TideEstab ideEstab;

  bool GerarXML() override;

 private:
  void GerarIdeEstab();
  void GerarInfoRecurso(const TrecursosRepCollectionItem& rep);
  void GerarInfoProc(const TinfoProcCollection& infoProc);
};

}  // namespace pcnReinfR2040

using pcnReinfR2040::TevtAssocDespRep;

// Item of the R2040 list of TReinfEventos: one TevtAssocDespRep created with the item and owned by it.
class TR2040CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR2040;
  explicit TR2040CollectionItem(TReinfDono* AZIVuReinf) : evtAssocDespRep(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtAssocDespRep evtAssocDespRep;
  TReinfEvento& Evento() { return evtAssocDespRep; }
};

class TR2040Collection : public TReinfCollection<TR2040CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
