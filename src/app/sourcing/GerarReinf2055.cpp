// R-2055 from RF_2055: one purchase from a rural producer, the record named by argument 5. The
// window keeps its NO_REG for the history row.
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "Utilitarios.h"
#include "pcnReinfR2055.h"
#include "sPrincipal.h"

namespace app {

void TfrmPrincipal::GerarReinf2055() {
  const int64_t chave = ChaveArgumento5(*this, "R-2055", "RF_2055", "NO_REG");
  auto& q = DM.ibqAuxiliar;
  AbrirConsulta(q, " select n.* from RF_2055 N where n.no_reg = ? ",
                ParametroChave(DM, "RF_2055", "NO_REG", chave));
  SalvaSQLConsulta(q.Diagnostic(), p_.PastaTemp(), "sql2055");
  if (q.Eof()) {
    q.Close();
    NadaEncontrado("R-2055", "RF_2055", "NO_REG = " + std::to_string(chave));
  }
  const TRegistroTabela r(q, "RF_2055", "NO_REG " + std::to_string(chave));
  no_reg = static_cast<int>(r.Inteiro("NO_REG"));
  // The table keeps the period as "MM/YYYY" or "YYYY-MM"; event and history both take YYYY-MM.
  const std::string periodo = r.Periodo("PERAPUR");
  const std::string produtor = r.Codigo("NRINSC");
  const double bruto = r.Valor("VRBRUTO").ComoDouble(), cp = r.Valor("VRCPDESCPR").ComoDouble(),
               rat = r.Valor("VRRATDESPR").ComoDouble(), senar = r.Valor("VRSENAR").ComoDouble();
  q.Close();

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2055();
  lista.Clear();
  TevtAqProd& ev = lista.New().evtAqProd;
  PreencherCabecalhoPeriodico(*this, ev, ev.ideEvento, ev.ideContri, periodo);
  auto& estab = ev.infoAquisProd.ideEstabAdquir;
  estab.tpInscAdq = tiCNPJ;
  estab.nrInscAdq = nroInsc;
  estab.tpInscProd = tiCPF;
  estab.nrInscProd = produtor;
  estab.indOpcCP.clear();
  estab.detAquis.Clear();
  auto& aq = estab.detAquis.New();
  aq.indAquis = iaProdRuralPF;
  aq.vlrBruto = bruto;
  aq.vlrCPDescPR = cp;
  aq.vlrRatDescPR = rat;
  aq.vlrSenarDesc = senar;
  aq.infoProc.Clear();
}

}  // namespace app
