/*
 * Builds the sample events of the periodic kinds R-2010 to R-2060, and the TAmostraReinf entries
 * that expose them. Each Preencher function does the same four steps: it appends a new event to
 * the matching list in TReinfEventos, fills the shared header through PreencherCabecalho, fills
 * its establishment group and nested lists, and returns the event as a TReinfEvento reference.
 * R-2010 and R-2020 share the invoice and process lists through the PreencherNfs template. The
 * variant string is read only by the header helper.
 */
#include "pcnReinfAmostrasR20xx.h"

#include <string>

#include "ZIVuDFeDateTime.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2020.h"
#include "pcnReinfR2040.h"
#include "pcnReinfR2050.h"
#include "pcnReinfR2055.h"
#include "pcnReinfR2060.h"

namespace {

// A rectification names the receipt of the event it replaces.
void PreencherCabecalho(TIdeEvento2& ideEvento, TideContri& ideContri, const std::string& variante) {
  // Only the exact text "retificacao" gives trRetificacao; "original" or any unknown variant falls
  // to trOriginal.
  ideEvento.indRetif = variante == "retificacao" ? trRetificacao : trOriginal;
  // The receipt number and the period are set for both variants, so an original and its
  // rectification differ only in indRetif.
  ideEvento.NrRecibo = "12345-01-2010-2108-12345";
  ideEvento.perApur = "2021-08";
  ideEvento.ProcEmi = peAplicEmpregador;
  ideEvento.VerProc = "TavoReinf 1.0";
  ideContri.TpInsc = tiCNPJ;
  ideContri.NrInsc = kAmostraCNPJ;
}

// The function is generic over the collection types so one filling serves both R-2010's
// service-taker group and R-2020's service-provider group. Each collection needs only a New() that
// returns the appended item, plus the member names used below.
template <class TnfsCollection, class TProcPr, class TProcAd>
void PreencherNfs(TnfsCollection& nfs, TProcPr& procPr, TProcAd& procAd) {
  for (int i = 0; i < 2; ++i) {
    auto& nf = nfs.New();
    // The two invoices differ in series and number, and only the first carries obs, so one
    // optional text is filled and the other left empty.
    nf.serie = i == 0 ? "1" : "A1";
    nf.numDocto = std::to_string(1001 + i);
    nf.dtEmissaoNF = EncodeDateTime(2021, 8, 10 + i);
    nf.vlrBruto = 10000.0 + i;
    nf.obs = i == 0 ? "Servicos de limpeza & conservacao" : "";
    for (int j = 0; j < 2; ++j) {
      auto& tp = nf.infoTpServ.New();
      tp.tpServico = j == 0 ? "100000031" : "100000003";
      tp.vlrBaseRet = 5000;
      tp.vlrRetencao = 550;
      // vlrRetSub is non-zero only for the first service type, so the sample holds both a zero and
      // a non-zero value.
      tp.vlrRetSub = j == 0 ? 10.5 : 0;
      tp.vlrNRetPrinc = 20;
      tp.vlrServicos15 = 1.5;
      tp.vlrServicos20 = 2;
      tp.vlrServicos25 = 2.5;
      tp.vlrAdicional = 30;
      tp.vlrNRetAdic = 3;
    }
  }
  // Each pass adds one principal and one additional process, giving two of each. The index is
  // spliced into the number so the two differ: pass 1 gives "0012345" + "1" + "20214013400".
  for (int i = 0; i < 2; ++i) {
    auto& p = procPr.New();
    p.tpProcRetPrinc = i == 0 ? tpJudicial : tpAdministrativo;
    p.nrProcRetPrinc = "0012345" + std::to_string(i) + "20214013400";
    // The suspension code alternates between the lists: the principal list sets it on the first
    // process, the additional list on the second.
    p.codSuspPrinc = i == 0 ? 12 : 0;
    p.valorPrinc = 100.25;
    auto& a = procAd.New();
    a.tpProcRetAdic = tpJudicial;
    a.nrProcRetAdic = "0098765" + std::to_string(i) + "20214013400";
    a.codSuspAdic = i == 0 ? 0 : 7;
    a.valorAdic = 3;
  }
}

TReinfEvento& PreencherR2010(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2010().New().evtServTom;
  PreencherCabecalho(e.ideEvento, e.ideContri, variante);
  auto& estab = e.infoServTom.ideEstabObra;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = kAmostraCNPJ;
  estab.indObra = ioNaoeObraDeConstrucaoCivil;
  auto& prest = estab.idePrestServ;
  prest.cnpjPrestador = "98765432000198";
  // These totals are sums of the values PreencherNfs writes: gross 10000 + 10001 = 20001, base 4 x
  // 5000 = 20000, retained 4 x 550 = 2200 and additional 4 x 30 = 120.
  prest.vlrTotalBruto = 20001;
  prest.vlrTotalBaseRet = 20000;
  prest.vlrTotalRetPrinc = 2200;
  prest.vlrTotalRetAdic = 120;
  prest.vlrTotalNRetPrinc = 200.5;
  prest.vlrTotalNRetAdic = 6;
  prest.indCPRB = icContribuintePrevidenciaReceitaBruta;
  PreencherNfs(prest.nfs, prest.infoProcRetPr, prest.infoProcRetAd);
  return e;
}

TReinfEvento& PreencherR2020(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2020().New().evtServPrest;
  PreencherCabecalho(e.ideEvento, e.ideContri, variante);
  auto& estab = e.infoServPrest.ideEstabPrest;
  estab.tpInscEstabPrest = tiCNPJ;
  estab.nrInscEstabPrest = kAmostraCNPJ;
  auto& tom = estab.ideTomador;
  tom.tpInscTomador = tiCNPJ;
  tom.nrInscTomador = "98765432000198";
  // R-2020's service taker uses a different indObra value from R-2010's establishment, so the two
  // kinds together cover two construction indicators.
  tom.indObra = ioObradeConstrucaoCivilTotal;
  tom.vlrTotalBruto = 20001;
  tom.vlrTotalBaseRet = 20000;
  tom.vlrTotalRetPrinc = 2200;
  tom.vlrTotalRetAdic = 120;
  tom.vlrTotalNRetPrinc = 200.5;
  tom.vlrTotalNRetAdic = 6;
  PreencherNfs(tom.nfs, tom.infoProcRetPr, tom.infoProcRetAd);
  return e;
}

TReinfEvento& PreencherR2040(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2040().New().evtAssocDespRep;
  PreencherCabecalho(e.ideEvento, e.ideContri, variante);
  e.ideEstab.tpInscEstab = tiCNPJ;
  e.ideEstab.nrInscEstab = kAmostraCNPJ;
  // Two associations, each with two resources and two processes. Each association's totals match
  // its resources: 2 x 7500 = 15000 gross and 2 x 375 = 750 retained.
  for (int i = 0; i < 2; ++i) {
    auto& rep = e.ideEstab.recursosRep.New();
    rep.cnpjAssocDesp = i == 0 ? "11222333000181" : "44555666000172";
    rep.vlrTotalRep = 15000;
    rep.vlrTotalRet = 750;
    rep.vlrTotalNRet = i == 0 ? 50 : 0;
    for (int j = 0; j < 2; ++j) {
      auto& rec = rep.infoRecurso.New();
      rec.tpRepasse = j == 0 ? trPatrocinio : trTransmissao;
      rec.descRecurso = j == 0 ? "Patrocinio camisa" : "Direitos de TV";
      rec.vlrBruto = 7500;
      rec.vlrRetApur = 375;
      auto& proc = rep.infoProc.New();
      proc.tpProc = j == 0 ? tpJudicial : tpAdministrativo;
      proc.nrProc = "1234567" + std::to_string(j);
      // Here the suspension code is a string, set only on the judicial process.
      proc.codSusp = j == 0 ? "007" : "";
      proc.vlrNRet = 25;
    }
  }
  return e;
}

TReinfEvento& PreencherR2050(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2050().New().evtComProd;
  PreencherCabecalho(e.ideEvento, e.ideContri, variante);
  auto& estab = e.infoComProd.ideEstab;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = kAmostraCNPJ;
  // The gross total is the sum over the two commercialization kinds, 2 x 40000 = 80000.
  // vlrCPSuspTotal is 2 kinds x 2 processes x 3 = 12.
  estab.vlrRecBrutaTotal = 80000;
  estab.vlrCPApur = 960;
  estab.vlrRatApur = 80;
  estab.vlrSenarApur = 200;
  estab.vlrCPSuspTotal = 12;
  estab.vlrRatSuspTotal = 1;
  estab.vlrSenarSuspTotal = 2.5;
  const TindCom tipos[2] = {icProdRural, icPAA};
  for (int i = 0; i < 2; ++i) {
    auto& com = estab.tipoCom.New();
    com.indCom = tipos[i];
    com.vlrRecBruta = 40000;
    for (int j = 0; j < 2; ++j) {
      auto& proc = com.infoProc.New();
      proc.tpProc = j == 0 ? tpJudicial : tpAdministrativo;
      // Both indices go into the number so all four processes differ; i = 1, j = 0 appends "1"
      // then "0".
      proc.nrProc = "5556667" + std::to_string(i) + std::to_string(j);
      proc.codSusp = j == 0 ? "1" : "";
      proc.vlrCPSusp = 3;
      proc.vlrRatSusp = j == 0 ? 0.25 : 0;
      proc.vlrSenarSusp = 0.62;
    }
  }
  return e;
}

TReinfEvento& PreencherR2055(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2055().New().evtAqProd;
  PreencherCabecalho(e.ideEvento, e.ideContri, variante);
  auto& estab = e.infoAquisProd.ideEstabAdquir;
  estab.tpInscAdq = tiCNPJ;
  estab.nrInscAdq = kAmostraCNPJ;
  // The producer is a person (tiCPF with an 11-digit number), while the acquirer is the sample
  // CNPJ.
  estab.tpInscProd = tiCPF;
  estab.nrInscProd = "12345678909";
  estab.indOpcCP = "S";
  const TdetAquis tipos[2] = {iaProdRuralPF, iaIsentaPFPAA};
  for (int i = 0; i < 2; ++i) {
    auto& det = estab.detAquis.New();
    det.indAquis = tipos[i];
    det.vlrBruto = 25000;
    det.vlrCPDescPR = 300;
    det.vlrRatDescPR = 25;
    det.vlrSenarDesc = 50;
    for (int j = 0; j < 2; ++j) {
      auto& proc = det.infoProc.New();
      // The acquisition index i and the process index j both go into the number, so the four
      // processes of the two acquisitions differ.
      proc.nrProc = "0001234" + std::to_string(i) + std::to_string(j) + "20215000000";
      proc.codSusp = j == 0 ? "2" : "";
      proc.vlrCPNRet = 10;
      proc.vlrRatNRet = j == 0 ? 1 : 0;
      proc.vlrSenarNRet = 2;
    }
  }
  return e;
}

TReinfEvento& PreencherR2060(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2060().New().evtCPRB;
  PreencherCabecalho(e.ideEvento, e.ideContri, variante);
  auto& estab = e.infoCPRB.ideEstab;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = kAmostraCNPJ;
  // The gross total covers two activity codes, 2 x 150000 = 300000. Per code the base is 150000 -
  // 1000 + 500 = 149500, and vlrCPRBapur 2242.5 is 1.5% of it.
  estab.vlrRecBrutaTotal = 300000;
  estab.vlrCPApurTotal = 4500;
  estab.vlrCPRBSuspTotal = 90;
  for (int i = 0; i < 2; ++i) {
    auto& cod = estab.tipoCod.New();
    cod.codAtivEcon = i == 0 ? "10000001" : "20000002";
    cod.vlrRecBrutaAtiv = 150000;
    cod.vlrExcRecBruta = 1000;
    cod.vlrAdicRecBruta = 500;
    cod.vlrBcCPRB = 149500;
    cod.vlrCPRBapur = 2242.5;
    // Each pass adds one adjustment and one process, so every code gets a reduction and an
    // increase, plus a judicial and an administrative process.
    for (int j = 0; j < 2; ++j) {
      auto& aj = cod.tipoAjuste.New();
      aj.tpAjuste = j == 0 ? taReducao : taAcrescimo;
      aj.codAjuste = j == 0 ? caVendasCanceladas : caOutras;
      aj.vlrAjuste = 250;
      aj.descAjuste = j == 0 ? "Vendas canceladas" : "Outros ajustes";
      aj.dtAjuste = "2021-07";
      auto& proc = cod.infoProc.New();
      proc.tpProc = j == 0 ? tpJudicial : tpAdministrativo;
      proc.nrProc = "7778889" + std::to_string(i) + std::to_string(j);
      proc.codSusp = j == 0 ? "3" : "";
      proc.vlrCPRBSusp = 45;
    }
  }
  return e;
}

}  // namespace

// Every kind in this unit except R-2055 starts at layout v1_02_00, and all of them offer the two
// header variants PreencherCabecalho tells apart.
TAmostraReinf AmostraR2010() {
  return {teR2010, {"original", "retificacao"}, v1_02_00, PreencherR2010};
}
TAmostraReinf AmostraR2020() {
  return {teR2020, {"original", "retificacao"}, v1_02_00, PreencherR2020};
}
TAmostraReinf AmostraR2040() {
  return {teR2040, {"original", "retificacao"}, v1_02_00, PreencherR2040};
}
TAmostraReinf AmostraR2050() {
  return {teR2050, {"original", "retificacao"}, v1_02_00, PreencherR2050};
}
// R-2055 exists from layout 1.05.00 on.
TAmostraReinf AmostraR2055() {
  return {teR2055, {"original", "retificacao"}, v1_05_00, PreencherR2055};
}
TAmostraReinf AmostraR2060() {
  return {teR2060, {"original", "retificacao"}, v1_02_00, PreencherR2060};
}
