// R-1070 from the process table RF_PROCJ, the row named by argument 5 (cod_reg).
#include "CabecalhoEvento.h"
#include "RegistroTabela.h"
#include "pcnReinfR1070.h"
#include "sPrincipal.h"

namespace app {

void TfrmPrincipal::GerarReinf1070() {
  // A bad argument 5 stops the send before any query is opened.
  const int64_t codReg = ChaveArgumento5(*this, "R-1070", "RF_PROCJ", "COD_REG");
  auto& q = DM.ibqAuxiliar;
  AbrirConsulta(q, " select * from RF_PROCJ     where cod_reg = ? ",
                ParametroChave(DM, "RF_PROCJ", "COD_REG", codReg));
  if (q.Eof()) {
    q.Close();
    NadaEncontrado("R-1070", "RF_PROCJ", "COD_REG = " + std::to_string(codReg));
  }
  const TRegistroTabela r(q, "RF_PROCJ", "COD_REG " + std::to_string(codReg));

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R1070();
  lista.Clear();
  TevtTabProcesso& ev = lista.New().evtTabProcesso;
  ev.Sequencial = 0;
  ev.ModoLancamento = GetTipoOperacao();
  PreencherIdeEvento(ev.ideEvento);
  PreencherIdeContri(ev.ideContri, *this);

  TideProcesso& p = ev.infoProcesso.ideProcesso;
  // Only "2" is judicial; any other code, empty included, is administrative.
  p.tpProc = r.Codigo("tpproc") == "2" ? tpJudicial : tpAdministrativo;
  p.nrProc = r.Codigo("nrproc");
  p.IniValid = r.Codigo("ini_valid");
  p.FimValid = r.Codigo("fim_valid");
  // Only "1" is the contributor's own process; anything else counts as another entity's.
  p.indAutoria = r.Codigo("indautori") == "1" ? taContribuinte : taOutraEntidade;

  p.infoSusp.Clear();
  auto& susp = p.infoSusp.New();
  susp.codSusp = r.Codigo("codsusp");
  bool ok = false;
  susp.indSusp = StrToIndSusp(ok, r.Codigo("indsusp"));
  // A code StrToIndSusp cannot read falls back to siLiminarMandadoSeguranca.
  if (!ok) susp.indSusp = siLiminarMandadoSeguranca;
  susp.dtDecisao = r.Data("dtdecisao");
  // Only an upper-case "S" declares a deposit, as the suite writes it.
  susp.indDeposito = r.Codigo("inddepos") == "S" ? tpSim : tpNao;

  p.DadosProcJud.UfVara = r.Codigo("UFVARA");
  // An empty codmunic gives 0; otherwise the integer read is narrowed to 32 bits.
  p.DadosProcJud.codMunic = r.Codigo("codmunic").empty() ? 0 : static_cast<int32_t>(r.Inteiro("codmunic"));
  p.DadosProcJud.idVara = r.Codigo("idvara");
  q.Close();
}

}  // namespace app
