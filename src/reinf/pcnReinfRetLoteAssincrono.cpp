#include "pcnReinfRetLoteAssincrono.h"

#include "pcnReinfRetEventos.h"

namespace {

std::string Str(TLeitor& l, std::string_view tag) {
  return l.rCampo(tcStr, tag).AsString();
}

bool Existe(TLeitor& l, int nivel, std::string_view grupo, int item = 1) {
  return !l.ExtraiGrupo(nivel, grupo, "", item).empty();
}

// The children of a group: between the end of its start tag and its closing tag (the group runs
// up to the first closing tag of its name, so the closing tag ends it).
std::string_view Interior(std::string_view grupo) {
  const std::size_t abre = grupo.find('>');
  const std::size_t fecha = grupo.rfind("</");
  if (abre == std::string_view::npos || fecha == std::string_view::npos || fecha < abre) return {};
  return grupo.substr(abre + 1, fecha - abre - 1);
}

}  // namespace

bool TRetLoteAssincrono::LerXml() {
  TLeitor& l = Leitor;
  try {
    if (!Existe(l, 1, "retornoLoteEventosAssincrono")) return true;

    if (Existe(l, 2, "ideContribuinte")) {
      IdeContribuinte.TpInsc = pcnRetLeitura::LerTpInsc(l, "tpInsc");
      IdeContribuinte.NrInsc = Str(l, "nrInsc");
    }
    if (Existe(l, 2, "status")) {
      Status.cdResposta = static_cast<int>(l.rCampo(tcInt, "cdResposta").AsInteger());
      Status.descResposta = Str(l, "descResposta");
      if (Existe(l, 3, "ocorrencias")) {
        for (int k = 1; Existe(l, 4, "ocorrencia", k); ++k) {
          TOcorrenciaLoteCollectionItem& oc = Status.ocorrencias.New();
          oc.codigo = Str(l, "codigo");
          oc.descricao = Str(l, "descricao");
          oc.tipo = static_cast<int>(l.rCampo(tcInt, "tipo").AsInteger());
          oc.localizacao = Str(l, "localizacao");
        }
      }
    }
    if (Existe(l, 2, "dadosRecepcaoLote")) {
      DadosRecepcaoLote.protocoloEnvio = Str(l, "protocoloEnvio");
      DadosRecepcaoLote.versaoAplicativoRecepcao = Str(l, "versaoAplicativoRecepcao");
      DadosRecepcaoLote.dhRecepcao = l.rCampo(tcDatHor, "dhRecepcao").AsDateTime();
    }
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(std::string("lote: ") + e.what());
  }
  try {
    if (Existe(l, 2, "dadosProcessamentoLote"))
      versaoAplicativoProcessamentoLote = Str(l, "versaoAplicativoProcessamentoLote");
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(std::string("lote: ") + e.what());
  }
  // Each event on its own: what one event's answer holds never stops the reading of the next.
  if (!Existe(l, 2, "retornoEventos")) return ErrosLeitura.empty();
  for (int k = 1; Existe(l, 3, "evento", k); ++k) {
    TRetornoEventoLoteCollectionItem& ev = RetornoEventos.New();
    ev.Id = l.rAtributo("Id=", "evento");
    ev.evtDupl = l.rAtributo("evtDupl=", "evento") == "true";
    if (!Existe(l, 4, "retornoEvento")) continue;
    ev.RetornoEvento.LerXml(Interior(l.Grupo));
    for (const auto& erro : ev.RetornoEvento.ErrosLeitura) ErrosLeitura.push_back(ev.Id + ": " + erro);
  }
  return ErrosLeitura.empty();
}

const TRetornoEventoLoteCollectionItem* TRetLoteAssincrono::Evento(const std::string& Id) const {
  for (const auto& ev : RetornoEventos)
    if (ev.Id == Id) return &ev;
  return nullptr;
}
