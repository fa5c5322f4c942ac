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
  if (!AZIVuReinf) throw EZIVuReinfException("Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.");
}

void TLoteEventos::GerarXML() {
  Clear();
  FEventos.ParaCada([this](TTipoEvento tipo, TReinfEvento& evento, int) {
    // A stored XML may hold more than one document: each piece runs up to its "</Reinf>".
    std::string resto = evento.XML();
    while (!resto.empty()) {
      const auto p = resto.find(kFimReinf);
      const std::string peca = p == std::string::npos ? resto : resto.substr(0, p + kFimReinf.size());
      resto = p == std::string::npos ? std::string() : std::string(TextoAparado(std::string_view(resto).substr(p + kFimReinf.size())));
      auto& item = New();
      item.TipoEvento = tipo;
      item.SetXML(peca);
    }
  });

  std::string xml = "<Reinf xmlns=\"" + NameSpaceReinf("envioLoteEventos", FZIVuReinf->VersaoDF()) + "\">" +
                    "<loteEventos>";
  for (const auto& item : *this) {
    std::string doc = item.XML();
    const auto p = doc.find(kDeclaracaoUTF8);
    if (p != std::string::npos) doc.erase(p, kDeclaracaoUTF8.size());
    xml += "<evento id=\"" + item.IDEvento() + "\"> " + doc + "</evento>";
  }
  xml += "</loteEventos></Reinf>";
  XML = std::move(xml);
}
