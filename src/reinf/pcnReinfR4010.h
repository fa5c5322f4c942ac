// R-4010 (layout 2.x): payments or credits to an individual beneficiary, even without income-tax
// withholding, per establishment and beneficiary: dependants, payments by nature of income with
// their deductions, exempt income, suspending processes, cumulative income (RRA), lawsuit and
// payment abroad, and the health-plan amounts.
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

namespace pcnReinfR4010 {

struct TideDepCollectionItem {
  std::string cpfDep;
  TrelDep relDep{};
  std::string descrDep;  // for relDep "agregado/outros"
};
using TideDepCollection = TZIVuObjectList<TideDepCollectionItem>;

// An amount of a deduction per dependant (benefPen of detDed; of dedSusp with vlrDepenSusp).
struct TbenefPenCollectionItem {
  std::string cpfDep;
  double vlrDepen = 0;
};
using TbenefPenCollection = TZIVuObjectList<TbenefPenCollectionItem>;

struct TdetDedCollectionItem {
  TindTpDeducao indTpDeducao{};
  double vlrDeducao = 0;
  std::optional<TtpSimNao> infoEntid;  // private pension: the entity is the paying source
  std::string nrInscPrevComp;
  double vlrPatrocFunp = 0;
  TbenefPenCollection benefPen;
};
using TdetDedCollection = TZIVuObjectList<TdetDedCollectionItem>;

struct TrendIsentoCollectionItem {
  TtpIsencao tpIsencao{};
  double vlrIsento = 0;
  std::string descRendimento;
  TDateTime dtLaudo = 0;  // medical report of a serious illness
};
using TrendIsentoCollection = TZIVuObjectList<TrendIsentoCollectionItem>;

struct TdedSuspCollectionItem {
  TindTpDeducao indTpDeducao{};
  double vlrDedSusp = 0;
  TbenefPenCollection benefPen;  // written as vlrDepenSusp
};
using TdedSuspCollection = TZIVuObjectList<TdedSuspCollectionItem>;

// A process suspending the withholding of an individual's income.
struct TinfoProcRetCollectionItem {
  TtpProc tpProcRet{};
  std::string nrProcRet;
  std::string codSusp;
  double vlrNRetido = 0, vlrDepJud = 0, vlrCmpAnoCal = 0, vlrCmpAnoAnt = 0, vlrRendSusp = 0;
  TdedSuspCollection dedSusp;
};
using TinfoProcRetCollection = TZIVuObjectList<TinfoProcRetCollectionItem>;

// Income received cumulatively (rendimentos recebidos acumuladamente).
struct TinfoRRA {
  TtpProc tpProcRRA{};
  std::string nrProcRRA;
  TindOrigRec indOrigRec{};
  std::string descRRA;
  double qtdMesesRRA = 0;  // months, one decimal
  std::string cnpjOrigRecurso;
  std::optional<pcnReinfPagamentos::TdespProcJud> despProcJud;
};

struct TinfoPgtoCollectionItem {
  TDateTime dtFG = 0;
  std::string compFP;       // "yyyy" or "yyyy-mm", for payroll of another period
  bool indDecTerc = false;  // thirteenth salary
  double vlrRendBruto = 0;
  double vlrRendTrib = 0;
  double vlrIR = 0;
  bool indRRA = false;
  std::optional<TindFciScp> indFciScp;
  std::string nrInscFciScp;
  double percSCP = 0;
  std::optional<TtpSimNao> indJud;
  std::string paisResidExt;
  TDateTime dtEscrCont = 0;
  std::string observ;
  TdetDedCollection detDed;
  TrendIsentoCollection rendIsento;
  TinfoProcRetCollection infoProcRet;
  std::optional<TinfoRRA> infoRRA;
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

// A reimbursement of health expenses (infoReemb of the holder, infoReembDep of a dependant).
struct TinfoReembCollectionItem {
  TtpInsc tpInsc = tiCPF;  // of the provider: CNPJ or CPF
  std::string nrInsc;
  double vlrReemb = 0;
  double vlrReembAnt = 0;
};
using TinfoReembCollection = TZIVuObjectList<TinfoReembCollectionItem>;

struct TinfoDependPlCollectionItem {
  std::string cpfDep;
  double vlrSaude = 0;
  TinfoReembCollection infoReembDep;
};
using TinfoDependPlCollection = TZIVuObjectList<TinfoDependPlCollectionItem>;

// A health plan paid by the beneficiary through the paying source.
struct TideOpSaudeCollectionItem {
  std::string nrInsc;  // CNPJ of the health-plan operator
  std::string regANS;
  double vlrSaude = 0;
  TinfoReembCollection infoReemb;
  TinfoDependPlCollection infoDependPl;
};
using TideOpSaudeCollection = TZIVuObjectList<TideOpSaudeCollectionItem>;

struct TideBenef {
  std::string cpfBenef;
  std::string nmBenef;  // required without CPF
  std::string ideEvtAdic;
  TideDepCollection ideDep;
  TidePgtoCollection idePgto;
  TideOpSaudeCollection ideOpSaude;
};

struct TideEstab {
  TtpInscEstabPagto tpInscEstab = epCNPJ;
  std::string nrInscEstab;
  TideBenef ideBenef;
};

class TevtRetPF : public TReinfEvento {
 public:
  explicit TevtRetPF(TReinfDono* AZIVuReinf);

  TIdeEvento2 ideEvento;
  TideContri ideContri;
  std::string natJur;  // infoComplContri: the contributor's legal nature (4 digits), when informed
  TideEstab ideEstab;

  bool GerarXML() override;

 private:
  void GerarIdeBenef();
  void GerarInfoPgto(const TinfoPgtoCollectionItem& pg);
  void GerarDetDed(const TdetDedCollection& lista);
  void GerarRendIsento(const TrendIsentoCollection& lista);
  void GerarInfoProcRet(const TinfoProcRetCollection& lista);
  void GerarInfoRRA(const TinfoRRA& rra);
  void GerarIdeOpSaude(const TideOpSaudeCollection& lista);
  void GerarInfoReemb(const std::string& grupo, const TinfoReembCollection& lista);
};

}  // namespace pcnReinfR4010

using pcnReinfR4010::TevtRetPF;

class TR4010CollectionItem {
 public:
  static constexpr TTipoEvento Tipo = teR4010;
  explicit TR4010CollectionItem(TReinfDono* AZIVuReinf) : evtRetPF(AZIVuReinf) {}
  TTipoEvento TipoEvento = Tipo;
  TevtRetPF evtRetPF;
  TReinfEvento& Evento() { return evtRetPF; }
};

class TR4010Collection : public TReinfCollection<TR4010CollectionItem> {
 public:
  using TReinfCollection::TReinfCollection;
};
