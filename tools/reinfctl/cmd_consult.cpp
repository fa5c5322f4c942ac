// reinfctl consult protocolo PROTOCOLO [service options]
// reinfctl consult recibo TIPO [--periodo AAAA-MM] [--estab N] [--prestador N] [--tomador N]
//                              [--data AAAA-MM-DD] [service options]
//
// Consults the service: the totals of a closing by its protocol (R-5011), or the receipts of an
// event kind (TIPO as "R-2010" or "2010"). The service options are those of OpcoesServico.h. The
// answer record is printed one field per line, as read-answer prints it.
// Exit codes: 0 the answer was read; 1 the call failed (the message is on standard error);
// 2 wrong arguments.
// With a layout 2.x (--versao 2_01_02) "protocolo" consults the asynchronous batch of that
// protocol (REST) and prints its answer record; --aguardar consults until the batch is processed
// (spacing as in send: --espera-inicial, --espera-maxima, --tempo-maximo).
#include <iostream>

#include "Command.h"
#include "EnvioAssincrono.h"
#include "ImpressaoResposta.h"
#include "OpcoesServico.h"
#include "ZIVuReinf.h"
#include "pcnConversaoReinf.h"

namespace {

int Uso() {
  std::cerr
      << "uso: reinfctl consult protocolo PROTOCOLO | recibo TIPO [--periodo AAAA-MM] [--estab N] "
         "[--prestador N] [--tomador N] [--data AAAA-MM-DD] --servicos INI (--pfx F --senha S | --serie N) "
         "[--versao V] [--ambiente 1|2]\n";
  return 2;
}

int Consultar(const std::vector<std::string>& argumentos) {
  std::vector<std::string> args = argumentos;
  std::string periodo, estab, prestador, tomador, data, erro;
  reinfctl::TakeOption(args, "--periodo", periodo);
  reinfctl::TakeOption(args, "--estab", estab);
  reinfctl::TakeOption(args, "--prestador", prestador);
  reinfctl::TakeOption(args, "--tomador", tomador);
  const bool temData = reinfctl::TakeOption(args, "--data", data);
  const bool aguardar = reinfctl::TakeFlag(args, "--aguardar");

  TZIVuReinf reinf;
  if (!reinfctl::AplicarOpcoesServico(args, reinf, erro) ||
      !reinfctl::AplicarOpcoesConsultaLote(args, reinf, erro)) {
    std::cerr << "reinfctl: " << erro << "\n";
    return 2;
  }
  if (args.size() != 2) return Uso();

  try {
    if (args[0] == "protocolo" && LeiauteAssincrono(reinf.Configuracoes().Geral().VersaoDF))
      return reinfctl::ConsultarLoteAssincrono(reinf, args[1], aguardar);
    if (args[0] == "protocolo") {
      reinf.Consultar(args[1]);
      reinfctl::ImprimirRetConsulta(std::cout, reinf.WebServices().Consultar().RetConsulta());
      return 0;
    }
    if (args[0] == "recibo") {
      std::string nome = args[1];
      if (!nome.starts_with("R-")) nome = "R-" + nome;
      bool ok = false;
      const TTipoEvento tipo = StrToTipoEvento(ok, nome);
      if (!ok) return reinfctl::Fail("tipo de evento desconhecido: " + args[1]);
      TDateTime dtApur = 0;
      if (temData) {
        int a = 0, m = 0, d = 0;
        if (std::sscanf(data.c_str(), "%4d-%2d-%2d", &a, &m, &d) != 3 || !IsValidDate(a, m, d))
          return reinfctl::Fail("data inválida: " + data);
        dtApur = EncodeDateTime(a, m, d);
      }
      reinf.ConsultaReciboEvento(periodo, tipo, estab, prestador, tomador, dtApur);
      reinfctl::ImprimirRetConsulta(std::cout, reinf.WebServices().ConsultarReciboEvento().RetConsulta());
      return 0;
    }
  } catch (const std::exception& e) {
    return reinfctl::Fail(e.what());
  }
  return Uso();
}

const reinfctl::RegisterCommand registro({
    "consult",
    "protocolo PROTOCOLO [--aguardar] | recibo TIPO [--periodo P] [--estab N] [--prestador N] [--tomador N] "
    "[--data D] --servicos INI (--pfx F --senha S | --serie N) [--versao V] [--ambiente 1|2] [--ca F] "
    "[--pasta DIR]",
    "consulta o serviço: totais de um fechamento pelo protocolo (R-5011), recibos de um tipo de evento, ou "
    "(leiaute 2.x) o lote assíncrono do protocolo",
    &Consultar,
});

}  // namespace
