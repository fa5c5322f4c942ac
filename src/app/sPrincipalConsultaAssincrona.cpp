// "Consultar" in layout 2.x: a closing's protocol is the protocol of the asynchronous batch that
// carried the R-2099. The batch is consulted once; the closing is confirmed when the batch was
// processed and its R-9011 came back without error. A batch still in processing, or a closing the
// service refused, leaves the closing unconfirmed.
#include "RetornoEnvioAssincrono.h"
#include "sPrincipal.h"

namespace app {

std::optional<bool> TfrmPrincipal::ConsultarLoteFechamento(const std::string& protocolo, bool modo16) {
  TConsultaLoteAssincrono& consulta = ZIVuReinf1.WebServicesAssincronos().ConsultaLote();
  auto relatar = [&] {
    mmoDados.Clear();
    for (const auto& l : LinhasRetornoLoteAssincrono(consulta.Retorno())) mmoDados.Add(l);
  };
  try {
    ZIVuReinf1.ConsultarLoteAssincrono(protocolo);
  } catch (const std::exception& e) {
    // An unknown protocol or a query with occurrences is the service's answer: it is reported too.
    const bool recusa = RecusaDoServico(consulta.StatusHTTP());
    if (recusa) relatar();
    MostraAguarde("");
    ui_.Erro(e.what());
    CodigoSaida = recusa ? csServico : csTransmissao;
    return std::nullopt;
  }
  // A GET has no request body: only the answer is kept.
  if (modo16) SalvarTemporario("REINF_RETORNO9011.XML", consulta.RetWS, TNavegadorXML::Retorno);
  relatar();
  return FechamentoConfirmado(consulta.Retorno());
}

}  // namespace app
