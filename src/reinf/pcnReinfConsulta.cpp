/*
 * Writes the SOAP body of a receipt consultation from the public fields of TReinfConsulta.
 * GerarXML copies the generator options into a local TGerador, then writes the three common fields
 * and the fields the switch picks for the event kind. At the end it moves the generator's alerts
 * and text into Alertas and XML.
 */
#include "pcnReinfConsulta.h"

#include <utility>

#include "pcnGerador.h"

std::string TipoEventoToNumero(TTipoEvento t) {
  const std::string nome = TipoEventoToStr(t);
  // For "R-2010" this takes "2010"; a name of two characters or fewer gives an empty number.
  return nome.size() > 2 ? nome.substr(2, 4) : std::string();
}

int TpInscPorTamanho(const std::string& nrInsc) {
  return nrInsc.size() == 14 ? 1 : 2;
}

std::string TReinfConsulta::GerarXML() {
  const std::string tpEventoStr = TipoEventoToNumero(tipoEvento);
  const int tpInsc = TpInscPorTamanho(nrInscContrib);
  // A 14-character CNPJ is cut to its eight-character root ("12345678000195" becomes "12345678");
  // any other length passes unchanged. tpInsc is still computed from the full number.
  const std::string nrInsc = nrInscContrib.size() == 14 ? nrInscContrib.substr(0, 8) : nrInscContrib;

  TGerador Gerador;
  Gerador.Opcoes.FormatoAlerta = FormatoAlerta;
  Gerador.Opcoes.RetirarAcentos = RetirarAcentos;
  Gerador.Opcoes.RetirarEspacos = RetirarEspacos;
  Gerador.Opcoes.IdentarXML = IdentarXML;
  Gerador.Opcoes.QuebraLinha = QuebraLinha;

  Gerador.wGrupo("consultar " + SoapEnvelopeAtributtes);
  // The prefix is set after the start tag, so consultar itself stays unprefixed while every field
  // gets "v1:". It is cleared again before the closing tag.
  Gerador.Prefixo = "v1:";

  auto texto = [&](const char* tag, int min, int max, const std::string& valor) {
    Gerador.wCampo(tcStr, "", tag, static_cast<int16_t>(min), static_cast<int16_t>(max), 1, valor);
  };
  auto inteiro = [&](const char* tag, int valor) { Gerador.wCampo(tcInt, "", tag, 1, 1, 1, valor); };

  texto("tipoEvento", 4, 4, tpEventoStr);
  inteiro("tpInsc", tpInsc);
  texto("nrInsc", 11, 14, nrInsc);

  // Kinds not listed, such as R-1000, get only the three common fields. R-2020 writes the
  // establishment under nrInscEstabPrest without a type, and R-3010 uses the date dtApur instead
  // of a period.
  switch (tipoEvento) {
    case teR2098:
    case teR2099:
      texto("perApur", 7, 7, perApur);
      break;
    case teR2010:
      texto("perApur", 7, 7, perApur);
      inteiro("tpInscEstab", TpInscPorTamanho(nrInscEstab));
      texto("nrInscEstab", 11, 14, nrInscEstab);
      texto("cnpjPrestador", 11, 14, cnpjPrestador);
      break;
    case teR2020:
      texto("perApur", 7, 7, perApur);
      texto("nrInscEstabPrest", 11, 14, nrInscEstab);
      inteiro("tpInscTomador", TpInscPorTamanho(nrInscTomador));
      texto("nrInscTomador", 11, 14, nrInscTomador);
      break;
    case teR2030:
    case teR2040:
    case teR2050:
      texto("perApur", 7, 7, perApur);
      texto("nrInscEstab", 11, 14, nrInscEstab);
      break;
    case teR2060:
      texto("perApur", 7, 7, perApur);
      inteiro("tpInscEstab", TpInscPorTamanho(nrInscEstab));
      texto("nrInscEstab", 11, 14, nrInscEstab);
      break;
    case teR3010:
      Gerador.wCampo(tcDat, "", "dtApur", 10, 10, 1, dtApur);
      texto("nrInscEstab", 11, 14, nrInscEstab);
      break;
    default:
      break;
  }

  Gerador.Prefixo.clear();
  Gerador.wGrupo("/consultar");
  // Alerts and text are moved out of the local generator, and XML keeps the returned body for
  // later reads.
  Alertas = std::move(Gerador.ListaDeAlertas);
  XML = std::move(Gerador.ArquivoFormatoXML);
  return XML;
}
