// The groups the R-4000 events (layout 2.x: payments and withholdings) carry in the same shape, and
// their writers: the processes that suspend a withholding (infoProcRet), the judicial process of a
// payment (infoProcJud, with the expenses and lawyers of the lawsuit) and the payment abroad
// (infoPgtoExt). Optional values follow the writers' rule: a value 0 or an empty text is left out.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnConversaoReinf.h"
#include "pcnConversaoReinfV2.h"
#include "pcnGerador.h"

namespace pcnReinfPagamentos {

// How the event writes a process number (TReinfEvento::FormaProcesso of the calling event).
using TFormaProcesso = std::function<std::string(const std::string&)>;

// A process suspending the income-tax withholding (R-4020, R-4040, R-4080); R-4020 also writes
// the suspensions of CSLL, Cofins and PIS/Pasep.
struct TinfoProcRetCollectionItem {
  TtpProc tpProcRet{};
  std::string nrProcRet;
  std::string codSusp;
  double vlrBaseSuspIR = 0, vlrNIR = 0, vlrDepIR = 0;
  double vlrBaseSuspCSLL = 0, vlrNCSLL = 0, vlrDepCSLL = 0;
  double vlrBaseSuspCofins = 0, vlrNCofins = 0, vlrDepCofins = 0;
  double vlrBaseSuspPP = 0, vlrNPP = 0, vlrDepPP = 0;
};
using TinfoProcRetCollection = TZIVuObjectList<TinfoProcRetCollectionItem>;

// A lawyer paid in a lawsuit.
struct TideAdvCollectionItem {
  TtpInsc tpInscAdv = tiCPF;  // CNPJ or CPF
  std::string nrInscAdv;
  double vlrAdv = 0;
};
using TideAdvCollection = TZIVuObjectList<TideAdvCollectionItem>;

// Expenses of the lawsuit.
struct TdespProcJud {
  double vlrDespCustas = 0;
  double vlrDespAdvogados = 0;
  TideAdvCollection ideAdv;
};

// The judicial process a payment was made by.
struct TinfoProcJud {
  std::string nrProc;
  TindOrigRec indOrigRec{};
  std::string cnpjOrigRecurso;  // when the resources are of third parties
  std::string desc;
  std::optional<TdespProcJud> despProcJud;
};

struct TendExt {
  std::string dscLograd, nrLograd, complem, bairro, cidade, estado, codPostal, telef;
};

// A payment to a beneficiary resident abroad.
struct TinfoPgtoExt {
  TindNIF indNIF{};
  std::string nifBenef;
  std::string relFontPg;  // R-4020 only: relation of the paying source with the beneficiary (3 digits)
  std::string frmTribut;  // form of taxation (2 digits)
  std::optional<TendExt> endExt;
};

// Writes each infoProcRet; comContribuicoes adds the CSLL, Cofins and PIS/Pasep values (R-4020).
void GerarInfoProcRet(TGerador& Gerador, const TinfoProcRetCollection& lista, bool comContribuicoes,
                      const TFormaProcesso& numero);
void GerarDespProcJud(TGerador& Gerador, const TdespProcJud& desp);
void GerarInfoProcJud(TGerador& Gerador, const TinfoProcJud& proc, const TFormaProcesso& numero);
// comRelFontPg: R-4020 writes relFontPg.
void GerarInfoPgtoExt(TGerador& Gerador, const TinfoPgtoExt& ext, bool comRelFontPg);
// A value with one decimal and a comma ("12,5"), as percSCP and qtdMesesRRA are written.
std::string DecimalUmaCasa(double valor);

}  // namespace pcnReinfPagamentos
