// "Consultar": the outcome of a closing by its protocol (the R-5011 totals; in layout 2.x the batch
// with its R-9011, sPrincipalConsultaAssincrona.cpp), unattended in mode "16" with the completion
// of the closing's history row; and the receipts of the events of one kind and period.
#include "DbfError.h"
#include "Historico.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace app {

namespace {
// A protocol as the service writes it: digits, "." and "-".
bool ProtocoloValido(const std::string& p) {
  if (p.empty()) return false;
  for (char c : p)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  return true;
}
}  // namespace

void TfrmPrincipal::btnConsultarClick() {
  TExecucao execucao(*this);
  if (!execucao.Permitida()) return;
  ExecutarConsulta();
}

void TfrmPrincipal::ExecutarConsulta() {
  if (Aparar(edtProtocolo.Text).empty()) {
    MostraAguarde("");
    ui_.Informacao("Informe o número do protocolo!");
    CodigoSaida = csDados;
    return;
  }
  const std::string protocolo = Aparar(edtProtocolo.Text);
  if (!ProtocoloValido(protocolo)) {
    MostraAguarde("");
    ui_.Informacao("Protocolo inválido: \"" + protocolo +
                   "\".\r \rO protocolo tem apenas algarismos, \".\" e \"-\".");
    CodigoSaida = csDados;
    return;
  }
  const bool modo16 = Modo().Papel == pmConsultaProtocolo;
  const TRetratoPasta antes = RetratoPasta(p_.PastaSaida(), "*.xml");
  const std::optional<bool> consultado =
      EnvioAssincrono() ? ConsultarLoteFechamento(protocolo, modo16) : ConsultarFechamento(protocolo, modo16);
  if (!consultado) return;
  const bool sucesso = *consultado;
  if (sucesso) FechouR2099 = true;
  CodigoSaida = sucesso ? csSucesso : csServico;
  if (!modo16) return;

  MostraAguarde("");
  if (p_.Chave6.empty()) {
    // The closing's outcome is what was asked; the history row only completes it, so its absence
    // is a note in the log, not a box to close nor a failure.
    ui_.Nota("Consulta sem o COD_REG do histórico (argumento 6): o histórico não foi atualizado.");
    pagePrincipal.SetActive(tabDadosRetorno);
    return;
  }
  if (!sucesso) {
    pagePrincipal.SetActive(tabDadosRetorno);
    return;
  }
  try {
    if (!ConfirmarFechamentoHistorico(DM, std::stoll(p_.Chave6))) {
      FalhaGravacaoLocal("RF_HIST não tem a linha com COD_REG " + p_.Chave6, "", "RF_HIST");
      return;
    }
  } catch (const data::EDbfError& erro) {
    FalhaGravacaoLocal(erro.what(), "", "RF_HIST");
    return;
  }
  mmoDados.Clear();
  mmoDados.Add("  ");
  mmoDados.Add(std::string(TextoFechamentoRealizado));
  pagePrincipal.SetActive(tabDadosRetorno);
  ArquivarEnvio(protocolo, antes);
}

std::optional<bool> TfrmPrincipal::ConsultarFechamento(const std::string& protocolo, bool modo16) {
  try {
    ZIVuReinf1.Consultar(protocolo);
  } catch (const std::exception& e) {
    MostraAguarde("");
    ui_.Erro(e.what());
    CodigoSaida = csTransmissao;
    return std::nullopt;
  }
  TConsultar& consulta = ZIVuReinf1.WebServices().Consultar();
  if (modo16) {
    SalvarTemporario("REINF_ENVIO5011.XML", consulta.DadosMsg, TNavegadorXML::Envio);
    SalvarTemporario("REINF_RETORNO5011.XML", consulta.RetWS, TNavegadorXML::Retorno);
  }
  const TEvtTotalContrib& e = consulta.RetConsulta().evtTotalContrib;
  mmoDados.Clear();
  for (const auto& l : LinhasRetornoConsulta(e)) mmoDados.Add(l);
  return e.IdeStatus.descRetorno == "SUCESSO";
}

void TfrmPrincipal::ConsultarEventos(const std::string& PerApur, const std::string& TipoEvento, bool Gravar) {
  TExecucao execucao(*this);
  if (!execucao.Permitida()) return;
  bool ok = false;
  const TTipoEvento tipo = StrToTipoEvento(ok, Aparar(TipoEvento));
  if (!ok) {
    ui_.Informacao("Evento desconhecido: " + TipoEvento + ".");
    CodigoSaida = csDados;
    return;
  }
  // The tables keep a period as MM/AAAA; the service takes AAAA-MM.
  const std::optional<std::string> periodo = PeriodoApuracao(Aparar(PerApur));
  if (!periodo) {
    ui_.Informacao(TextoCompetenciaInvalida(PerApur));
    CodigoSaida = csDados;
    return;
  }
  if (EnvioAssincrono()) {
    ConsultarRecibosAssincrono(*periodo, tipo, Gravar);
    return;
  }
  try {
    ZIVuReinf1.ConsultaReciboEvento(*periodo, tipo, nroInsc, "", "", 0);
  } catch (const std::exception& e) {
    ui_.Erro(e.what());
    CodigoSaida = csTransmissao;
    return;
  }
  const TEvtTotalContrib& e = ZIVuReinf1.WebServices().ConsultarReciboEvento().RetConsulta().evtTotalContrib;
  mmoDados.Add("");
  mmoDados.Add(" **Status");
  mmoDados.Add("   Cód Retorno..: " + e.IdeStatus.cdRetorno);
  mmoDados.Add("   Descrição....: " + e.IdeStatus.descRetorno);
  if (e.IdeStatus.regOcorrs.Count() > 0) {
    mmoDados.Add("");
    mmoDados.Add(" **Ocorrencias");
    std::vector<std::string> linhas;
    LinhasOcorrencias(e.IdeStatus, linhas);
    for (const auto& l : linhas) mmoDados.Add(l);
  }
  if (e.RetornoEventos.Count() > 0) {
    mmoDados.Add("");
    mmoDados.Add(" **Retorno Eventos");
    for (int i = 0; i < e.RetornoEventos.Count(); ++i) {
      const auto& r = e.RetornoEventos[i];
      mmoDados.Add("   ID................: " + r.id);
      mmoDados.Add("   Inicio da Validade: " + r.iniValid);
      mmoDados.Add("   Data/Hora Receb...: " + r.dtHoraRecebimento);
      mmoDados.Add("   Numero do Recibo..: " + r.nrRecibo);
      mmoDados.Add("   Situação do Evento: " + r.situacaoEvento);
      mmoDados.Add("   Aplicacao Recepção: " + r.aplicacaoRecepcao);
      if (Gravar)
        GravarReciboConsultado(
            tipo, {r.id, r.nrRecibo, r.situacaoEvento, r.dtHoraRecebimento, r.aplicacaoRecepcao});
    }
  }
  // The receipt consultation answers 0 (no event found) or 1 (one or more found); 3 is its error.
  const std::string& cd = e.IdeStatus.cdRetorno;
  if (CodigoSaida == csGravacaoLocal) return;
  CodigoSaida = cd == "0" || cd == "1" ? csSucesso : csServico;
}

}  // namespace app
