// R-2040 from RF_2040N: one transfer to a sports association, the record named by argument 5.
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "pcnReinfR2040.h"
#include "sPrincipal.h"

namespace app {

// Every field is read and converted before any event is built, so an invalid value throws before
// the event list is touched.
void TfrmPrincipal::GerarReinf2040() {
  const int64_t chave =
      AbrirRegistroArgumento5(*this, "R-2040", "RF_2040N", " select n.* from RF_2040N N where n.no_reg = ? ");
  auto& q = DM.ibqAuxiliar;
  const TRegistroTabela r(q, "RF_2040N", "NO_REG " + std::to_string(chave));
  const std::string periodo = r.Periodo("PER_APUR");
  const TValor bruto = r.Valor("VR_BRUTO"), retido = r.Valor("VR_RET"), naoRetido = r.Valor("VR_N_RET");
  const std::string cnpj = r.Codigo("CNPJ_ADESP"), descricao = r.Texto("DESCRICAO");
  // Each TRegistroTabela read goes to q's current row, so every field must be taken before this
  // close.
  q.Close();

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2040();
  // Clearing first leaves this run's single R-2040 as the only event in the list.
  lista.Clear();
  TevtAssocDespRep& ev = lista.New().evtAssocDespRep;
  PreencherCabecalhoPeriodico(*this, ev, ev.ideEvento, ev.ideContri, periodo);
  ev.ideEstab.tpInscEstab = tiCNPJ;
  ev.ideEstab.nrInscEstab = nroInsc;
  ev.ideEstab.recursosRep.Clear();
  auto& rep = ev.ideEstab.recursosRep.New();
  rep.cnpjAssocDesp = cnpj;
  // The one record is the only infoRecurso, so the total passed on equals that recurso's vlrBruto.
  rep.vlrTotalRep = bruto.ComoDouble();
  rep.vlrTotalRet = retido.ComoDouble();
  rep.vlrTotalNRet = naoRetido.ComoDouble();
  rep.infoRecurso.Clear();
  auto& recurso = rep.infoRecurso.New();
  // Every transfer is sent as sponsorship.
  recurso.tpRepasse = trPatrocinio;
  recurso.descRecurso = descricao;
  recurso.vlrBruto = bruto.ComoDouble();
  recurso.vlrRetApur = retido.ComoDouble();
}

}  // namespace app
