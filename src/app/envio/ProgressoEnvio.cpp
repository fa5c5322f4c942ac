/*
 * Texts for the progress display of a send: one per stage, and one per batch or consultation.
 */
#include "envio/ProgressoEnvio.h"

#include "ZIVuReinfWebServicesAssincronos.h"

namespace app {

std::string TextoEtapa(TEtapaEnvio e) {
  switch (e) {
    case TEtapaEnvio::Tabelas:
      return "Lendo as tabelas da empresa";
    case TEtapaEnvio::Geracao:
      return "Gerando os eventos";
    case TEtapaEnvio::Assinatura:
      return "Assinando os eventos";
    case TEtapaEnvio::Validacao:
      return "Validando os eventos";
    case TEtapaEnvio::Arquivos:
      return "Gravando os arquivos XML";
    case TEtapaEnvio::Transmissao:
      return "Transmitindo ao serviço";
    case TEtapaEnvio::Retorno:
      return "Lendo a resposta do serviço";
    case TEtapaEnvio::GravacaoTabelas:
      return "Gravando os recibos nas tabelas";
  }
  return "";
}

std::string TextoProgressoLote(const TProgressoEnvioAssincrono& p) {
  const std::string consulta = "consulta " + std::to_string(p.Consulta);
  // Lotes 0 means a single batch being consulted, e.g. "Consultando o lote (consulta 3)".
  // Otherwise consultation 0 reads "Lote 2 de 3: enviando" and later ones read "Lote 2 de 3:
  // consulta 1".
  if (p.Lotes == 0) return "Consultando o lote (" + consulta + ")";
  const std::string lote = "Lote " + std::to_string(p.Lote) + " de " + std::to_string(p.Lotes) + ": ";
  return lote + (p.Consulta == 0 ? "enviando" : consulta);
}

}  // namespace app
