// R-2098 (reopening), R-2099 (closing) and R-9000 (exclusion): filled from what the user entered
// on the window, the closing tab and the receipt field, with the contact kept from ES_1000; the
// kind and period an exclusion leaves empty come from the receipt's history row.
#include "CabecalhoEvento.h"
#include "HistoricoConsulta.h"
#include "RegistroTabela.h"
#include "Utilitarios.h"
#include "pcnReinfR2098.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR9000.h"
#include "sPrincipal.h"

namespace app {

namespace {

TtpSimNao SimNao(const TCheckBox& c) {
  return c.Checked() ? tpSim : tpNao;
}

// compSemMovto is declared only for periods before 2018-11, the last the layouts accept it for.
std::string CompetenciaSemMovimento(const std::string& primeira) {
  if (primeira.empty()) return "";
  auto soDigitos = [](const std::string& t) {
    return t.find_first_not_of("0123456789") == std::string::npos;
  };
  const bool digitos =
      primeira.size() == 7 && soDigitos(primeira.substr(0, 4)) && soDigitos(primeira.substr(5, 2));
  if (!digitos)
    throw EParadaDados(
        "R-2099: a primeira competência sem movimento deve ter o formato ANO-MÊS (recebido: \"" + primeira +
        "\").");
  const int anoMes = std::stoi(primeira.substr(0, 4) + primeira.substr(5, 2));
  return anoMes < 201811 ? primeira : "";
}

struct TExclusao {
  TCaixaEvento caixa;
  const char* evento;
};
const TExclusao kExclusoes[] = {{ce2010, "R-2010"}, {ce2020, "R-2020"}, {ce2040, "R-2040"},
                                {ce2050, "R-2050"}, {ce2055, "R-2055"}, {ce2060, "R-2060"}};

bool Excluivel(const std::string& evento) {
  for (const auto& e : kExclusoes)
    if (evento == e.evento) return true;
  return false;
}

// What the window left empty (no kind box checked, as in mode 13, or no period found) is taken
// from the history row that holds the receipt; stops, naming what is missing, when it cannot be.
void CompletarPeloHistorico(TsDM& dm, const std::string& recibo, std::string& tpEvento,
                            std::string& periodo) {
  const std::optional<TEventoDoRecibo> h = EventoDoRecibo(dm, recibo);
  if (h && tpEvento.empty() && Excluivel(h->Evento)) tpEvento = h->Evento;
  if (h && periodo.empty()) periodo = h->Periodo;
  std::string faltam;
  if (tpEvento.empty()) faltam = "o tipo do evento excluído";
  if (periodo.empty()) faltam += std::string(faltam.empty() ? "" : " e ") + "o período de apuração";
  if (faltam.empty()) return;
  std::vector<std::string> linhas = {"R-9000: falta " + faltam + "."};
  if (!h)
    linhas.push_back("O recibo \"" + recibo + "\" não está no histórico de envios (RF_HIST).");
  else if (tpEvento.empty())
    linhas.push_back("O recibo \"" + recibo + "\" é de um evento " +
                     (h->Evento.empty() ? "sem tipo" : h->Evento) +
                     " no histórico de envios (RF_HIST), que o R-9000 não exclui.");
  else
    linhas.push_back("A linha do recibo \"" + recibo +
                     "\" no histórico de envios (RF_HIST) não tem o período.");
  throw EParadaDados(linhas);
}

}  // namespace

void TfrmPrincipal::GerarReinf2098() {
  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2098();
  lista.Clear();
  TevtReabreEvPer& ev = lista.New().evtReabreEvPer;
  ev.Sequencial = 0;
  PreencherIdeEvento(ev.ideEvento);
  PreencherIdeContri(ev.ideContri, *this);
  ev.ideEvento.perApur = edtCompFechamento.Text;
}

void TfrmPrincipal::GerarReinf2099() {
  const std::string semMovimento = CompetenciaSemMovimento(edtPrimeiraComp.Text);
  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R2099();
  lista.Clear();
  TevtFechaEvPer& ev = lista.New().evtFechaEvPer;
  ev.Sequencial = 0;
  PreencherIdeEvento(ev.ideEvento);
  PreencherIdeContri(ev.ideContri, *this);
  ev.ideEvento.perApur = edtCompFechamento.Text;
  ev.ideRespInf.nmResp = nmRespContribuinte;
  ev.ideRespInf.cpfResp = cpfRespContribuinte;
  if (!telefoneContribuinte.empty()) ev.ideRespInf.telefone = telefoneContribuinte;
  if (!emailContribuinte.empty()) ev.ideRespInf.email = emailContribuinte;
  TinfoFech& f = ev.infoFech;
  f.evtServTm = SimNao(ckevtServTm);
  f.evtServPr = SimNao(ckevtServPr);
  f.evtAssDespRec = SimNao(ckevtAssDespRec);
  f.evtAssDespRep = SimNao(ckevtAssDespRep);
  f.evtComProd = SimNao(ckevtComProd);
  f.evtCPRB = SimNao(ckevtCPRB);
  f.evtPgtos = SimNao(ckevtPgtos);
  f.evtAquis = SimNao(ckevtAquis);
  f.compSemMovto = semMovimento;
}

void TfrmPrincipal::GerarReinf9000() {
  std::string tpEvento;
  TCaixaEvento caixa = ceNenhum;
  for (const auto& e : kExclusoes)
    if (Caixa(e.caixa).Checked()) {
      tpEvento = e.evento;
      caixa = e.caixa;
      break;
    }
  std::string periodo = MesR9000;
  // The receipt look-up never fills the period of an R-2055: it comes from the record itself.
  if (caixa == ce2055) {
    const int64_t chave =
        AbrirRegistroArgumento5(*this, "R-9000", "RF_2055", " select n.* from RF_2055 N where n.no_reg = ? ");
    periodo =
        TRegistroTabela(DM.ibqAuxiliar, "RF_2055", "NO_REG " + std::to_string(chave)).Periodo("PERAPUR");
    DM.ibqAuxiliar.Close();
  }

  const std::string recibo = Aparar(edtRecibo.Text);
  if (tpEvento.empty() || periodo.empty()) CompletarPeloHistorico(DM, recibo, tpEvento, periodo);

  auto& lista = ZIVuReinf1.Eventos().ReinfEventos.R9000();
  lista.Clear();
  TevtExclusao& ev = lista.New().evtExclusao;
  ev.Sequencial = 0;
  PreencherIdeEvento(ev.ideEvento);
  PreencherIdeContri(ev.ideContri, *this);
  ev.infoExclusao.tpEvento = tpEvento;
  ev.infoExclusao.nrRecEvt = recibo;
  ev.infoExclusao.perApur = periodo;
}

}  // namespace app
