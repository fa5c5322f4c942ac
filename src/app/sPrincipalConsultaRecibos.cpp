// The receipt consultation of layout 2.x: the REST service answers per key (kind, contributor,
// period and the kind's establishment, provider, service taker...). The keys are those of the events
// this company folder sent of the kind and period (its send record); each answer is listed, kept in
// DocREINF as it came, and (with --gravar-recibos) each receipt of an event this folder sent is
// written into that event's rows.
#include <filesystem>
#include <fstream>

#include "RetornoEnvioAssincrono.h"
#include "Utilitarios.h"
#include "envio/RecibosConsultados.h"
#include "sPrincipal.h"

namespace app {

namespace {

// DocREINF/recibos-R2010-2021-08-1.xml: the answer as the service gave it (the names hold only the
// kind, the checked period and a counter).
void GuardarResposta(const std::string& pasta, TTipoEvento tipo, const std::string& perApur, size_t n,
                     const std::string& xml) {
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  std::string evento = TipoEventoToStr(tipo);
  std::erase(evento, '-');
  const std::string nome = "recibos-" + evento + "-" + perApur + "-" + std::to_string(n) + ".xml";
  std::ofstream(std::filesystem::path(pasta) / nome, std::ios::binary | std::ios::trunc) << xml;
}

}  // namespace

void TfrmPrincipal::ConsultarRecibosAssincrono(const std::string& perApur, TTipoEvento tipo, bool gravar) {
  if (!TemConsultaRecibo(tipo)) {
    ui_.Informacao("O evento " + TipoEventoToStr(tipo) + " não tem consulta de recibos.");
    CodigoSaida = csDados;
    return;
  }
  std::vector<TChaveConsultaRecibo> chaves;
  try {
    TRegistroEnvios* registro = TRegistroEnvios::Existe(p_.PastaEmpresa) ? &Registro() : nullptr;
    chaves = ChavesDosEnvios(registro, tipo, perApur, ZIVuReinf1.Configuracoes().Geral().IdContribuinte);
  } catch (const std::exception& e) {
    ui_.Erro(std::string("O registro de envios da empresa não pôde ser lido: ") + e.what());
    CodigoSaida = csDados;
    return;
  }
  if (chaves.empty()) {
    // The path of this kind names an establishment or a provider that only a sent event gives.
    ui_.Informacao("Nenhum " + TipoEventoToStr(tipo) + " de " + perApur +
                   " foi enviado por esta pasta: a consulta de recibos deste evento precisa do "
                   "estabelecimento e do prestador (ou tomador) de um evento enviado.");
    CodigoSaida = csDados;
    return;
  }
  TConsultaReciboEventoAssincrono& consulta = ZIVuReinf1.WebServicesAssincronos().ConsultaRecibo();
  mmoDados.Add("");
  mmoDados.Add(" **Recibos " + TipoEventoToStr(tipo) + " " + perApur);
  CodigoSaida = csSucesso;
  size_t n = 0;
  for (const auto& chave : chaves) {
    const std::string caminho = CaminhoConsultaRecibo(chave);
    try {
      ZIVuReinf1.WebServicesAssincronos().ConsultarRecibos(chave);
    } catch (const std::exception& e) {
      mmoDados.Add("   Consulta " + caminho + ": " + e.what());
      ui_.Erro(e.what());
      CodigoSaida = RecusaDoServico(consulta.StatusHTTP()) ? csServico : csTransmissao;
      continue;
    }
    const TRetConsultaRecibos& r = consulta.RetConsulta();
    GuardarResposta(p_.PastaSaida(), tipo, perApur, ++n, r.XML);
    mmoDados.Add("   Consulta " + caminho + ": " + std::to_string(r.cdResposta) + " - " + r.descResposta);
    for (const auto& o : r.Ocorrencias) mmoDados.Add("   " + o);
    for (const auto& recibo : r.Recibos) {
      mmoDados.Add("   ID................: " + recibo.Id);
      mmoDados.Add("   Numero do Recibo..: " + recibo.nrRecibo);
      mmoDados.Add("   Situação do Evento: " + recibo.Situacao);
      mmoDados.Add("   Data/Hora Receb...: " + recibo.dhRecepcao);
      mmoDados.Add("   Canal.............: " + recibo.Canal);
      if (gravar) GravarReciboConsultado(tipo, recibo);
    }
  }
  pagePrincipal.SetActive(tabDadosRetorno);
}

void TfrmPrincipal::GravarReciboConsultado(TTipoEvento tipo, const TReciboConsultado& recibo) {
  if (!TRegistroEnvios::Existe(p_.PastaEmpresa)) {
    mmoDados.Add("   Evento não enviado por esta pasta: listado, não gravado.");
    return;
  }
  try {
    const TGravacaoRecibos g = app::GravarReciboConsultado(DM, Registro(), tipo, recibo);
    for (const auto& l : g.Linhas) mmoDados.Add(l);
    if (g.Falhou) CodigoSaida = csGravacaoLocal;
  } catch (const std::exception& e) {
    mmoDados.Add(std::string("   O recibo não pôde ser gravado: ") + e.what());
    CodigoSaida = csGravacaoLocal;
  }
}

}  // namespace app
