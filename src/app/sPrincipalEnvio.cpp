// "&Enviar" and "Consultar": the inputs they check before any work.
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
  ui_.Informacao(kIndisponivel);
  CodigoSaida = csInicio;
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
