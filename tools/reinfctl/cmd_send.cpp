// reinfctl send FILE... --servicos INI (--pfx F --senha S | --serie N [--pin P]) [--versao V]
//                       [--ambiente 1|2] [--schemas DIR] [other service options]
//
// Sends event documents as one batch, as the program does: each file is read into the event
// list of its kind (a document without a signature is signed and validated against its schema
// there), the batch is built, posted to the reception service of the table and its answer read.
// The batch answer record is printed one field per line, as read-answer prints it. More than 100
// events go in several batches, each answer after a line "# lote N de M".
// Exit codes: 0 every event was accepted (or is being processed); 4 the service answered with a
// rejection (of the batch or of an event); 3 a value of the answer could not be read (listed on
// standard error; the rest is printed); 1 the send failed (message on standard error; the answers
// of the batches sent before are printed); 2 wrong arguments.
// With a layout 2.x (--versao 2_01_02) the events go through the asynchronous REST batch
// (EnvioAssincrono.h): batches of at most 50, each consulted until processed, printed per batch;
// there 1 also means a consultation failed, and 5 that a batch was left in processing or never
// posted (each said on standard error).
#include <fstream>
#include <iostream>
#include <sstream>

#include "Command.h"
#include "EnvioAssincrono.h"
#include "ImpressaoResposta.h"
#include "OpcoesServico.h"
#include "PastaSchemas.h"
#include "ZIVuReinf.h"
#include "pcnReinfNovoEvento.h"

namespace {

int Enviar(const std::vector<std::string>& argumentos) {
  std::vector<std::string> args = argumentos;
  std::string erro;
  TZIVuReinf reinf;
  reinf.Configuracoes().Arquivos().SetPathSchemas(reinfctl::PastaSchemas(args));
  if (!reinfctl::AplicarOpcoesServico(args, reinf, erro) ||
      !reinfctl::AplicarOpcoesConsultaLote(args, reinf, erro)) {
    std::cerr << "reinfctl: " << erro << "\n";
    return 2;
  }
  if (args.empty()) {
    std::cerr << "reinfctl: informe um ou mais arquivos de evento\n";
    return 2;
  }
  for (const auto& a : args)
    if (a.starts_with("--")) {
      std::cerr << "reinfctl: opção desconhecida: " << a << "\n";
      return 2;
    }

  try {
    reinf.Eventos().Clear();
    for (const auto& arquivo : args) {
      std::ifstream in(arquivo, std::ios::binary);
      if (!in) return reinfctl::Fail("não foi possível ler " + arquivo);
      std::ostringstream ss;
      ss << in.rdbuf();
      bool ok = false;
      const TTipoEvento tipo = StringXMLToTipoEvento(ok, ss.str());
      TReinfEvento* ev = ok ? NovoEventoReinf(reinf.Eventos().ReinfEventos, tipo) : nullptr;
      if (!ev) return reinfctl::Fail(arquivo + ": não é um evento que este programa envia");
      ev->SetXML(ss.str());
    }
    if (LeiauteAssincrono(reinf.Configuracoes().Geral().VersaoDF)) return reinfctl::EnviarAssincrono(reinf);
  } catch (const std::exception& e) {
    return reinfctl::Fail(e.what());
  }

  std::string falha;
  try {
    reinf.Enviar();
  } catch (const std::exception& e) {
    falha = e.what();
  }
  // Every batch answered before a failure is printed too: its receipts are the service's.
  TEnvioLote& envio = reinf.WebServices().EnvioLote();
  const int lotes = envio.QuantidadeLotes() - (falha.empty() ? 0 : 1);
  bool aceito = lotes > 0, lidoPorInteiro = true;
  for (int i = 0; i < lotes; ++i) {
    const TRetEnvioLote& r = envio.RetornoLote(i);
    if (envio.QuantidadeLotes() > 1)
      std::cout << "# lote " << i + 1 << " de " << envio.QuantidadeLotes() << "\n";
    reinfctl::ImprimirRetEnvioLote(std::cout, r);
    aceito = aceito && r.Status.Ocorrencias.Count() == 0 && r.evento.Count() > 0;
    for (const auto& ev : r.evento) {
      const std::string& cd = ev.evtTotal.IdeStatus.cdRetorno;
      aceito = aceito && (cd == "0" || cd == "2");
    }
    for (const auto& erro : r.ErrosLeitura) {
      std::cerr << "reinfctl: resposta lida só em parte: " << erro << "\n";
      lidoPorInteiro = false;
    }
    for (const auto& aviso : r.Avisos) std::cerr << "reinfctl: " << aviso << "\n";
  }
  std::cout.flush();
  if (!falha.empty()) return reinfctl::Fail(falha);
  if (!lidoPorInteiro) return 3;
  return aceito ? 0 : 4;
}

const reinfctl::RegisterCommand registro({
    "send",
    "FILE... --servicos INI (--pfx F --senha S | --serie N) [--versao V] [--ambiente 1|2] [--schemas DIR] "
    "[--ca F] [--pasta DIR] [--espera-inicial MS] [--espera-maxima MS] [--tempo-maximo MS]",
    "assina (se preciso), valida e envia eventos como um lote; imprime a resposta do lote",
    &Enviar,
});

}  // namespace
