// R-1070: administrative and judicial processes (table event; inclusion, alteration or exclusion
// of the process valid from a period).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

class TinfoSuspCollectionItem {
 public:
  std::string codSusp;  // left-padded to 14 digits when it is a number above 0; longer is written whole
  TtpSimNao indDeposito{};
  TDateTime dtDecisao = 0;
  TindSusp indSusp{};
};

class TinfoSuspCollection : public TZIVuObjectList<TinfoSuspCollectionItem> {};

class TdadosProcJud {
 public:
  std::string UfVara;
  int32_t codMunic = 0;
  std::string idVara;  // 2 characters before layout 1.04.00, 4 from it on; longer is written whole
};

class TideProcesso {
 public:
  TtpProc tpProc{};
  std::string nrProc;
  std::string IniValid;  // "yyyy-mm"
  std::string FimValid;
  TindAutoria indAutoria{};
  TinfoSuspCollection infoSusp;
  TdadosProcJud DadosProcJud;
};

class TinfoProcesso {
 public:
  TideProcesso ideProcesso;  // always present

  // Created on first access; novaValidadeInst tells whether it exists.
  TidePeriodo& novaValidade();
  bool novaValidadeInst() const { return FnovaValidade != nullptr; }

 private:
  std::unique_ptr<TidePeriodo> FnovaValidade;
};

class TevtTabProcesso : public TReinfEvento {
 public:
  explicit TevtTabProcesso(TReinfDono* AZIVuReinf);

  TTipoOperacao ModoLancamento{};
  TIdeEvento ideEvento;
  TideContri ideContri;
  TinfoProcesso infoProcesso;

  bool GerarXML() override;

 private:
  void GerarIdeProcesso();
};

class TR1070CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR1070;
  explicit TR1070CollectionItem(TReinfDono* AZIVuReinf) : evtTabProcesso(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtTabProcesso evtTabProcesso;
  TReinfEvento& Evento() { return evtTabProcesso; }
};

class TR1070Collection : public TReinfCollection<TR1070CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
