// reinfctl sample: writes one complete event of a kind (every group its writer supports filled
// with plausible values, lists with two items), signed and validated against the official schema
// when a certificate is given. Support uses it to show what an event looks like.
// The kinds are those of AmostrasReinf(); a kind joins by adding its sample there.
#include <algorithm>
#include <fstream>
#include <iostream>

#include "Command.h"
#include "OpcoesCertificado.h"
#include "PastaSchemas.h"
#include "ZIVuReinfEventos.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfDonoAvulso.h"

namespace {

// Normalises the kind to "R-" plus its number: "1000", "R1000", "r-1000" and "R-1000" all give
// "R-1000".
std::string NomeEvento(std::string tipo) {
  if (tipo.rfind("R-", 0) == 0 || tipo.rfind("r-", 0) == 0) tipo = tipo.substr(2);
  if (!tipo.empty() && (tipo[0] == 'R' || tipo[0] == 'r')) tipo = tipo.substr(1);
  return "R-" + tipo;
}

// The return value tells whether the text named a known layout. versao is assigned in either case.
bool LerVersao(const std::string& texto, TVersaoReinf& versao) {
  bool ok = false;
  versao = TextoToVersaoReinf(ok, texto);
  return ok;
}

// Builds one line per kind, as "\n  R-xxxx: variant variant", for the usage and error messages.
std::string Kinds() {
  std::string s;
  for (const auto& a : AmostrasReinf()) {
    s += "\n  " + TipoEventoToStr(a.Tipo) + ":";
    for (const auto& v : a.Variantes) s += " " + v;
  }
  return s;
}

int Run(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  if (args.empty()) return reinfctl::Fail("informe o evento, um de:" + Kinds());
  const std::string nome = NomeEvento(args[0]);
  args.erase(args.begin());
  const TAmostraReinf* amostra = AmostraReinf(nome);
  if (!amostra) return reinfctl::Fail("evento sem amostra: " + nome + "; eventos:" + Kinds());

  // The defaults are layout 1_05_01 and the kind's first variant. With no --out, the event goes to
  // standard output.
  std::string textoVersao = "1_05_01", variante = amostra->Variantes.front(), saida;
  reinfctl::TakeOption(args, "--versao", textoVersao);
  reinfctl::TakeOption(args, "--variante", variante);
  reinfctl::TakeOption(args, "--out", saida);
  TVersaoReinf versao{};
  if (!LerVersao(textoVersao, versao)) return reinfctl::Fail("versão desconhecida: " + textoVersao);
  // A layout older than the one in which the kind first appears is refused.
  if (versao < amostra->VersaoInicial)
    return reinfctl::Fail(nome + " não existe no leiaute " + VersaoReinfToStr(versao));
  bool varianteOk = false;
  for (const auto& v : amostra->Variantes) varianteOk |= v == variante;
  if (!varianteOk)
    return reinfctl::Fail("variante desconhecida de " + nome + ": " + variante + "; variantes:" + Kinds());

  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(xsLibXml2);
  std::string erro;
  // Certificate options are read only when --pfx or --serie is present. Otherwise a lone --senha
  // or --pin stays in args and is refused as unexpected below.
  const bool temCertificado = std::find(args.begin(), args.end(), "--pfx") != args.end() ||
                              std::find(args.begin(), args.end(), "--serie") != args.end();
  if (temCertificado && !reinfctl::AplicarOpcoesCertificado(args, ssl, erro)) return reinfctl::Fail(erro);
  TReinfDonoAvulso dono(ssl);
  dono.versaoDF = versao;
  dono.pathSchemas = reinfctl::PastaSchemas(args);
  // Every known option has been taken by this point, so anything left is an error.
  if (!args.empty()) return reinfctl::Fail("argumento inesperado: " + args[0]);
  // Every kind except R-9000 may be generated without a signature.
  if (!temCertificado && amostra->Tipo == teR9000)
    return reinfctl::Fail(
        "o R-9000 é assinado ao ser gerado: informe --pfx ARQUIVO --senha SENHA ou --serie NUMERO");

  TEventos eventos(&dono);
  // The sample fills one event of the list for the chosen variant. That reference supplies the
  // alerts and the XML below.
  TReinfEvento& evento = amostra->Preencher(eventos.ReinfEventos, variante);
  if (temCertificado)
    eventos.GerarXMLs();  // generate, sign, validate
  else
    eventos.Gerar();

  // Alerts go to standard error so they never mix with the XML on standard output.
  for (const auto& alerta : evento.Gerador.ListaDeAlertas) std::cerr << "alerta: " << alerta << "\n";
  if (saida.empty()) {
    std::cout << evento.XML() << "\n";
  } else {
    std::ofstream out(saida, std::ios::binary | std::ios::trunc);
    out << evento.XML() << "\n";
    out.close();
    // The stream is tested after close, so a failed write or flush is reported.
    if (!out) return reinfctl::Fail("não foi possível gravar " + saida);
    std::cerr << nome << " (" << variante << ", leiaute " << VersaoReinfToStr(versao) << ")"
              << (temCertificado ? " assinado e válido" : " sem assinatura") << ": " << saida << "\n";
  }
  return 0;
}

reinfctl::RegisterCommand reg({"sample",
                               "KIND [--versao V] [--variante X] [--pfx F --senha S | --serie N [--pin P]] "
                               "[--schemas DIR] [--out FILE]",
                               "escreve um evento completo de exemplo (assinado e validado com certificado)",
                               Run});

}  // namespace
