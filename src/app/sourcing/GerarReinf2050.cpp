// R-2050 from RF_2050N: one period of sales of rural production, the record named by argument 5.
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "pcnReinfR2050.h"
#include "sPrincipal.h"

namespace app {

void TfrmPrincipal::GerarReinf2050() {
  const int64_t chave =
      AbrirRegistroArgumento5(*this, "R-2050", "RF_2050N", " select n.* from RF_2050N N where n.no_reg = ? ");
  auto& q = DM.ibqAuxiliar;
  const TRegistroTabela r(q, "RF_2050N", "NO_REG " + std::to_string(chave));
  const std::string periodo = r.Periodo("PER_APUR");
  const TValor bruto = r.Valor("VR_BRUTO");
  // The six contribution and suspended amounts are converted at once. bruto stays a TValor because
  // it fills two fields.
  const double cp = r.Valor("VR_CONT").ComoDouble(), gilr = r.Valor("VR_GILR").ComoDouble(),
               senar = r.Valor("VR_SENAR").ComoDouble(), cpSusp = r.Valor("VR_C_SUSP").ComoDouble(),
               gilrSusp = r.Valor("VR_G_SUSP").ComoDouble(), senarSusp = r.Valor("VR_S_SUSP").ComoDouble();
  q.Close();

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2050();
  // Clearing first leaves exactly one R-2050 in the list.
  lista.Clear();
  TevtComProd& ev = lista.New().evtComProd;
  PreencherCabecalhoPeriodico(*this, ev, ev.ideEvento, ev.ideContri, periodo);
  auto& estab = ev.infoComProd.ideEstab;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = nroInsc;
  estab.vlrRecBrutaTotal = bruto.ComoDouble();
  estab.vlrCPApur = cp;
  estab.vlrRatApur = gilr;
  estab.vlrSenarApur = senar;
  estab.vlrCPSuspTotal = cpSusp;
  estab.vlrRatSuspTotal = gilrSusp;
  estab.vlrSenarSuspTotal = senarSusp;
  // A single tipoCom of rural production carries the same gross amount as the establishment total.
  estab.tipoCom.Clear();
  auto& tipo = estab.tipoCom.New();
  tipo.indCom = icProdRural;
  tipo.vlrRecBruta = bruto.ComoDouble();
}

}  // namespace app
