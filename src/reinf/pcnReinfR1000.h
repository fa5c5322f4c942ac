// R-1000: information of the contributor (table event; inclusion, alteration or exclusion of the
// record valid from a period).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"
#include "pcnGeradorReinf.h"

class TContato {
 public:
  std::string NmCtt;
  std::string CpfCtt;
  std::string FoneFixo;
  std::string FoneCel;
  std::string Email;
};

class TSoftwareHouseCollectionItem {
 public:
  std::string CnpjSoftHouse;
  std::string NmRazao;
  std::string NmCont;
  std::string Telefone;
  std::string email;
};

class TSoftwareHouseCollection : public TZIVuObjectList<TSoftwareHouseCollectionItem> {};

class TInfoEFR {
 public:
  TtpSimNao ideEFR{};
  std::string cnpjEFR;
};

class TInfoCadastro {
 public:
  TpClassTrib ClassTrib{};
  TindEscrituracao indEscrituracao{};
  TindDesoneracao indDesoneracao{};
  TindAcordoIsenMulta indAcordoIsenMulta{};
  TindSitPJ indSitPJ{};
  // Layout 2.x only, each written when informed: link to the Union, date of the change into a
  // for-profit company, date of death (a person taxpayer).
  std::optional<TindUniao> indUniao;
  TDateTime dtTransfFinsLucr = 0;
  TDateTime dtObito = 0;
  TContato Contato;
  TSoftwareHouseCollection SoftwareHouse;
  TInfoEFR infoEFR;
};

class TinfoContribuinte {
 public:
  TidePeriodo idePeriodo;  // always present

  // Created on first access; the Inst getters tell whether they exist.
  TInfoCadastro& infoCadastro();
  bool infoCadastroInst() const { return FinfoCadastro != nullptr; }
  TidePeriodo& novaValidade();
  bool novaValidadeInst() const { return FnovaValidade != nullptr; }

 private:
  std::unique_ptr<TInfoCadastro> FinfoCadastro;
  std::unique_ptr<TidePeriodo> FnovaValidade;
};

class TevtInfoContri : public TReinfEvento {
 public:
  explicit TevtInfoContri(TReinfDono* AZIVuReinf);

  TTipoOperacao ModoLancamento{};
  TIdeEvento ideEvento;
  TideContri ideContri;
  TinfoContribuinte infoContribuinte;

  bool GerarXML() override;

 private:
  void GerarInfoCadastro(TInfoCadastro& info);
};

class TR1000CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR1000;
  explicit TR1000CollectionItem(TReinfDono* AZIVuReinf) : evtInfoContri(AZIVuReinf) {}

  TTipoEvento TipoEvento = Tipo;
  TevtInfoContri evtInfoContri;
  TReinfEvento& Evento() { return evtInfoContri; }
};

class TR1000Collection : public TReinfCollection<TR1000CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
