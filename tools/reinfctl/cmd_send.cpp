// reinfctl send FILE... --servicos INI (--pfx F --senha S | --serie N [--pin P]) [--versao V]
//                       [--ambiente 1|2] [--schemas DIR] [other service options]
//
// Sends event documents as one batch, as the program does: each file is read into the event
// list of its kind (a document without a signature is signed and validated against its schema
// there), the batch is built, posted to the reception service of the table and its answer read.
// The batch answer record is printed one field per line, as read-answer prints it.
// Exit codes: 0 every event was accepted (or is being processed); 4 the service answered with a
// rejection (of the batch or of an event); 1 the send failed (message on standard error);
// 2 wrong arguments.
// With a layout 2.x (--versao 2_01_02) the events go through the asynchronous REST batch
// (EnvioAssincrono.h): batches of at most 50, each consulted until processed, printed per batch.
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
  if (!reinfctl::AplicarOpcoesServico(args, reinf, erro) || !reinfctl::AplicarOpcoesConsultaLote(args, reinf, erro)) {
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
    reinf.Enviar();
  } catch (const std::exception& e) {
    return reinfctl::Fail(e.what());
  }

  const TRetEnvioLote& r = reinf.WebServices().EnvioLote().RetEnvioLote();
  reinfctl::ImprimirRetEnvioLote(std::cout, r);
  bool aceito = r.Status.Ocorrencias.Count() == 0 && r.evento.Count() > 0;
  for (const auto& ev : r.evento) {
    const std::string& cd = ev.evtTotal.IdeStatus.cdRetorno;
    aceito = aceito && (cd == "0" || cd == "2");
  }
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
