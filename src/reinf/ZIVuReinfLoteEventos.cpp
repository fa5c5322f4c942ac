/*
 * Builds the batch document envioLoteEventos from the events held in the component's lists.
 * Documentos splits each stored XML into single documents, QuantidadeLotes divides their count by
 * MaximoEventos, and GerarXML refills this list's items with one batch's slice and then writes
 * XML. QuantidadeLotes and GerarXML each recompute Documentos when called.
 */
#include "ZIVuReinfLoteEventos.h"

#include "ZIVuDFeException.h"
#include "pcnEventosReinf.h"
#include "pcnTexto.h"

namespace {

const std::string kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kFimReinf = "</Reinf>";

}  // namespace

TLoteEventos::TLoteEventos(TReinfDono* AZIVuReinf, TReinfEventos& Eventos)
    : FZIVuReinf(AZIVuReinf), FEventos(Eventos) {
  // A null owner is refused here because GerarXML reads the layout version through it.
  if (!AZIVuReinf) throw EZIVuReinfException("Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.");
}

std::vector<std::pair<TTipoEvento, std::string>> TLoteEventos::Documentos() const {
  std::vector<std::pair<TTipoEvento, std::string>> docs;
  FEventos.ParaCada([&docs](TTipoEvento tipo, TReinfEvento& evento, int) {
    // A stored XML may hold more than one document: each piece runs up to its "</Reinf>".
    std::string resto = evento.XML();
    while (!resto.empty()) {
      const auto p = resto.find(kFimReinf);
      // Any remainder with no "</Reinf>" becomes the last piece as it stands.
      std::string peca = p == std::string::npos ? resto : resto.substr(0, p + kFimReinf.size());
      resto = p == std::string::npos
                  ? std::string()
                  : std::string(TextoAparado(std::string_view(resto).substr(p + kFimReinf.size())));
      docs.emplace_back(tipo, std::move(peca));
    }
  });
  return docs;
}

int TLoteEventos::QuantidadeLotes() const {
  const auto n = static_cast<int>(Documentos().size());
  // No events still count as one batch. With MaximoEventos 100, 250 documents give (250 + 99) /
  // 100 = 3.
  return n == 0 ? 1 : (n + MaximoEventos - 1) / MaximoEventos;
}

void TLoteEventos::GerarXML(int Lote) {
  Clear();
  const auto docs = Documentos();
  // For 250 documents, batch 2 starts at 200 and takes items 200 to 249.
  const std::size_t inicio = static_cast<std::size_t>(Lote) * MaximoEventos;
  for (std::size_t i = inicio; i < docs.size() && i < inicio + MaximoEventos; ++i) {
    auto& item = New();
    item.TipoEvento = docs[i].first;
    item.SetXML(docs[i].second);
  }

  std::string xml = "<Reinf xmlns=\"" + NameSpaceReinf("envioLoteEventos", FZIVuReinf->VersaoDF()) + "\">" +
                    "<loteEventos>";
  for (const auto& item : *this) {
    std::string doc = item.XML();
    // An XML declaration may only open a document, so the first UTF-8 declaration is removed
    // before the event is nested in <evento>.
    const auto p = doc.find(kDeclaracaoUTF8);
    if (p != std::string::npos) doc.erase(p, kDeclaracaoUTF8.size());
    xml += "<evento id=\"" + item.IDEvento() + "\"> " + doc + "</evento>";
  }
  xml += "</loteEventos></Reinf>";
  XML = std::move(xml);
}
