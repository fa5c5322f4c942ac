// "&Enviar" and "Consultar": the inputs they check before any work, and "&Enviar" stopped once
// the signed event files are written (--gerar-xml).
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace app {

namespace {
const char* const kIndisponivel =
    "O envio e a consulta ao serviço ainda não estão disponíveis nesta versão do programa.";
}

void TfrmPrincipal::btnEnviarClick() {
  TExecucao execucao(*this);
  if (!execucao.Permitida()) return;
  if (ckRetificadora.Checked())
    tipoOperacao = "4";
  else if (chk9000.Checked())
    tipoOperacao = "5";
  else if (rgOperacao.ItemIndex == 0)
    tipoOperacao = "1";
  else if (rgOperacao.ItemIndex == 1)
    tipoOperacao = "2";
  else
    tipoOperacao = "3";
  if (chk9000.Checked() && ckRetificadora.Checked()) {
    ui_.Informacao("Favor selecionar somente uma opção:\r\n \r\nExclusão ou Retificação!");
    CodigoSaida = csDados;
    return;
  }
  if ((chk9000.Checked() || ckRetificadora.Checked()) && Aparar(edtRecibo.Text).empty()) {
    ui_.Informacao("Favor informar o número do recibo!\r\n \r\nCampo obrigatório para exclusão ou retificação!");
    Foco = edtRecibo.Name;
    CodigoSaida = csDados;
    return;
  }
  if (SomenteGerarXML) {
    GerarXMLEventos();
    return;
  }
  ui_.Informacao(kIndisponivel);
  CodigoSaida = csInicio;
}

bool TfrmPrincipal::GerarXMLEventos() {
  ZIVuReinf1.Configuracoes().Geral().Salvar = true;
  // "Limpar base de dados" builds the contributor-removal R-1000 alone; the company's marks and
  // history are reset only by a real send, so they stay as they are here.
  if (ckLimparBase.Checked()) {
    for (int i = 0; i < NumCaixasEvento; ++i) {
      const auto c = static_cast<TCaixaEvento>(i);
      Caixa(c).SetChecked(c == ce1000);
      if (c != ce1000) Caixa(c).Enabled = false;
    }
  }
  ZIVuReinf1.Eventos().Clear();
  ArquivosGerados.clear();
  if (!PreencherXMLEventos()) return false;
  MostraAguarde("Gerando XML REINF");
  try {
    ZIVuReinf1.AssinarEventos();
  } catch (...) {
    MostraAguarde("");
    CodigoSaida = csTransmissao;
    throw;
  }
  MostraAguarde("");
  for (const auto& g : ZIVuReinf1.Eventos().Gerados) {
    ArquivosGerados.push_back(g.PathNome + ".xml");
    mmoDados.Add("XML assinado e validado: " + ArquivosGerados.back());
  }
  CodigoSaida = csSucesso;
  return true;
}

void TfrmPrincipal::btnConsultarClick() {
  TExecucao execucao(*this);
  if (!execucao.Permitida()) return;
  if (Aparar(edtProtocolo.Text).empty()) {
    ui_.Informacao("Informe o número do protocolo!");
    CodigoSaida = csDados;
    return;
  }
  ui_.Informacao(kIndisponivel);
  CodigoSaida = csInicio;
}

}  // namespace app
