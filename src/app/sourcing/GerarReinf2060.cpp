// R-2060 from RF_2060C (the period's totals, the record named by argument 5) and RF_2060A (its
// activity lines, one tipoCod each in the order the table holds them).
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "pcnReinfR2060.h"
#include "sPrincipal.h"

namespace app {

void TfrmPrincipal::GerarReinf2060() {
  const int64_t chave =
      AbrirRegistroArgumento5(*this, "R-2060", "RF_2060C", " select c.* from RF_2060C C where c.no_reg = ? ");
  auto& q = DM.ibqAuxiliar;
  const std::string rotulo = "NO_REG " + std::to_string(chave);
  const TRegistroTabela r(q, "RF_2060C", rotulo);
  // The table keeps the period as "MM/YYYY" or "YYYY-MM"; event and history both take YYYY-MM.
  const std::string periodo = r.Periodo("PER_APUR");
  const double receita = r.Valor("VLR_REC").ComoDouble(), contribuicao = r.Valor("VLR_APUR").ComoDouble();
  q.Close();

  pcnReinfR2060::TtipoCodCollection atividades;
  AbrirConsulta(q, " select a.* from RF_2060A A where a.no_reg = ? ",
                ParametroChave(DM, "RF_2060A", "NO_REG", chave));
  for (q.First(); !q.Eof(); q.Next()) {
    const TRegistroTabela a(q, "RF_2060A", rotulo);
    auto& t = atividades.New();
    t.codAtivEcon = a.Codigo("COD_ATV");
    t.vlrRecBrutaAtiv = a.Valor("VLR_REC").ComoDouble();
    t.vlrExcRecBruta = a.Valor("VLR_EXC").ComoDouble();
    t.vlrAdicRecBruta = a.Valor("VLR_ADC").ComoDouble();
    t.vlrBcCPRB = a.Valor("VLR_BASE").ComoDouble();
    t.vlrCPRBapur = a.Valor("VLR_CONT").ComoDouble();
  }
  q.Close();

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2060();
  lista.Clear();
  TevtCPRB& ev = lista.New().evtCPRB;
  PreencherCabecalhoPeriodico(*this, ev, ev.ideEvento, ev.ideContri, periodo);
  auto& estab = ev.infoCPRB.ideEstab;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = nroInsc;
  estab.vlrRecBrutaTotal = receita;
  estab.vlrCPApurTotal = contribuicao;
  estab.vlrCPRBSuspTotal = 0;
  estab.tipoCod = std::move(atividades);
}

}  // namespace app
