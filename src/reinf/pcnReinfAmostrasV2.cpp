/*
 * Builds the sample events of the layout 2.x kinds: the R-1050 table event, the R-40xx withholding
 * events and the R-4099 closing. Each Preencher function appends one event to its list in
 * TReinfEventos, fills the header and then the nested lists, and returns the event as a
 * TReinfEvento reference. The R-40xx kinds share Cabecalho for the header and ProcessosRetencao
 * for their process lists. R-4010 and R-4020 also share ProcessoJudicial and PagamentoExterior,
 * which return filled groups by value. R-1050 and R-4099 fill their headers themselves, because
 * their variants select the operation and the closing flag rather than indRetif.
 */
#include "pcnReinfAmostrasV2.h"

#include <string>
#include <utility>

#include "ZIVuDFeDateTime.h"
#include "pcnReinfR1050.h"
#include "pcnReinfR4010.h"
#include "pcnReinfR4020.h"
#include "pcnReinfR4040.h"
#include "pcnReinfR4080.h"
#include "pcnReinfR4099.h"

namespace {

using namespace pcnReinfPagamentos;

// This is the R-20xx header with the period 2023-08; only "retificacao" yields trRetificacao.
// R-4020, R-4040 and R-4080 overwrite NrRecibo after calling this, so the call must come before
// their own assignment.
void Cabecalho(TIdeEvento2& ideEvento, TideContri& ideContri, const std::string& variante) {
  ideEvento.indRetif = variante == "retificacao" ? trRetificacao : trOriginal;
  ideEvento.NrRecibo = "12345-01-4010-2308-12345";
  ideEvento.perApur = "2023-08";
  ideEvento.ProcEmi = peAplicEmpregador;
  ideEvento.VerProc = "TavoReinf 1.0";
  ideContri.TpInsc = tiCNPJ;
  ideContri.NrInsc = kAmostraCNPJ;
}

// Appends two processes, one judicial and one administrative. The suspension code and vlrDepIR are
// set on the first only, so across the pair each of these fields appears both set and empty.
void ProcessosRetencao(TinfoProcRetCollection& lista) {
  for (int i = 0; i < 2; ++i) {
    auto& p = lista.New();
    p.tpProcRet = i == 0 ? tpJudicial : tpAdministrativo;
    p.nrProcRet = i == 0 ? "5001234-56.2023.4.03.6100" : "10880123456202311";
    p.codSusp = i == 0 ? "1" : "";
    p.vlrBaseSuspIR = 1000;
    p.vlrNIR = 15;
    p.vlrDepIR = i == 0 ? 15 : 0;
    p.vlrBaseSuspCSLL = 1000;
    p.vlrNCSLL = 10;
    p.vlrBaseSuspCofins = 1000;
    p.vlrNCofins = 30;
    p.vlrBaseSuspPP = 1000;
    p.vlrNPP = 6.5;
  }
}

// Builds a new group on every call; R-4010 calls it twice per payment, once for the whole group
// and once only for its despProcJud. The lawyers' total is the sum of the two ideAdv entries, 2 x
// 600 = 1200.
TinfoProcJud ProcessoJudicial() {
  TinfoProcJud proc;
  proc.nrProc = "0012345-67.2023.8.26.0100";
  proc.indOrigRec = orRecursosTerceiros;
  proc.cnpjOrigRecurso = "11222333000181";
  proc.desc = "Acao de cobranca";
  TdespProcJud desp;
  desp.vlrDespCustas = 350;
  desp.vlrDespAdvogados = 1200;
  for (int i = 0; i < 2; ++i) {
    auto& adv = desp.ideAdv.New();
    adv.tpInscAdv = i == 0 ? tiCPF : tiCNPJ;
    adv.nrInscAdv = i == 0 ? "12345678909" : "44555666000172";
    adv.vlrAdv = 600;
  }
  proc.despProcJud = std::move(desp);
  return proc;
}

// Builds the foreign-payment group for a beneficiary with a tax id (inComNIF, so nifBenef is
// filled). Only the second income nature of R-4010 and R-4020 attaches it, together with
// paisResidExt.
TinfoPgtoExt PagamentoExterior() {
  TinfoPgtoExt ext;
  ext.indNIF = inComNIF;
  ext.nifBenef = "AB123456789";
  ext.relFontPg = "500";
  ext.frmTribut = "10";
  TendExt end;
  end.dscLograd = "Avenida da Liberdade";
  end.nrLograd = "100";
  end.complem = "Sala 2";
  end.bairro = "Centro";
  end.cidade = "Lisboa";
  end.estado = "Lisboa";
  end.codPostal = "1250-096";
  end.telef = "351213000000";
  ext.endExt = end;
  return ext;
}

TReinfEvento& PreencherR1050(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R1050().New().evtTabLig;
  // "alteracao" and "exclusao" map to their operations; any other text, "inclusao" included, gives
  // an inclusion. This header has no indRetif, receipt or period.
  e.ModoLancamento = variante == "alteracao" ? toAlteracao : variante == "exclusao" ? toExclusao : toInclusao;
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "TavoReinf 1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = kAmostraCNPJ;
  auto& ent = e.infoLig.ideEntLig;
  ent.tpEntLig = elSCP;
  ent.cnpjLig = "11222333000181";
  ent.IniValid = "2023-01";
  ent.FimValid = "2023-12";
  // The new validity is filled only for an alteration; inclusion and exclusion leave that group
  // alone.
  if (e.ModoLancamento == toAlteracao) {
    e.infoLig.novaValidade().IniValid = "2024-01";
    e.infoLig.novaValidade().FimValid = "2024-12";
  }
  return e;
}

TReinfEvento& PreencherR4010(TReinfEventos& eventos, const std::string& variante) {
  using namespace pcnReinfR4010;
  auto& e = eventos.R4010().New().evtRetPF;
  Cabecalho(e.ideEvento, e.ideContri, variante);
  e.natJur = "2062";
  e.ideEstab.tpInscEstab = epCNPJ;
  e.ideEstab.nrInscEstab = kAmostraCNPJ;
  auto& b = e.ideEstab.ideBenef;
  b.cpfBenef = "12345678909";  // with the CPF, no name (rule MS1270: the name only without it)
  b.ideEvtAdic = "FOLHA01";
  // The same two CPFs are reused below for pension beneficiaries, suspended-deduction
  // beneficiaries and health-plan dependants, so every reference names a dependant declared in
  // ideDep.
  const char* cpfs[2] = {"98765432100", "11144477735"};
  for (int i = 0; i < 2; ++i) {
    auto& d = b.ideDep.New();
    d.cpfDep = cpfs[i];
    d.relDep = i == 0 ? rdFilho : rdAgregado;
    d.descrDep = i == 0 ? "" : "Sobrinho";
  }
  const char* naturezas[2] = {"10001", "13002"};
  // Two natures x two payments give four infoPgto items; only the payments of the second nature
  // also carry foreign-payment data.
  for (int n = 0; n < 2; ++n) {
    auto& pgto = b.idePgto.New();
    pgto.natRend = naturezas[n];
    pgto.observ = n == 0 ? "Salario" : "";
    for (int i = 0; i < 2; ++i) {
      auto& pg = pgto.infoPgto.New();
      pg.dtFG = EncodeDateTime(2023, 8, 5 + i);
      pg.compFP = i == 0 ? "" : "2023-07";
      pg.indDecTerc = false;
      pg.vlrRendBruto = 8500.5;
      pg.vlrRendTrib = 7000;
      pg.vlrIR = 950.25;
      // The second payment of each nature is the RRA one: only it gets the FCI/SCP fields here and
      // the infoRRA group further down.
      pg.indRRA = i == 1;
      if (i == 1) {
        pg.indFciScp = fsSCP;
        pg.nrInscFciScp = "11222333000181";
        pg.percSCP = 12.5;
      }
      pg.indJud = i == 0 ? tpNao : tpSim;
      pg.dtEscrCont = EncodeDateTime(2023, 8, 31);
      pg.observ = "Pagamento mensal";
      // Each pass k adds one deduction, one exempt income and one retention process, so all three
      // lists end with two items. The first deduction fills the private-pension entity fields, the
      // second its two pension beneficiaries.
      for (int k = 0; k < 2; ++k) {
        auto& d = pg.detDed.New();
        d.indTpDeducao = k == 0 ? tdPrevidenciaPrivada : tdPensaoAlimenticia;
        d.vlrDeducao = 300;
        if (k == 0) {
          d.infoEntid = tpNao;
          d.nrInscPrevComp = "44555666000172";
          d.vlrPatrocFunp = 0;
        } else {
          for (int j = 0; j < 2; ++j) {
            auto& p = d.benefPen.New();
            p.cpfDep = cpfs[j];
            p.vlrDepen = 150;
          }
        }
        auto& r = pg.rendIsento.New();
        r.tpIsencao = k == 0 ? ti1 : ti5;
        r.vlrIsento = 500;
        r.descRendimento = k == 0 ? "" : "Molestia grave";
        r.dtLaudo = k == 0 ? 0 : EncodeDateTime(2022, 3, 10);
        auto& pr = pg.infoProcRet.New();
        pr.tpProcRet = k == 0 ? tpJudicial : tpAdministrativo;
        pr.nrProcRet = k == 0 ? "5001234-56.2023.4.03.6100" : "10880123456202311";
        pr.codSusp = k == 0 ? "1" : "";
        pr.vlrNRetido = 100;
        pr.vlrDepJud = 0;
        pr.vlrCmpAnoCal = 10;
        pr.vlrCmpAnoAnt = 0;
        pr.vlrRendSusp = 1000;
        // Each suspended deduction carries one beneficiary, taken from cpfs with the same index j.
        for (int j = 0; j < 2; ++j) {
          auto& ds = pr.dedSusp.New();
          ds.indTpDeducao = j == 0 ? tdPrevidenciaOficial : tdDependentes;
          ds.vlrDedSusp = 50;
          auto& bp = ds.benefPen.New();
          bp.cpfDep = cpfs[j];
          bp.vlrDepen = 25;
        }
      }
      if (pg.indRRA) {
        TinfoRRA rra;
        rra.tpProcRRA = tpJudicial;
        rra.nrProcRRA = "0012345-67.2023.8.26.0100";
        rra.indOrigRec = orRecursosProprios;
        rra.descRRA = "Diferencas salariais";
        rra.qtdMesesRRA = 12.5;
        // Only the expense group of a new ProcessoJudicial is copied here; the RRA keeps its own
        // process number and origin.
        rra.despProcJud = ProcessoJudicial().despProcJud;
        pg.infoRRA = std::move(rra);
      }
      // Every payment, RRA or not, also gets the full judicial-process group.
      pg.infoProcJud = ProcessoJudicial();
      if (n == 1) {
        pg.paisResidExt = "607";
        pg.infoPgtoExt = PagamentoExterior();
      }
    }
  }
  // Two health operators, each with two reimbursements and two covered dependants; only the first
  // operator has regANS.
  for (int i = 0; i < 2; ++i) {
    auto& op = b.ideOpSaude.New();
    op.nrInsc = i == 0 ? "11222333000181" : "44555666000172";
    op.regANS = i == 0 ? "123456" : "";
    op.vlrSaude = 450.9;
    for (int j = 0; j < 2; ++j) {
      auto& r = op.infoReemb.New();
      r.tpInsc = j == 0 ? tiCPF : tiCNPJ;
      r.nrInsc = j == 0 ? "12345678909" : "11222333000181";
      r.vlrReemb = 80;
      r.vlrReembAnt = j == 0 ? 0 : 20;
      auto& dep = op.infoDependPl.New();
      dep.cpfDep = cpfs[j];
      dep.vlrSaude = 120;
      auto& rd = dep.infoReembDep.New();
      rd.tpInsc = tiCPF;
      rd.nrInsc = "12345678909";
      rd.vlrReemb = 40;
    }
  }
  return e;
}

TReinfEvento& PreencherR4020(TReinfEventos& eventos, const std::string& variante) {
  using namespace pcnReinfR4020;
  auto& e = eventos.R4020().New().evtRetPJ;
  Cabecalho(e.ideEvento, e.ideContri, variante);
  // This overrides the receipt that Cabecalho set, so it has to follow that call.
  e.ideEvento.NrRecibo = "12345-01-4020-2308-12345";
  e.natJur = "2062";
  e.ideEstab.tpInscEstab = epCNPJ;
  e.ideEstab.nrInscEstab = kAmostraCNPJ;
  auto& b = e.ideEstab.ideBenef;
  b.cnpjBenef = "98765432000198";  // with the CNPJ, no name (rule MS1270)
  b.isenImun = iiIsenta;
  b.ideEvtAdic = "NF1001";
  const char* naturezas[2] = {"17001", "15001"};
  for (int n = 0; n < 2; ++n) {
    auto& pgto = b.idePgto.New();
    pgto.natRend = naturezas[n];
    pgto.observ = n == 0 ? "Servicos de consultoria" : "";
    for (int i = 0; i < 2; ++i) {
      auto& pg = pgto.infoPgto.New();
      pg.dtFG = EncodeDateTime(2023, 8, 10 + i);
      pg.vlrBruto = 25000;
      // The first payment uses an FCI without percSCP, the second an SCP with percSCP 100, so both
      // fund kinds appear.
      if (i == 0) {
        pg.indFciScp = fsFCI;
        pg.nrInscFciScp = "11222333000181";
      } else {
        pg.indFciScp = fsSCP;
        pg.nrInscFciScp = "44555666000172";
        pg.percSCP = 100;
      }
      pg.indJud = tpSim;
      pg.dtEscrCont = EncodeDateTime(2023, 8, 31);
      pg.observ = "Pagamento de nota fiscal";
      // Every payment gets the same retentions. IR 375 is 1.5% of the 25000 base, and vlrAgreg
      // 1162.5 equals CSLL + Cofins + PP, that is 250 + 750 + 162.5.
      Tretencoes r;
      r.vlrBaseIR = 25000;
      r.vlrIR = 375;
      r.vlrBaseAgreg = 25000;
      r.vlrAgreg = 1162.5;
      r.vlrBaseCSLL = 25000;
      r.vlrCSLL = 250;
      r.vlrBaseCofins = 25000;
      r.vlrCofins = 750;
      r.vlrBasePP = 25000;
      r.vlrPP = 162.5;
      pg.retencoes = r;
      ProcessosRetencao(pg.infoProcRet);
      pg.infoProcJud = ProcessoJudicial();
      if (n == 1) {
        pg.paisResidExt = "607";
        pg.infoPgtoExt = PagamentoExterior();
      }
    }
  }
  return e;
}

TReinfEvento& PreencherR4040(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R4040().New().evtBenefNId;
  Cabecalho(e.ideEvento, e.ideContri, variante);
  e.ideEvento.NrRecibo = "12345-01-4040-2308-12345";
  // Only the establishment number is set here; this function assigns no inscription type.
  e.ideEstab.nrInscEstab = kAmostraCNPJ;
  e.ideEstab.ideEvtAdic = "CX0823";
  const char* naturezas[2] = {"19001", "12052"};
  for (int n = 0; n < 2; ++n) {
    auto& nat = e.ideEstab.ideNat.New();
    nat.natRend = naturezas[n];
    for (int i = 0; i < 2; ++i) {
      auto& pg = nat.infoPgto.New();
      pg.dtFG = EncodeDateTime(2023, 8, 15 + i);
      // vlrLiq is set only for the first nature, where 650 = 1000 base - 350 IR. The second nature
      // leaves it at 0 and sets dtEscrCont instead.
      pg.vlrLiq = n == 0 ? 650 : 0;
      pg.vlrBaseIR = 1000;
      pg.vlrIR = 350;
      pg.dtEscrCont = n == 1 ? EncodeDateTime(2023, 8, 31) : 0;
      pg.descr = "Pagamento sem identificacao do beneficiario";
      ProcessosRetencao(pg.infoProcRet);
    }
  }
  return e;
}

TReinfEvento& PreencherR4080(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R4080().New().evtRetRec;
  Cabecalho(e.ideEvento, e.ideContri, variante);
  e.ideEvento.NrRecibo = "12345-01-4080-2308-12345";
  e.ideEstab.nrInscEstab = kAmostraCNPJ;
  auto& font = e.ideEstab.ideFont;
  font.cnpjFont = "00394460000141";
  const char* naturezas[2] = {"20001", "20002"};
  for (int n = 0; n < 2; ++n) {
    auto& rend = font.ideRend.New();
    rend.natRend = naturezas[n];
    rend.observ = n == 0 ? "Recebimentos de orgao publico" : "";
    // Two natures x two receipts; each receipt gets the two processes from ProcessosRetencao.
    for (int i = 0; i < 2; ++i) {
      auto& rec = rend.infoRec.New();
      rec.dtFG = EncodeDateTime(2023, 8, 20 + i);
      rec.vlrBruto = 40000;
      rec.vlrBaseIR = 40000;
      rec.vlrIR = 600;
      rec.observ = i == 0 ? "Nota fiscal 2001" : "";
      ProcessosRetencao(rec.infoProcRet);
    }
  }
  return e;
}

// The closing event has no rectification or receipt number. "reabertura" reopens the period; any
// other variant closes it.
TReinfEvento& PreencherR4099(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R4099().New().evtFech;
  e.ideEvento.perApur = "2023-08";
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "TavoReinf 1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = kAmostraCNPJ;
  e.ideRespInf.nmResp = "Maria Contadora";
  e.ideRespInf.cpfResp = "12345678909";
  e.ideRespInf.telefone = "1133334444";
  e.ideRespInf.email = "maria@empresa.com.br";
  e.fechRet = variante == "reabertura" ? frReabertura : frFechamento;
  return e;
}

}  // namespace

// All kinds in this unit start at layout v2_01_02. R-1050 and R-4099 list the variant texts their
// own Preencher functions test for, not the header variants.
TAmostraReinf AmostraR1050() {
  return {teR1050, {"inclusao", "alteracao", "exclusao"}, v2_01_02, PreencherR1050};
}
TAmostraReinf AmostraR4010() {
  return {teR4010, {"original", "retificacao"}, v2_01_02, PreencherR4010};
}
TAmostraReinf AmostraR4020() {
  return {teR4020, {"original", "retificacao"}, v2_01_02, PreencherR4020};
}
TAmostraReinf AmostraR4040() {
  return {teR4040, {"original", "retificacao"}, v2_01_02, PreencherR4040};
}
TAmostraReinf AmostraR4080() {
  return {teR4080, {"original", "retificacao"}, v2_01_02, PreencherR4080};
}
TAmostraReinf AmostraR4099() {
  return {teR4099, {"fechamento", "reabertura"}, v2_01_02, PreencherR4099};
}
