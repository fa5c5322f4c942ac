/*
 * Turns the service's batch answers into what the window uses: ResultadoDe and CasarRespostas give
 * each sent event its outcome by Id, the Linhas functions build the report text, and RetratoPasta
 * with ArquivarArquivos files a send's XML output. The snapshot from RetratoPasta has to be taken
 * before the send, so that ArquivarArquivos can tell the files the send wrote from those already
 * in the folder.
 */
#include "RetornoEnvio.h"

#include "Utilitarios.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuReinfWebServices.h"

namespace app {

namespace fs = std::filesystem;

TResultadoEvento ResultadoDe(const TeventoCollectionItem& item) {
  const TEvtTotal& t = item.evtTotal;
  TResultadoEvento r;
  // Respondido is set because an item exists; PorCodigo stays false here, so Aceito goes by
  // DescRetorno unless the caller sets it.
  r.Respondido = true;
  r.Protocolo = t.InfoRecEv.nrProtEntr;
  r.CodRetorno = t.IdeStatus.cdRetorno;
  r.DescRetorno = t.IdeStatus.descRetorno;
  r.IdEvento = t.InfoRecEv.idEv;
  // Example: nrRecArqBase empty and nrProtEntr "1.2.3" give Recibo "1.2.3".
  r.Recibo = t.InfoTotal.nrRecArqBase.empty() ? t.InfoRecEv.nrProtEntr : t.InfoTotal.nrRecArqBase;
  r.ErrosLeitura = item.ErrosLeitura;
  // An identical event the service had already received comes back with MS0022 and the receipt of
  // its first acceptance: that acceptance stands, and its receipt is the event's.
  if (!t.InfoTotal.nrRecArqBase.empty() && EventoJaRecebido(t.IdeStatus)) {
    // Both fields are rewritten so the event counts as accepted whichever way Aceito decides: by
    // code "0" or by description "SUCESSO".
    r.CodRetorno = "0";
    r.DescRetorno = "SUCESSO";
  }
  return r;
}

TRetornosEnvio RetornosDoEnvio(TEnvioLote& envio) {
  TRetornosEnvio r;
  // The pointers refer to the batches held inside envio, so the list is valid only while envio
  // lives.
  for (int i = 0; i < envio.QuantidadeLotes(); ++i) r.push_back(&envio.RetornoLote(i));
  return r;
}

std::vector<TEventoEnviado> CasarRespostas(std::vector<TEventoEnviado> enviados,
                                           const TRetornosEnvio& retornos) {
  for (const TRetEnvioLote* ret : retornos)
    for (int i = 0; i < ret->evento.Count(); ++i) {
      const auto& item = ret->evento[i];
      // An item without its own Id falls back to the idEv of its answer; an empty Id matches no
      // sent event.
      const std::string id = IdSemPrefixo(item.Id.empty() ? item.evtTotal.InfoRecEv.idEv : item.Id);
      // Every sent event with this Id receives the result, and when two answer items share an Id,
      // the one read last wins.
      for (auto& e : enviados)
        if (!id.empty() && IdSemPrefixo(e.Id) == id) e.Resultado = ResultadoDe(item);
    }
  return enviados;
}

std::string DataHoraProcessamento(TDateTime dh) {
  // A zero date-time stands for no processing time and shows as empty; otherwise day/month/year
  // and hours:minutes:seconds.
  return dh == 0 ? "" : FormatDateTime("dd/mm/yyyy hh:nn:ss", dh);
}

void LinhasOcorrencias(const TideStatus& status, std::vector<std::string>& l) {
  for (int i = 0; i < status.regOcorrs.Count(); ++i) {
    const auto& o = status.regOcorrs[i];
    l.push_back("   Tipo............: " + std::to_string(o.tpOcorr));
    l.push_back("   Local Erro Aviso: " + o.localErroAviso);
    l.push_back("   Código Resp.... : " + o.codResp);
    l.push_back("   Descricao Resp..: " + o.dscResp);
  }
}

std::vector<std::string> LinhasRetornoLote(const TRetEnvioLote& ret) {
  std::vector<std::string> l;
  l.push_back("ideTransmissor: " + ret.IdeTransmissor.IdTransmissor);
  l.push_back("cdStatus      : " + std::to_string(ret.Status.cdStatus));
  l.push_back("descRetorno   : " + ret.Status.descRetorno);
  l.push_back("   Ocorrências");
  for (int i = 0; i < ret.Status.Ocorrencias.Count(); ++i) {
    const auto& o = ret.Status.Ocorrencias[i];
    l.push_back("   tipo: " + std::to_string(o.Tipo));
    l.push_back("   localizacaoErroAviso: " + o.Localizacao);
    l.push_back("   Código: " + o.Codigo);
    l.push_back("   Descricao: " + o.Descricao);
  }
  l.push_back("retornoEventos");
  for (int i = 0; i < ret.evento.Count(); ++i) {
    const auto& ev = ret.evento[i];
    const TEvtTotal& t = ev.evtTotal;
    l.push_back("Evento Id: " + ev.Id);
    l.push_back("   Id...........: " + t.Id);
    l.push_back("   Cód Retorno..: " + t.IdeStatus.cdRetorno);
    l.push_back("   Descrição....: " + t.IdeStatus.descRetorno);
    l.push_back(" **Ocorrências");
    LinhasOcorrencias(t.IdeStatus, l);
    l.push_back(" **Informações de processamento dos eventos ");
    // Only one protocol line is written per event: the entry protocol here when present, otherwise
    // the base receipt after the hash at the end of the block.
    if (!t.InfoRecEv.nrProtEntr.empty())
      l.push_back("   Num. Protocolo de Entrega do Evento.: " + t.InfoRecEv.nrProtEntr);
    l.push_back("   Data/Hora do Processamento do Evento: " + DataHoraProcessamento(t.InfoRecEv.dhProcess));
    l.push_back("   Tipo do Evento......................: " + t.InfoRecEv.tpEv);
    l.push_back("   ID do Evento........................: " + t.InfoRecEv.idEv);
    l.push_back("   Hash do arquivo processado..........: " + t.InfoRecEv.hash);
    if (t.InfoRecEv.nrProtEntr.empty())
      l.push_back("   Num. Protocolo de Entrega do Evento.: " + t.InfoTotal.nrRecArqBase);
  }
  return l;
}

std::vector<std::string> LinhasRetornoEnvio(const TRetornosEnvio& retornos) {
  std::vector<std::string> l;
  const std::size_t n = retornos.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Batch headers appear only when the send was split into more than one batch, e.g. "Lote 2 de
    // 3".
    if (n > 1) l.push_back("Lote " + std::to_string(i + 1) + " de " + std::to_string(n));
    for (auto& linha : LinhasRetornoLote(*retornos[i])) l.push_back(std::move(linha));
  }
  const std::vector<std::string> erros = ErrosLeituraEnvio(retornos);
  if (!erros.empty()) {
    l.push_back(" ");
    l.push_back("Valores da resposta que não puderam ser lidos:");
    for (const auto& e : erros) l.push_back("   " + e);
  }
  // The "Avisos:" header is written once, before the first warning of any batch, and not at all
  // when there are none.
  bool cabecalho = false;
  for (const TRetEnvioLote* ret : retornos)
    for (const auto& a : ret->Avisos) {
      if (!cabecalho) {
        l.push_back(" ");
        l.push_back("Avisos:");
        cabecalho = true;
      }
      l.push_back("   " + a);
    }
  return l;
}

std::vector<std::string> ErrosLeituraEnvio(const TRetornosEnvio& retornos) {
  std::vector<std::string> erros;
  for (const TRetEnvioLote* ret : retornos)
    erros.insert(erros.end(), ret->ErrosLeitura.begin(), ret->ErrosLeitura.end());
  return erros;
}

std::vector<std::string> LinhasRetornoConsulta(const TEvtTotalContrib& e) {
  std::vector<std::string> l = {"", " Evento: R5011"};
  l.push_back("   Id...........: " + e.Id);
  l.push_back("   Cód Retorno..: " + e.IdeStatus.cdRetorno);
  l.push_back("   Descrição....: " + e.IdeStatus.descRetorno);
  // Unlike the batch report, the occurrences heading is left out when the event has none.
  if (e.IdeStatus.regOcorrs.Count() > 0) {
    l.push_back(" **Ocorrencias");
    LinhasOcorrencias(e.IdeStatus, l);
  }
  l.push_back(" **Informações de processamento dos eventos ");
  l.push_back("   Num. Protocolo de Entrega do Evento.: " + e.InfoRecEv.nrProtEntr);
  l.push_back("   Data/Hora do Processamento do Evento: " + DataHoraProcessamento(e.InfoRecEv.dhProcess));
  l.push_back("   Tipo do Evento......................: " + e.InfoRecEv.tpEv);
  l.push_back("   ID do Evento........................: " + e.InfoRecEv.idEv);
  l.push_back("   Hash do arquivo processado..........: " + e.InfoRecEv.hash);
  return l;
}

std::string NomePastaRecibo(const std::string& texto) {
  // Example: " 1.234-5 " becomes "1.2345"; text with a slash, a letter or ".." anywhere gives
  // empty.
  const std::string nome = SubstituiCaractere(Aparar(texto), "-", "");
  if (nome.empty() || nome.find("..") != std::string::npos) return "";
  for (char c : nome)
    if (!(c >= '0' && c <= '9') && c != '.') return "";
  return nome;
}

TRetratoPasta RetratoPasta(const std::string& pasta, const std::string& mascara) {
  TRetratoPasta r;
  std::error_code ec;
  // A folder that cannot be opened, or an error while advancing, ends the walk with what was
  // gathered so far, possibly nothing.
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::error_code e2;
    // Entries whose type cannot be read are skipped along with the sub-folders.
    if (!it->is_regular_file(e2)) continue;
    const std::string nome = it->path().filename().string();
    if (CombinaMascara(nome, mascara)) r[nome] = it->last_write_time(e2);
  }
  return r;
}

std::vector<std::string> ArquivarArquivos(const std::string& pasta, const std::string& nome,
                                          const TRetratoPasta& antes, const std::string& mascara) {
  std::vector<std::string> problemas;
  const fs::path destino = fs::path(pasta) / nome;
  std::error_code ec;
  // create_directories also succeeds when the folder already exists, so a later send for the same
  // receipt files into it.
  fs::create_directories(destino, ec);
  if (ec) return {"Não foi possível criar a pasta " + destino.string() + ": " + ec.message()};
  for (const auto& [arquivo, quando] : RetratoPasta(pasta, mascara)) {
    auto it = antes.find(arquivo);
    if (it != antes.end() && it->second == quando) continue;  // not written by this send
    const fs::path de = fs::path(pasta) / arquivo;
    // A later file of a name the folder holds (a batch consulted again under its protocol) goes in
    // beside it under the first free "-2", "-3"... name: neither copy is lost or left behind.
    fs::path para = destino / arquivo;
    // Example: with a.xml and a-2.xml already there, the file goes in as a-3.xml; the last name
    // tried is a-999.xml.
    for (int n = 2; fs::exists(para, ec) && n < 1000; ++n)
      para = destino / (fs::path(arquivo).stem().string() + "-" + std::to_string(n) +
                        fs::path(arquivo).extension().string());
    if (fs::exists(para, ec)) {
      problemas.push_back("O arquivo " + arquivo + " já existe em " + destino.string() + " e ficou em " +
                          pasta + ".");
      continue;
    }
    // A failed rename is reported and the loop goes on with the next file, so one failure does not
    // stop the rest.
    fs::rename(de, para, ec);
    if (ec)
      problemas.push_back("Não foi possível mover " + arquivo + " para " + destino.string() + ": " +
                          ec.message());
  }
  return problemas;
}

}  // namespace app
