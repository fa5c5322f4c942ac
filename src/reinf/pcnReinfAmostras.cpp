/*
 * Builds the catalogue of sample REINF events. Each TAmostraReinf pairs an event type with the
 * variant names it offers, a layout version and a fill function. The fill function appends a new
 * event to a TReinfEventos collection and fills it with fixed sample data chosen by the variant.
 * AmostrasReinf builds the list once, and AmostraReinf looks an entry up by the text name of its
 * type.
 */
#include "pcnReinfAmostras.h"

#include "ZIVuDFeDateTime.h"
#include "pcnReinfAmostrasR20xx.h"
#include "pcnReinfAmostrasV2.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR1070.h"
#include "pcnReinfR2098.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR9000.h"

// The function-local static is built on the first call only, and the reference stays valid for the
// rest of the program; list order is the search order of AmostraReinf.
const std::vector<TAmostraReinf>& AmostrasReinf() {
  static const std::vector<TAmostraReinf> amostras = {
      AmostraR1000(), AmostraR1050(), AmostraR1070(), AmostraR2010(), AmostraR2020(), AmostraR2040(),
      AmostraR2050(), AmostraR2055(), AmostraR2060(), AmostraR2098(), AmostraR2099(), AmostraR4010(),
      AmostraR4020(), AmostraR4040(), AmostraR4080(), AmostraR4099(), AmostraR9000()};
  return amostras;
}

// Linear scan comparing TipoEventoToStr of each type with the name; an unknown name gives nullptr,
// and a returned pointer stays valid because the list is never changed.
const TAmostraReinf* AmostraReinf(const std::string& nomeEvento) {
  for (const auto& a : AmostrasReinf())
    if (TipoEventoToStr(a.Tipo) == nomeEvento) return &a;
  return nullptr;
}

namespace {

template <class TIde>
void IdeEvento(TIde& ide) {
  ide.ProcEmi = peAplicEmpregador;
  ide.VerProc = "TavoReinf 1.0";
}

void IdeContri(TideContri& ide) {
  ide.TpInsc = tiCNPJ;
  ide.NrInsc = kAmostraCNPJ;
}

// Any variant other than these two names, "inclusao" or an unknown one, gives an inclusion.
TTipoOperacao Operacao(const std::string& variante) {
  if (variante == "alteracao") return toAlteracao;
  if (variante == "exclusao") return toExclusao;
  return toInclusao;
}

TReinfEvento& PreencherR1000(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R1000().New().evtInfoContri;
  e.ModoLancamento = Operacao(variante);
  IdeEvento(e.ideEvento);
  IdeContri(e.ideContri);
  e.infoContribuinte.idePeriodo.IniValid = "2021-01";
  // An exclusion carries only the identification and the validity start, so it returns before the
  // registration group is created; an alteration adds a new validity from 2021-06 and then fills
  // the same registration data as an inclusion.
  if (e.ModoLancamento == toExclusao) return e;
  if (e.ModoLancamento == toAlteracao) e.infoContribuinte.novaValidade().IniValid = "2021-06";

  auto& cad = e.infoContribuinte.infoCadastro();
  cad.ClassTrib = ct99;
  cad.indEscrituracao = ieObrig;
  cad.indDesoneracao = idNaoAplic;
  cad.indAcordoIsenMulta = aiSemAcordo;
  cad.indSitPJ = spNormal;
  cad.indUniao = iuNaoVinculada;  // written from layout 2.x on
  cad.dtTransfFinsLucr = EncodeDateTime(2020, 1, 15);
  cad.Contato.NmCtt = "José da Silva";
  cad.Contato.CpfCtt = "12345678909";
  cad.Contato.FoneFixo = "1133334444";
  cad.Contato.FoneCel = "11999998888";
  cad.Contato.Email = "contabil@empresa.com.br";
  // Two software houses are appended in this order, each with the same contact data.
  const char* casas[][2] = {{"11222333000181", "Sistemas Contábeis Ltda"},
                            {"44555666000172", "Software & Cia"}};
  for (const auto& c : casas) {
    auto& sh = cad.SoftwareHouse.New();
    sh.CnpjSoftHouse = c[0];
    sh.NmRazao = c[1];
    sh.NmCont = "Suporte";
    sh.Telefone = "1144445555";
    sh.email = "suporte@software.com.br";
  }
  cad.infoEFR.ideEFR = tpNao;
  cad.infoEFR.cnpjEFR = "00394460000141";
  return e;
}

TReinfEvento& PreencherR1070(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R1070().New().evtTabProcesso;
  // "administrativo" is an inclusion of an administrative process rather than an operation name;
  // every other variant goes through Operacao and describes a judicial process.
  const bool administrativo = variante == "administrativo";
  e.ModoLancamento = administrativo ? toInclusao : Operacao(variante);
  IdeEvento(e.ideEvento);
  IdeContri(e.ideContri);
  auto& p = e.infoProcesso.ideProcesso;
  p.tpProc = administrativo ? tpAdministrativo : tpJudicial;
  p.nrProc = administrativo ? "10880123456202111" : "00012345620214036100";
  p.IniValid = "2021-01";
  p.FimValid = "2021-12";
  p.indAutoria = taContribuinte;
  const TindSusp tipos[] = {siLiminarMandadoSeguranca, siSentencaMandadoSegurancaFavoravelContribuinte};
  // Two suspensions: codes 101 and 102, decision dates 2021-02-15 and 2021-02-16, deposit "no"
  // then "yes".
  for (int i = 0; i < 2; ++i) {
    auto& s = p.infoSusp.New();
    s.codSusp = std::to_string(101 + i);
    s.indSusp = tipos[i];
    s.dtDecisao = EncodeDateTime(2021, 2, 15 + i);
    s.indDeposito = i == 0 ? tpNao : tpSim;
  }
  p.DadosProcJud.UfVara = "SP";
  p.DadosProcJud.codMunic = 3550308;
  p.DadosProcJud.idVara = "12";
  // Only an alteration carries the new validity 2022-01 to 2022-12.
  if (e.ModoLancamento == toAlteracao) {
    e.infoProcesso.novaValidade().IniValid = "2022-01";
    e.infoProcesso.novaValidade().FimValid = "2022-12";
  }
  return e;
}

// The variant is not used; the period is fixed at 2021-05.
TReinfEvento& PreencherR2098(TReinfEventos& eventos, const std::string&) {
  auto& e = eventos.R2098().New().evtReabreEvPer;
  IdeEvento(e.ideEvento);
  e.ideEvento.perApur = "2021-05";
  IdeContri(e.ideContri);
  return e;
}

TReinfEvento& PreencherR2099(TReinfEventos& eventos, const std::string& variante) {
  auto& e = eventos.R2099().New().evtFechaEvPer;
  IdeEvento(e.ideEvento);
  // "ate-2018-10" gives period 2018-10 and later sets compSemMovto 2018-01; any other variant
  // gives 2021-05 and no compSemMovto.
  e.ideEvento.perApur = variante == "ate-2018-10" ? "2018-10" : "2021-05";
  IdeContri(e.ideContri);
  e.ideRespInf.nmResp = "Maria Contadora";
  e.ideRespInf.cpfResp = "12345678909";
  e.ideRespInf.telefone = "1133334444";
  e.ideRespInf.email = "maria@empresa.com.br";
  e.infoFech.evtServTm = tpSim;
  e.infoFech.evtServPr = tpSim;
  e.infoFech.evtAssDespRec = tpNao;
  e.infoFech.evtAssDespRep = tpNao;
  e.infoFech.evtComProd = tpNao;
  e.infoFech.evtCPRB = tpNao;
  e.infoFech.evtPgtos = tpNao;
  e.infoFech.evtAquis = tpNao;
  if (variante == "ate-2018-10") e.infoFech.compSemMovto = "2018-01";
  return e;
}

// The variant is not used; the sample always excludes one R-2010 receipt of 2021-05.
TReinfEvento& PreencherR9000(TReinfEventos& eventos, const std::string&) {
  auto& e = eventos.R9000().New().evtExclusao;
  IdeEvento(e.ideEvento);
  IdeContri(e.ideContri);
  e.infoExclusao.tpEvento = "R-2010";
  e.infoExclusao.nrRecEvt = "12345-04-2010-2105-12345";
  e.infoExclusao.perApur = "2021-05";
  return e;
}

}  // namespace

// The variant names listed here are the ones the fill function distinguishes, but the fill
// functions do not check that a given variant is among them.
TAmostraReinf AmostraR1000() {
  return {teR1000, {"inclusao", "alteracao", "exclusao"}, v1_02_00, PreencherR1000};
}
TAmostraReinf AmostraR1070() {
  return {teR1070, {"inclusao", "administrativo", "alteracao", "exclusao"}, v1_02_00, PreencherR1070};
}
TAmostraReinf AmostraR2098() {
  return {teR2098, {"original"}, v1_02_00, PreencherR2098};
}
TAmostraReinf AmostraR2099() {
  return {teR2099, {"apos-2018-10", "ate-2018-10"}, v1_02_00, PreencherR2099};
}
TAmostraReinf AmostraR9000() {
  return {teR9000, {"exclusao"}, v1_02_00, PreencherR9000};
}
