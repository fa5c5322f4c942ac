/*
 * Builds the REST batches of layout 2.x. Each stored event XML is split into documents at every
 * "</Reinf>"; each document loses its declaration and gets its id. Non-closing events are packed
 * in their original order up to the batch limit, and then each closing goes into a batch of its
 * own. Every batch's XML wraps its documents with the contributor's inscription.
 */
#include "ZIVuReinfLoteAssincrono.h"

#include <algorithm>

#include "ZIVuDFeException.h"
#include "pcnEventosReinf.h"
#include "pcnTexto.h"

namespace {

const std::string kFimReinf = "</Reinf>";

// The document without a leading XML declaration (the batch has the only one) and blanks.
std::string SemDeclaracao(std::string_view doc) {
  doc = TextoAparado(doc);
  // If the declaration has no "?>", the whole document becomes empty.
  if (doc.starts_with("<?xml")) {
    const auto fim = doc.find("?>");
    doc = fim == std::string_view::npos ? std::string_view{} : TextoAparado(doc.substr(fim + 2));
  }
  return std::string(doc);
}

// The value of the first id attribute of the document (the event element's), empty when none.
std::string IdDoEvento(const std::string& doc) {
  // A match counts only when whitespace comes before "id=", so "xid=" is skipped; the search is
  // case-sensitive. Example: `<evtX id="ID1">` gives "ID1", and an unclosed quote gives "".
  for (auto p = doc.find("id="); p != std::string::npos; p = doc.find("id=", p + 3)) {
    if (p == 0 || (doc[p - 1] != ' ' && doc[p - 1] != '\t' && doc[p - 1] != '\n' && doc[p - 1] != '\r'))
      continue;
    const char aspas = p + 3 < doc.size() ? doc[p + 3] : '\0';
    if (aspas != '"' && aspas != '\'') continue;
    const auto fim = doc.find(aspas, p + 4);
    if (fim == std::string::npos) return {};
    return doc.substr(p + 4, fim - p - 4);
  }
  return {};
}

}  // namespace

TInscricao IdeContribuinteLote(const std::string& IdContribuinte, TContribuinte Tipo) {
  TInscricao r;
  const std::string nr = SomenteDigitos(IdContribuinte);
  // Exactly 11 digits means CPF; any other count is taken as CNPJ. For a legal entity's CNPJ,
  // "12.345.678/0001-90" keeps only "12345678".
  r.TpInsc = nr.size() == 11 ? tiCPF : tiCNPJ;
  r.NrInsc = r.TpInsc == tiCNPJ && Tipo == tcPessoaJuridica ? nr.substr(0, 8) : nr;
  return r;
}

std::string GerarXMLLoteAssincrono(const TInscricao& Contribuinte,
                                   const std::vector<TEventoLoteAssincrono>& Eventos) {
  // An empty batch, or one over kMaxEventosLoteAssincrono events, throws instead of building a
  // document.
  if (Eventos.empty()) throw EZIVuReinfException("Nenhum evento para enviar no lote.");
  if (Eventos.size() > static_cast<std::size_t>(kMaxEventosLoteAssincrono))
    throw EZIVuReinfException("O lote assíncrono aceita no máximo " +
                              std::to_string(kMaxEventosLoteAssincrono) + " eventos.");
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"";
  xml += kNameSpaceEnvioLoteAssincrono;
  xml += "\"><envioLoteEventos><ideContribuinte><tpInsc>" + TpInscToStr(Contribuinte.TpInsc) +
         "</tpInsc><nrInsc>" + Contribuinte.NrInsc + "</nrInsc></ideContribuinte><eventos>";
  // Each document is inserted as it is, inside an evento element that carries its Id.
  for (const auto& e : Eventos) xml += "<evento Id=\"" + e.Id + "\">" + e.XML + "</evento>";
  xml += "</eventos></envioLoteEventos></Reinf>";
  return xml;
}

std::vector<TLoteAssincrono> GerarLotesAssincronos(TReinfEventos& Eventos, const TInscricao& Contribuinte,
                                                   int MaxPorLote) {
  // Example: a MaxPorLote of 0 or below becomes 1, and one above the limit becomes the limit.
  const std::size_t maximo = static_cast<std::size_t>(std::clamp(MaxPorLote, 1, kMaxEventosLoteAssincrono));
  std::vector<TEventoLoteAssincrono> todos;
  Eventos.ParaCada([&](TTipoEvento tipo, TReinfEvento& evento, int) {
    // A stored XML may hold more than one document: each piece runs up to its "</Reinf>".
    std::string_view resto = evento.XML();
    // Text left after the last "</Reinf>" becomes a piece of its own. An event without an id
    // throws, so no batch is built at all.
    while (!TextoAparado(resto).empty()) {
      const auto p = resto.find(kFimReinf);
      const std::string_view peca =
          p == std::string_view::npos ? resto : resto.substr(0, p + kFimReinf.size());
      resto = p == std::string_view::npos ? std::string_view{} : resto.substr(p + kFimReinf.size());
      TEventoLoteAssincrono e;
      e.TipoEvento = tipo;
      e.XML = SemDeclaracao(peca);
      e.Id = IdDoEvento(e.XML);
      if (e.Id.empty()) throw EZIVuReinfException("Evento " + TipoEventoToStr(tipo) + " sem o atributo id.");
      todos.push_back(std::move(e));
    }
  });

  // Closings go last, each in a batch of its own.
  const auto inicioFechamentos = std::stable_partition(
      todos.begin(), todos.end(),
      [](const TEventoLoteAssincrono& e) { return !EhFechamentoPeriodo(e.TipoEvento); });
  // stable_partition keeps the original order within both groups, and this index marks where the
  // closings start.
  const auto primeiroFechamento = static_cast<std::size_t>(inicioFechamentos - todos.begin());

  std::vector<TLoteAssincrono> lotes;
  for (std::size_t i = 0; i < todos.size();) {
    // Example: 120 ordinary events, 2 closings and a maximum of 50 give [0,50), [50,100),
    // [100,120), [120,121) and [121,122); a batch never reaches past the first closing.
    const std::size_t fim = i < primeiroFechamento ? std::min(primeiroFechamento, i + maximo) : i + 1;
    TLoteAssincrono lote;
    lote.Eventos.assign(std::make_move_iterator(todos.begin() + static_cast<std::ptrdiff_t>(i)),
                        std::make_move_iterator(todos.begin() + static_cast<std::ptrdiff_t>(fim)));
    lote.XML = GerarXMLLoteAssincrono(Contribuinte, lote.Eventos);
    lotes.push_back(std::move(lote));
    i = fim;
  }
  return lotes;
}
