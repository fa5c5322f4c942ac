// Administration of the simulator for tests: what the service holds, and the processing of what it
// keeps waiting, done at once so that a test waits on it instead of sleeping.
#include <mutex>

#include "SimService.h"
#include "SimServiceUtil.h"

namespace sim {

namespace {

std::string OuTraco(const std::string& s) {
  return s.empty() ? "-" : s;
}

}  // namespace

std::string Service::EventosGuardados() {
  std::vector<EventRow> eventos;
  {
    std::lock_guard<std::mutex> lock(mu_);
    eventos = state_.AllEvents();
  }
  std::string r;
  for (const EventRow& e : eventos)
    r += e.id + " R-" + e.tp + " " + OuTraco(e.perApur) + " " + OuTraco(e.recibo) + " " +
         PalavraSituacao(e.situacao) + "\n";
  return r;
}

std::string Service::ProcessarAgora() {
  int lotes = 0, fechamentos = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    const long long agora = NowMs();
    lotes = state_.MakeAsyncBatchesDue(agora);
    fechamentos = state_.FinishClosings(agora);
  }
  ProcessarLotesAssincronos();
  return "lotes " + std::to_string(lotes) + "\nfechamentos " + std::to_string(fechamentos) + "\n";
}

}  // namespace sim
