// The invoices and processes that R-2010 (services taken) and R-2020 (services provided) carry in
// the same shape, and their writers. Both event units name these records in their own namespaces
// (pcnReinfR2010::TnfsCollectionItem, pcnReinfR2020::TnfsCollectionItem), so the element rules and
// the fields live in one place.
#pragma once

#include <functional>
#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnConversaoReinf.h"
#include "pcnGerador.h"

namespace pcnReinfServicos {

// One service type of an invoice.
class TinfoTpServCollectionItem {
 public:
  std::string tpServico;
  double vlrBaseRet = 0;
  double vlrRetencao = 0;
  double vlrRetSub = 0;
  double vlrNRetPrinc = 0;
  double vlrServicos15 = 0;
  double vlrServicos20 = 0;
  double vlrServicos25 = 0;
  double vlrAdicional = 0;
  double vlrNRetAdic = 0;
};
using TinfoTpServCollection = TZIVuObjectList<TinfoTpServCollectionItem>;

// One invoice.
class TnfsCollectionItem {
 public:
  std::string serie;
  std::string numDocto;
  TDateTime dtEmissaoNF = 0;
  double vlrBruto = 0;
  std::string obs;
  TinfoTpServCollection infoTpServ;
};
using TnfsCollection = TZIVuObjectList<TnfsCollectionItem>;

// A process that suspends part of the main withholding.
class TinfoProcRetPrCollectionItem {
 public:
  TtpProc tpProcRetPrinc = tpAdministrativo;
  std::string nrProcRetPrinc;
  int codSuspPrinc = 0;
  double valorPrinc = 0;
};
using TinfoProcRetPrCollection = TZIVuObjectList<TinfoProcRetPrCollectionItem>;

// A process that suspends part of the additional withholding.
class TinfoProcRetAdCollectionItem {
 public:
  TtpProc tpProcRetAdic = tpAdministrativo;
  std::string nrProcRetAdic;
  int codSuspAdic = 0;
  double valorAdic = 0;
};
using TinfoProcRetAdCollection = TZIVuObjectList<TinfoProcRetAdCollectionItem>;

// One nfs group per invoice, each with one infoTpServ group per service type.
void GerarNfs(TGerador& Gerador, const TnfsCollection& nfs);
// How the event writes a process number (TReinfEvento::NumeroProcesso of the calling event).
using TFormaProcesso = std::function<std::string(const std::string&)>;
// The processes on the main withholding; codSuspPrinc 0 is left out.
void GerarInfoProcRetPr(TGerador& Gerador, const TinfoProcRetPrCollection& lista,
                        const TFormaProcesso& numero);
// The processes on the additional withholding; codSuspAdic 0 is left out.
void GerarInfoProcRetAd(TGerador& Gerador, const TinfoProcRetAdCollection& lista,
                        const TFormaProcesso& numero);

}  // namespace pcnReinfServicos
