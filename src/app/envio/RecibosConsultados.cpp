/*
 * Works out which receipt keys to ask the service about and writes each consulted receipt back
 * through the send record. ChavesDosEnvios builds the keys from the events recorded for a kind and
 * period, keeping one key per consultation path. GravarReciboConsultado finds the sent event by Id
 * and records it as accepted before touching any table. It then replays that send's receipt and
 * mark writes on the company tables, marking each one done in the record, and returns a line per
 * outcome for the listing.
 */
#include "RecibosConsultados.h"

#include <algorithm>

#include "EscritasAceite.h"
#include "Utilitarios.h"

namespace app {

namespace {

// The writes that put a receipt or a mark on rows: those a consulted receipt may repeat. Clearing an
// excluded receipt or the whole base is never done again from a consultation.
bool EscreveRecibo(TAcaoEscrita a) {
  return a == TAcaoEscrita::Recibo || a == TAcaoEscrita::ReciboPeriodo ||
         a == TAcaoEscrita::ReciboRetificado || a == TAcaoEscrita::MarcaR1000 ||
         a == TAcaoEscrita::MarcaR1070;
}

}  // namespace

std::vector<TChaveConsultaRecibo> ChavesDosEnvios(TRegistroEnvios* registro, TTipoEvento tipo,
                                                  const std::string& perApur,
                                                  const std::string& contribuinte) {
  std::vector<TChaveConsultaRecibo> r;
  std::vector<std::string> caminhos;
  // Fills in the contributor, then drops a key whose consultation path is already taken. Two
  // events with the same key are asked about once, and keys keep the order they were first found
  // in.
  auto juntar = [&](TChaveConsultaRecibo c) {
    c.nrInsc = contribuinte;
    std::string caminho;
    try {
      caminho = CaminhoConsultaRecibo(c);
    } catch (const std::exception&) {
      return;  // an event whose key cannot be asked for (a value the path refuses)
    }
    if (std::find(caminhos.begin(), caminhos.end(), caminho) != caminhos.end()) return;
    caminhos.push_back(caminho);
    r.push_back(std::move(c));
  };
  // A kind asked about by period alone gets its single key without looking at the record, which is
  // why this comes before the null check.
  if (!ConsultaReciboTemChave(tipo)) {
    TChaveConsultaRecibo c;
    c.Tipo = tipo;
    c.perApur = perApur;
    juntar(c);
    return r;
  }
  // Without a record there are no sent events, so a keyed kind yields no keys.
  if (!registro) return r;
  for (const auto& envio : registro->EnviosComTipo(tipo))
    for (const auto& ev : envio.Eventos) {
      // A send that holds this kind may also hold events of other kinds.
      if (ev.Tipo != tipo) continue;
      auto c = ChaveConsultaDoEvento(tipo, ev.XML);
      if (!c) continue;
      // The period comes from perApur, or else from the first seven characters of dtApur
      // ("AAAA-MM-DD" gives "AAAA-MM"). An event whose period PeriodoApuracao does not accept is
      // left out.
      const auto per = PeriodoApuracao(c->perApur.empty() ? c->dtApur.substr(0, 7) : c->perApur);
      if (per && *per == perApur) juntar(*c);
    }
  return r;
}

TGravacaoRecibos GravarReciboConsultado(TsDM& dm, TRegistroEnvios& registro, TTipoEvento tipo,
                                        const TReciboConsultado& recibo) {
  TGravacaoRecibos g;
  if (!recibo.Ativo()) {
    g.Linhas.push_back("   Não gravado: o evento está " + recibo.Situacao + ".");
    return g;
  }
  // Ids are compared without their prefix, as the record stores them.
  const std::string id = IdSemPrefixo(recibo.Id);
  // Sends come newest first, and the loop returns inside the first send that holds the Id, so only
  // that send is written.
  for (const auto& envio : registro.EnviosComTipo(tipo)) {
    const TEventoRegistrado* ev = envio.Evento(id);
    if (!ev) continue;
    const auto mesmoTipo = std::count_if(envio.Eventos.begin(), envio.Eventos.end(),
                                         [&](const TEventoRegistrado& e) { return e.Tipo == ev->Tipo; });
    if (mesmoTipo > 1) {
      // The record's writes name the kind, not the event: with two of a kind the rows are not known.
      g.Linhas.push_back("   Não gravado: o envio nº " + std::to_string(envio.Numero) + " tem mais de um " +
                         TipoEventoToStr(ev->Tipo) + ".");
      return g;
    }
    // The outcome is recorded before any table write. It is skipped when the event is already
    // accepted with this same receipt, so a repeated consultation leaves the row as it is.
    if (ev->Estado != TEstadoEvento::Aceito || ev->Recibo != recibo.nrRecibo) {
      TEventoRegistrado aceito = *ev;
      aceito.Estado = TEstadoEvento::Aceito;
      aceito.Recibo = recibo.nrRecibo;
      aceito.CodRetorno = "0";
      aceito.DescRetorno = "recibo obtido pela consulta de recibos";
      registro.RegistrarEvento(envio.Numero, aceito);
    }
    bool alguma = false;
    // The index i is the write's position in the send, which is the key MarcarEscritaFeita uses.
    for (size_t i = 0; i < envio.Escritas.size(); ++i) {
      const TEscritaAceite& w = envio.Escritas[i];
      if (w.Evento != ev->Tipo || !EscreveRecibo(w.Acao)) continue;
      alguma = true;
      const std::string escrita = DescreverEscrita(w, recibo.nrRecibo);
      try {
        // A write that touches no row is still marked done; the line then explains why no row was
        // found.
        const int linhas = AplicarEscrita(dm, w, recibo.nrRecibo);
        registro.MarcarEscritaFeita(envio.Numero, i);
        g.Linhas.push_back(
            "   " + (linhas == 0 ? SemLinhaParaEscrita(w, recibo.nrRecibo)
                                 : "Gravado: " + escrita + " em " + std::to_string(linhas) + " registro(s)"));
      } catch (const std::exception& e) {
        // A failed write stays unmarked in the record and the loop goes on with the remaining
        // writes.
        g.Falhou = true;
        g.Linhas.push_back("   A gravação de " + escrita + " falhou: " + e.what());
      }
    }
    if (!alguma)
      g.Linhas.push_back("   Envio nº " + std::to_string(envio.Numero) +
                         ": nenhuma tabela guarda este recibo.");
    return g;
  }
  // No recorded send holds this Id.
  g.Linhas.push_back("   Evento não enviado por esta pasta: listado, não gravado.");
  return g;
}

}  // namespace app
