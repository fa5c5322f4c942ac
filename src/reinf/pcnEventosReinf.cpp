#include "pcnEventosReinf.h"

#include <stdexcept>

#include "ZIVuDFeException.h"
#include "pcnParalelo.h"
#include "pcnTexto.h"

TReinfEventos::TReinfEventos(TReinfDono* AZIVuReinf) : FZIVuReinf(AZIVuReinf) {
  if (!AZIVuReinf) throw EZIVuReinfException("Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.");
}

TReinfEventos::~TReinfEventos() = default;

std::size_t TReinfEventos::Posicao(TTipoEvento tipo) {
  for (std::size_t i = 0; i < Ordem.size(); ++i)
    if (Ordem[i] == tipo) return i;
  throw std::out_of_range("TReinfEventos: tipo de evento sem lista");
}

TReinfCollectionBase* TReinfEventos::Lista(TTipoEvento tipo) const {
  for (std::size_t i = 0; i < Ordem.size(); ++i)
    if (Ordem[i] == tipo) return FListas[i].get();
  return nullptr;
}

void TReinfEventos::Clear() {
  for (auto& lista : FListas)
    if (lista) lista->Clear();
}

std::vector<std::pair<TTipoEvento, TReinfEvento*>> TReinfEventos::EmOrdem() const {
  std::vector<std::pair<TTipoEvento, TReinfEvento*>> eventos;
  ParaCada([&](TTipoEvento tipo, TReinfEvento& evento, int) { eventos.emplace_back(tipo, &evento); });
  return eventos;
}

// Each event is written, signed and validated on its own: its generator and documents are its
// own, what it reads of the owner is read before the threads start or only read, the facade signs
// with a key it only reads (loaded before the threads start) and the schema cache hands out
// compiled schemas that validation only reads.
void TReinfEventos::Gerar() {
  const auto eventos = EmOrdem();
  TDFeSSL& ssl = FZIVuReinf->SSL();
  // An R-9000 is signed and validated as it is written (its document goes through the XML setter,
  // which reads the owner's settings per event): a list holding one is written in list order.
  const TReinfCollectionBase* exclusoes = Lista(teR9000);
  const int tarefas = exclusoes && exclusoes->Count() > 0 ? 1 : Paralelismo;
  ParaCadaEmParalelo(eventos.size(), tarefas, [&](std::size_t i) { eventos[i].second->GerarXML(); });
  // The facade's namespace as writing the events in list order leaves it.
  if (!eventos.empty() && !eventos.back().second->NameSpace().empty())
    ssl.NameSpaceURI = eventos.back().second->NameSpace();
}

void TReinfEventos::Assinar() {
  const auto eventos = EmOrdem();
  TDFeSSL& ssl = FZIVuReinf->SSL();
  int tarefas = Paralelismo;
  if (!ssl.AssinaturaConcorrente()) tarefas = 1;
  // The certificate is loaded once, here, as the first signature would load it.
  if (TarefasParalelas(tarefas, eventos.size()) > 1) ssl.CarregarCertificadoSeNecessario();
  ParaCadaEmParalelo(eventos.size(), tarefas, [&](std::size_t i) {
    auto [tipo, evento] = eventos[i];
    // The signed text holds a signature, so the setter only stores it.
    evento->SetXML(evento->Assinar(evento->XML(), TipoEventoToStrEvento(tipo)));
  });
}

void TReinfEventos::Validar() {
  const auto eventos = EmOrdem();
  const int tarefas = FZIVuReinf->SSL().ValidacaoConcorrente() ? Paralelismo : 1;
  const std::string pastaSchemas = eventos.empty() ? std::string() : FZIVuReinf->PathSchemas();
  ParaCadaEmParalelo(eventos.size(), tarefas, [&](std::size_t i) {
    auto [tipo, evento] = eventos[i];
    if (tipo != teR2070) evento->Validar(evento->schema, pastaSchemas);
  });
}

void TReinfEventos::SaveToFiles(const std::function<void(TTipoEvento, const std::string&, const std::string&,
                                                         const std::string&)>& onSalvo) {
  if (!FZIVuReinf->Salvar()) return;
  std::string pasta = FZIVuReinf->PathSalvar();
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  struct TArquivo {
    TTipoEvento tipo;
    TReinfEvento* evento;
    std::string idEvento, nome;
  };
  std::vector<TArquivo> arquivos;
  ParaCada([&](TTipoEvento tipo, TReinfEvento& evento, int i) {
    // Only the digits of the Id reach the file name, so a document from outside cannot steer it.
    const std::string idEvento = SomenteDigitos(evento.Id);
    arquivos.push_back(
        {tipo, &evento, idEvento, pasta + idEvento + "-" + TipoEventoToStr(tipo) + "-" + std::to_string(i)});
  });
  // Each file is its own; the saved files are then reported in list order.
  ParaCadaEmParalelo(arquivos.size(), Paralelismo,
                     [&](std::size_t i) { arquivos[i].evento->SaveToFile(arquivos[i].nome + ".xml"); });
  if (onSalvo)
    for (const auto& a : arquivos) onSalvo(a.tipo, a.nome, a.idEvento, a.evento->XML());
}

int TReinfEventos::Count() const {
  int total = 0;
  for (const auto& lista : FListas)
    if (lista) total += lista->Count();
  return total;
}
