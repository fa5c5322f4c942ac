/*
 * Builds the lines shown before a send. It returns nothing outside production or for an
 * asynchronous layout; otherwise it returns a warning framed by blank lines that names the chosen
 * layout and suggests v2_01_02.
 */
#include "AvisoLeiaute.h"

namespace app {

std::vector<std::string> AvisoLeiauteProducao(TVersaoReinf versao, bool producao) {
  if (!producao || LeiauteAssincrono(versao)) return {};
  return {" ", "Atenção: leiaute v" + VersaoReinfToStr(versao) + " em produção.",
          "Desde outubro de 2025 o EFD-Reinf recebe em produção somente o leiaute 2.1.x, pelo serviço REST "
          "(envio assíncrono); o serviço SOAP dos leiautes 1.x não recebe mais eventos.",
          "Selecione v" + VersaoReinfToStr(v2_01_02) + " em \"Versão Documento Fiscal\" (aba Configurações).",
          " "};
}

}  // namespace app
