/*
 * Sets the batch-consultation spacing from the command line, sends the component's events as
 * asynchronous batches and consults one batch by its protocol. Each batch's answer record is
 * printed into a buffer by ImprimirRetLoteAssincrono, then re-emitted line by line with a
 * "lote[i]." prefix so fields of different batches stay apart. Outcomes of all batches are folded
 * into three flags that pick a single exit code.
 */
#include "EnvioAssincrono.h"

#include <iostream>
#include <sstream>

#include "Command.h"
#include "ImpressaoResposta.h"

namespace reinfctl {

// Each option found is removed from args and written through its pointer into ConsultaLote; absent
// options keep the configured value. The first bad value returns false, with earlier options
// already applied.
bool AplicarOpcoesConsultaLote(std::vector<std::string>& args, TZIVuReinf& reinf, std::string& erro) {
  TConsultaLoteConf& c = reinf.Configuracoes().ConsultaLote;
  const std::pair<const char*, int*> opcoes[] = {{"--espera-inicial", &c.PrimeiraEspera},
                                                 {"--espera-maxima", &c.EsperaMaxima},
                                                 {"--tempo-maximo", &c.TempoMaximo}};
  for (const auto& [nome, campo] : opcoes) {
    std::string valor;
    if (!TakeOption(args, nome, valor)) continue;
    try {
      std::size_t usados = 0;
      const int ms = std::stoi(valor, &usados);
      // std::stoi stops at the first non-digit, so "500ms" yields 500 with usados 3; comparing
      // usados with the length rejects it, as it rejects negatives. Out-of-range numbers throw
      // from stoi and get the same message.
      if (usados != valor.size() || ms < 0) throw std::invalid_argument(valor);
      *campo = ms;
    } catch (...) {
      erro = std::string(nome) + " deve ser um número de milissegundos";
      return false;
    }
  }
  return true;
}

int EnviarAssincrono(TZIVuReinf& reinf) {
  const std::vector<TResultadoLoteAssincrono> lotes = reinf.EnviarAssincrono();
  bool falhou = false, recusado = false, inacabado = false;
  for (std::size_t i = 0; i < lotes.size(); ++i) {
    const TResultadoLoteAssincrono& lote = lotes[i];
    // For the third batch (i = 2) the prefix is "lote[2].".
    const std::string prefixo = "lote[" + std::to_string(i) + "].";
    std::cout << prefixo << "Protocolo = " << lote.Protocolo << "\n"
              << prefixo << "StatusHTTP = " << lote.StatusHTTP << "\n";
    if (lote.Retorno) {
      std::ostringstream campos;
      ImprimirRetLoteAssincrono(campos, *lote.Retorno);
      // The record's lines are split so that every one of them, not only the first, gets the batch
      // prefix.
      std::istringstream linhas(campos.str());
      for (std::string linha; std::getline(linhas, linha);) std::cout << prefixo << linha << "\n";
    } else {
      // A batch with no answer record still gets one line, so every index appears in the output.
      std::cout << prefixo << "Enviado = false\n";
    }
    if (!lote.NaoEnviadoPorque.empty()) {
      std::cerr << "reinfctl: lote " << i << " não enviado (" << lote.Eventos.size()
                << " evento(s)): " << lote.NaoEnviadoPorque << "\n";
      inacabado = true;
    }
    // A cdResposta of 0 or ErroInterno counts as a failure (exit 1); any other code counts as a
    // refusal the service explained (exit 4).
    if (!lote.Erro.empty()) {
      std::cerr << "reinfctl: lote " << i << ": " << lote.Erro << "\n";
      // A refusal the service explained (a batch or query with occurrences) against a failure.
      const int cd = lote.cdResposta();
      (cd == 0 || cd == CdRespostaLote::ErroInterno ? falhou : recusado) = true;
    } else if (!lote.Protocolo.empty() && !lote.Processado()) {
      // The batch has a protocol but no processing result, so it can be consulted again later.
      std::cerr << "reinfctl: lote " << i
                << " ainda em processamento: consulte-o depois com reinfctl consult protocolo "
                << lote.Protocolo << "\n";
      inacabado = true;
    }
    // Only events the service answered and did not accept are reported; unanswered events add
    // nothing here.
    for (const auto& ev : lote.ResultadosEventos())
      if (ev.Respondido && !ev.Aceito) {
        std::cerr << "reinfctl: lote " << i << ": " << TipoEventoToStr(ev.TipoEvento) << " " << ev.Id
                  << " recusado" << (ev.descRetorno.empty() ? "" : ": " + ev.descRetorno) << "\n";
        for (const auto& oc : ev.Ocorrencias)
          std::cerr << "reinfctl:   " << oc.codResp << " - " << oc.dscResp << "\n";
        recusado = true;
      }
  }
  // Precedence: any failure wins over refusals, and refusals win over unfinished batches. For
  // example, batch 0 refused and batch 1 still in processing gives 4.
  return falhou ? 1 : recusado ? 4 : inacabado ? 5 : 0;
}

int ConsultarLoteAssincrono(TZIVuReinf& reinf, const std::string& protocolo, bool aguardar) {
  // This function always returns 0, so a failed consultation must reach the caller as an
  // exception.
  reinf.ConsultarLoteAssincrono(protocolo, aguardar);
  // Reads the record left by the call above on the asynchronous services, so that call must come
  // first.
  ImprimirRetLoteAssincrono(std::cout, reinf.WebServicesAssincronos().ConsultaLote().Retorno());
  return 0;
}

}  // namespace reinfctl
