// "&Enviar": one transmission from the checked boxes to the stored receipts. The events are built
// from the company tables, signed, validated and sent as one batch; the answer is shown, saved and
// written to the history; what the service accepted, event by event, is stored in the tables.
#include <chrono>
#include <fstream>
#include <thread>

#include "AvisoLeiaute.h"
#include "DbfError.h"
#include "Historico.h"
#include "MarcasEnvio.h"
#include "RetornoEnvio.h"
#include "Utilitarios.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeValidadeCertificado.h"
#include "envio/DesfechoEnvio.h"
#include "envio/EscritasAceite.h"
#include "envio/HistoricoEnvio.h"
#include "sPrincipal.h"

namespace app {

namespace {

bool Aceito(const std::vector<TEventoEnviado>& enviados, TTipoEvento t) {
  for (const auto& e : enviados)
    if (e.Tipo == t && e.Resultado.Aceito()) return true;
  return false;
}

std::string ReciboAceito(const std::vector<TEventoEnviado>& enviados, TTipoEvento t) {
  for (const auto& e : enviados)
    if (e.Tipo == t && e.Resultado.Aceito()) return e.Resultado.Recibo;
  return "";
}

// The message word of an accepted periodic event.
const char* PalavraResultado(bool retificadora, bool exclusao) {
  return retificadora ? "retificado" : exclusao ? "excluído" : "enviado";
}

}  // namespace

void TfrmPrincipal::SalvarTemporario(const std::string& nome, const std::string& conteudo,
                                     TNavegadorXML onde) {
  const std::string arquivo = p_.PastaTemp() + nome;
  std::error_code ec;
  std::filesystem::create_directories(p_.PastaTemp(), ec);
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  out << conteudo << "\r\n";
  out.close();
  ui_.MostrarXML(onde, arquivo);
}

void TfrmPrincipal::MarcarSomenteR1000() {
  // The clean base sends the contributor's removal alone: R-1000 checked, the other boxes unchecked and
  // disabled.
  for (int i = 0; i < NumCaixasEvento; ++i) {
    const auto c = static_cast<TCaixaEvento>(i);
    Caixa(c).SetChecked(c == ce1000);
    if (c != ce1000) Caixa(c).Enabled = false;
  }
}

void TfrmPrincipal::DefinirTipoOperacao() {
  if (ckRetificadora.Checked())
    tipoOperacao = "4";
  else if (chk9000.Checked())
    tipoOperacao = "5";
  else if (rgOperacao.ItemIndex == 0)
    tipoOperacao = "1";
  else if (rgOperacao.ItemIndex == 1)
    tipoOperacao = "2";
  else
    tipoOperacao = "3";
}

bool TfrmPrincipal::ValidarEntradasEnvio() {
  if (chk9000.Checked() && ckRetificadora.Checked()) {
    ui_.Informacao("Favor selecionar somente uma opção:\r\n \r\nExclusão ou Retificação!");
    CodigoSaida = csDados;
    return false;
  }
  if ((chk9000.Checked() || ckRetificadora.Checked()) && Aparar(edtRecibo.Text).empty()) {
    ui_.Informacao(
        "Favor informar o número do recibo!\r\n \r\nCampo obrigatório para exclusão ou retificação!");
    Foco = edtRecibo.Name;
    CodigoSaida = csDados;
    return false;
  }
  return true;
}

bool TfrmPrincipal::AssinarEEnviar(bool limparBase) {
  // Building and validating the documents is about the company's data; signing and the transport
  // about the certificate and the network: the exit code tells which one stopped the send.
  auto etapa = [&](int codigo, auto&& passo) {
    try {
      passo();
      return true;
    } catch (const std::exception& e) {
      MostraAguarde("");
      ui_.Erro(e.what());
      CodigoSaida = codigo;
      return false;
    }
  };
  TEventos& ev = ZIVuReinf1.Eventos();
  Etapa(TEtapaEnvio::Geracao);
  if (!etapa(csDados, [&] { ev.Gerar(); })) return false;
  Etapa(TEtapaEnvio::Assinatura);
  if (!etapa(csTransmissao, [&] { ev.Assinar(); })) return false;
  Etapa(TEtapaEnvio::Validacao);
  if (!etapa(csDados, [&] { ev.Validar(); })) return false;
  // Nothing has left yet: a file or the send record that cannot be written stops the send as data.
  Etapa(TEtapaEnvio::Arquivos);
  if (!etapa(csDados, [&] {
        if (ZIVuReinf1.Configuracoes().Geral().Salvar) ev.SaveToFiles();
      }))
    return false;
  // An expired certificate stops the send before it is recorded: nothing can leave with it.
  if (!etapa(csTransmissao, [&] { VerificarValidadeCertificado(ZIVuReinf1); })) return false;
  if (!etapa(csDados, [&] { RegistrarEnvio(limparBase); })) return false;
  Etapa(TEtapaEnvio::Transmissao);
  if (EnvioAssincrono()) {
    ZIVuReinf1.WebServicesAssincronos().OnLoteRecebido = [this](const TResultadoLoteAssincrono& lote) {
      std::vector<std::string> ids;
      for (const auto& e : lote.Eventos) ids.push_back(e.Id);
      Registro().RegistrarProtocolo(envioAtual_, ids, lote.Protocolo);
    };
    try {
      lotesAssincronos_ = ZIVuReinf1.EnviarAssincrono();
    } catch (const std::exception& e) {
      ZIVuReinf1.WebServicesAssincronos().OnLoteRecebido = nullptr;
      MostraAguarde("");
      ui_.Erro(e.what());
      CodigoSaida = csTransmissao;
      return false;
    }
    ZIVuReinf1.WebServicesAssincronos().OnLoteRecebido = nullptr;
    return true;
  }
  try {
    ZIVuReinf1.Enviar();
  } catch (const std::exception& e) {
    MostraAguarde("");
    TransmissaoSemResposta(e.what());
    return false;
  }
  return true;
}

void TfrmPrincipal::TransmissaoSemResposta(const std::string& erro) {
  // One batch that surely never reached the service was not sent; any other failure may have come
  // after the service took the batch, so its outcome is left to the next start to learn.
  const bool naoChegou = ZIVuReinf1.WebServices().EnvioLote().QuantidadeLotes() == 1 &&
                         FalhaAntesDoEnvio(ZIVuReinf1.SSL().InternalErrorCode());
  if (naoChegou) {
    RegistrarDesfechos(TEstadoEvento::NaoEnviado);
    // In production an old layout's address may simply be gone: the reason is said with the error.
    std::string texto = erro;
    for (const auto& l :
         AvisoLeiauteProducao(ZIVuReinf1.Configuracoes().Geral().VersaoDF, tipoAmbiente == "P"))
      if (!Aparar(l).empty()) texto += "\r" + l;
    ui_.Erro(texto);
    CodigoSaida = csTransmissao;
    return;
  }
  ui_.Erro(TextoEnvioPendente(erro));
  CodigoSaida = csPendente;
}

void TfrmPrincipal::btnEnviarClick() {
  TExecucao execucao(*this);
  if (!execucao.Permitida()) return;
  CodigoSaida = csSucesso;
  DefinirTipoOperacao();
  if (!ValidarEntradasEnvio()) return;
  if (SomenteGerarXML) {
    GerarXMLEventos();
    return;
  }
  ZIVuReinf1.Configuracoes().Geral().Salvar = true;

  const bool limparBase = ckLimparBase.Checked() && ckLimparBase.Visible && tipoAmbiente != "P";
  if (limparBase) {
    if (!ui_.Confirmar(
            "Todos os recibos, marcas de envio e o histórico do EFD-Reinf desta empresa serão apagados "
            "depois que o serviço aceitar a remoção do contribuinte (R-1000).\r \rConfirma?"))
      return;
    MarcarSomenteR1000();
  }

  ZIVuReinf1.Eventos().Clear();
  Etapa(TEtapaEnvio::Tabelas);
  if (!PreencherXMLEventos()) {
    CodigoSaida = csDados;
    return;
  }

  const TRetratoPasta antes = RetratoPasta(p_.PastaSaida(), "*.xml");
  MostraAguarde("Enviando XML REINF");
  if (!AssinarEEnviar(limparBase)) return;
  if (EnvioAssincrono())
    ConcluirEnvioAssincrono(limparBase, antes);
  else
    ConcluirEnvioSincrono(limparBase, antes);
  FecharRegistroSeCompleto();
}

void TfrmPrincipal::FecharRegistroSeCompleto() {
  // A send whose every outcome is known and written (refused ones included) leaves the open list.
  if (!envioAtual_) return;
  try {
    if (const auto e = Registro().Ler(envioAtual_); e && e->Completo()) Registro().Concluir(envioAtual_);
  } catch (const std::exception&) {
    // Left open, the next start finds nothing to do for it and closes it.
  }
}

void TfrmPrincipal::ConcluirEnvioSincrono(bool limparBase, const TRetratoPasta& antes) {
  // Each answer item belongs to the event sent with its Id; the mode's event decides the history
  // row and the outcome, and only an accepted event has its receipt or mark stored.
  Etapa(TEtapaEnvio::Retorno);
  std::vector<TEventoEnviado> enviados;
  const TResultadoEvento mantido = RelatarRetornoEnvio(enviados);
  const bool lidaPorInteiro =
      ErrosLeituraEnvio(RetornosDoEnvio(ZIVuReinf1.WebServices().EnvioLote())).empty();
  try {
    for (const auto& e : enviados)
      Registro().RegistrarEvento(envioAtual_, DesfechoSincrono(e, lidaPorInteiro));
  } catch (const std::exception& e) {
    FalhaRegistro(e.what());
    return;
  }

  ConcluirEnvio(enviados, mantido, limparBase, antes);
}

TResultadoEvento TfrmPrincipal::RelatarRetornoEnvio(std::vector<TEventoEnviado>& enviados) {
  TEnvioLote& lote = ZIVuReinf1.WebServices().EnvioLote();
  SalvarTemporario("REINF_ENVIO.XML", lote.DadosMsg, TNavegadorXML::Envio);
  SalvarTemporario("REINF_RETORNO.XML", lote.RetWS, TNavegadorXML::Retorno);
  const TRetornosEnvio retornos = RetornosDoEnvio(lote);
  for (const auto& l : LinhasRetornoEnvio(retornos)) mmoDados.Add(l);

  enviados.clear();
  for (const auto& g : ZIVuReinf1.Eventos().Gerados) enviados.push_back({g.TipoEvento, g.IdEvento, {}});
  enviados = CasarRespostas(std::move(enviados), retornos);

  // A value that could not be read leaves the outcome unknown: the send ends as not done, whatever
  // the events read whole say.
  if (const auto erros = ErrosLeituraEnvio(retornos); !erros.empty()) {
    std::string texto =
        "A resposta do serviço não pôde ser lida por inteiro: o envio não foi dado como concluído.\r ";
    for (const auto& e : erros) texto += "\r" + e;
    ui_.Erro(texto);
    CodigoSaida = csServico;
  }

  const TTipoEvento tipoModo = TipoDoModo(Modo(), chk9000.Checked());
  TResultadoEvento mantido;
  bool enviadoDoModo = false;
  for (const auto& e : enviados)
    if (e.Tipo == tipoModo) {
      enviadoDoModo = true;
      if (e.Resultado.Respondido) mantido = e.Resultado;
    }
  // The mode's event sent and left unanswered keeps no outcome: another event's acceptance is not
  // its own. Only a send without an event of the mode's kind (free choice) reports the last event
  // of the answers, as the report left it.
  for (auto it = retornos.rbegin(); it != retornos.rend() && !mantido.Respondido && !enviadoDoModo; ++it)
    if ((*it)->evento.Count() > 0) mantido = ResultadoDe((*it)->evento[(*it)->evento.Count() - 1]);
  return mantido;
}

// "&Enviar" stopped once the signed, validated event files are written (--gerar-xml).
bool TfrmPrincipal::GerarXMLEventos() {
  ZIVuReinf1.Configuracoes().Geral().Salvar = true;
  // "Limpar base de dados" builds the contributor-removal R-1000 alone; the company's marks and
  // history are reset only by a real send, so they stay as they are here.
  if (ckLimparBase.Checked()) MarcarSomenteR1000();
  ZIVuReinf1.Eventos().Clear();
  ArquivosGerados.clear();
  if (!PreencherXMLEventos()) return false;
  MostraAguarde("Gerando XML REINF");
  try {
    ZIVuReinf1.AssinarEventos();
  } catch (...) {
    MostraAguarde("");
    CodigoSaida = csTransmissao;
    throw;
  }
  MostraAguarde("");
  for (const auto& g : ZIVuReinf1.Eventos().Gerados) {
    ArquivosGerados.push_back(g.PathNome + ".xml");
    mmoDados.Add("XML assinado e validado: " + ArquivosGerados.back());
  }
  CodigoSaida = csSucesso;
  return true;
}

THistoricoPlanejado TfrmPrincipal::HistoricoPlanejado() {
  THistoricoPlanejado h;
  const TModo& m = Modo();
  const TEventoHistorico* ev = EventoHistorico(m.CodigoHistorico);
  if (!ev) return h;  // modes 13 and 99 write no history
  h.TIPO_REG = ev->Codigo;
  h.NO_REG = ev->ComRegistro ? no_reg : 0;
  h.OPCAO = tipoOperacao;
  if (ev->MesRef == mrFechamento)
    h.MES_REF = edtCompFechamento.Text;
  else if (ev->MesRef == mrPeriodoEvento)
    h.MES_REF = mesR2010;
  h.TipoModo = TipoDoModo(m, chk9000.Checked());
  return h;
}

bool TfrmPrincipal::GravarHistoricoDoEnvio(const TResultadoEvento& r) {
  const THistoricoPlanejado h = HistoricoPlanejado();
  if (h.TIPO_REG == 0) return true;
  const TLinhaHistorico l = LinhaHistorico(h, r, Now());
  try {
    GravarHistorico(DM, l);
  } catch (const std::exception& e) {
    FalhaGravacaoLocal(e.what(), r.Recibo, "RF_HIST");
    return false;
  }
  try {
    if (envioAtual_) Registro().MarcarHistorico(envioAtual_, ChaveHistorico(r));
  } catch (const std::exception&) {
    // The row is written; a record that cannot say so only makes the next start look it up.
  }
  return true;
}

void TfrmPrincipal::ArquivarEnvio(const std::string& reciboOuProtocolo, const TRetratoPasta& antes) {
  if (Aparar(reciboOuProtocolo).empty()) return;
  const std::string nome = NomePastaRecibo(reciboOuProtocolo);
  if (nome.empty()) {
    mmoDados.Add("O recibo \"" + reciboOuProtocolo +
                 "\" não pode nomear uma pasta: os arquivos XML ficaram em " + p_.PastaSaida());
    return;
  }
  for (const auto& problema : ArquivarArquivos(p_.PastaSaida(), nome, antes)) mmoDados.Add(problema);
}

void TfrmPrincipal::FalhaRegistro(const std::string& erro) {
  MostraAguarde("");
  ui_.Erro("O registro de envios não pôde guardar a resposta do serviço: " + erro +
           "\r \rO envio será confirmado na próxima execução do programa.");
  pagePrincipal.SetActive(tabDadosRetorno);
  CodigoSaida = csPendente;
}

void TfrmPrincipal::FalhaGravacaoLocal(const std::string& erro, const std::string& recibo,
                                       const std::string& onde) {
  MostraAguarde("");
  std::string texto = "O serviço aceitou o envio, mas a gravação nas tabelas da empresa falhou";
  if (!onde.empty()) texto += " (" + onde + ")";
  texto += ": " + erro;
  if (!recibo.empty()) texto += "\r \rRecibo: " + recibo;
  if (envioAtual_)
    texto +=
        "\r \rO resultado está guardado no registro de envios e será gravado nas tabelas na próxima "
        "execução do programa.";
  mmoDados.Add(" ");
  mmoDados.Add(SubstituiCaractere(SubstituiCaractere(texto, "\r", ""), "\n", ""));
  ui_.Erro(texto);
  pagePrincipal.SetActive(tabDadosRetorno);
  CodigoSaida = csGravacaoLocal;
}

void TfrmPrincipal::ConcluirFechamento(const TResultadoEvento& r) {
  // A closing is processed after its reception: the protocol is consulted after a wait, unless
  // the answer itself already confirmed it (layouts with a synchronous closing).
  FechouR2099 = r.Aceito();
  if (!FechouR2099 && r.CodRetorno != "1" && !Aparar(ProtocoloFechamento).empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Programa.EsperaConsultaMs));
    edtProtocolo.Text = ProtocoloFechamento;
    ExecutarConsulta();
  }
  MostraAguarde("");
  if (FechouR2099) {
    ui_.Informacao("Registro R-2099 enviado com sucesso!");
    CodigoSaida = csSucesso;
    return;
  }
  if (r.CodRetorno != "1") {
    mmoDados.Clear();
    for (const char* l :
         {"  ", "Registro R-2099 em processamento.", "  ", "Consulte o protocolo de envio mais tarde."})
      mmoDados.Add(l);
  }
  pagePrincipal.SetActive(tabDadosRetorno);
  CodigoSaida = csServico;
}

void TfrmPrincipal::GravarResultadoNasTabelas(const std::vector<TEventoEnviado>& enviados) {
  auto aceito = [&](TTipoEvento t) { return Aceito(enviados, t); };
  const bool exclusao = chk9000.Checked();
  const bool retificadora = ckRetificadora.Checked();
  const TModo& m = Modo();
  try {
    AplicarEscritasRegistradas();
    if (chk1000.Checked() && aceito(teR1000)) ui_.Informacao("Registro R-1000 enviado com sucesso!");
    if (chk1070.Checked() && aceito(teR1070)) ui_.Informacao("Registro R-1070 enviado com sucesso!");
    if (!TabelaRecibo(m).empty() && !m.Desacompanhado() && aceito(exclusao ? teR9000 : TipoDoModo(m, false)))
      ui_.Informacao("Registro " + std::string(EventoHistorico(m.CodigoHistorico)->Evento) + " " +
                     PalavraResultado(retificadora, exclusao) + " com sucesso!");
    if (m.Papel == pmReabertura && aceito(teR2098)) ui_.Informacao("Registro R-2098 enviado com sucesso!");
    if (m.Papel == pmEnvioDoPeriodo && ReciboAceito(enviados, TipoDoModo(m, false)).empty())
      CodigoSaida = csServico;
  } catch (const std::exception& e) {
    FalhaGravacaoLocal(e.what(), ReciboAceito(enviados, TipoDoModo(Modo(), exclusao)), "");
  }
  // The unattended modes end after the answer, whatever happened to the tables.
  if (m.Papel == pmEnvioDoPeriodo) btnFecharClick();
}

std::vector<TEscritaAceite> TfrmPrincipal::PlanejarEscritas(bool limparBase) {
  std::vector<TEscritaAceite> w;
  // "Limpar base de dados" sends the contributor's removal; its acceptance resets the company.
  if (limparBase) return {{teR1000, TAcaoEscrita::LimparBase, "", "", "", false}};
  if (chk1000.Checked()) w.push_back({teR1000, TAcaoEscrita::MarcaR1000, "ES_1000", "", "", false});
  if (chk1070.Checked()) w.push_back({teR1070, TAcaoEscrita::MarcaR1070, "RF_PROCJ", p_.Chave5, "", false});
  const TModo& m = Modo();
  const std::string tabela(TabelaRecibo(m));
  if (!tabela.empty() && !m.Desacompanhado()) {
    // The periodic modes keep the receipt in the row of argument 5; an exclusion clears the
    // receipt it names wherever it is.
    if (chk9000.Checked()) {
      w.push_back({teR9000, TAcaoEscrita::ExcluirRecibo, tabela, edtRecibo.Text, "", false});
    } else {
      w.push_back({TipoDoModo(m, false), TAcaoEscrita::Recibo, tabela, p_.Chave5, "", false});
      // A rectifying R-2010/R-2020 carries every invoice of the receipt it replaces: they all take
      // the new receipt.
      const TTipoEvento tipo = TipoDoModo(m, false);
      if (ckRetificadora.Checked() && (tipo == teR2010 || tipo == teR2020))
        w.push_back({tipo, TAcaoEscrita::ReciboRetificado, tabela, Aparar(edtRecibo.Text), "", false});
    }
  }
  if (m.Papel == pmEnvioDoPeriodo)
    w.push_back({TipoDoModo(m, false), TAcaoEscrita::ReciboPeriodo, tabela, p_.Chave5, p_.Chave6, false});
  return w;
}

void TfrmPrincipal::RegistrarEnvio(bool limparBase) {
  TEnvioRegistrado e;
  e.Criado = FormatDateTime("yyyy-mm-dd hh:nn:ss", Now());
  e.Modo = p_.Modo;
  e.Chave5 = p_.Chave5;
  e.Chave6 = p_.Chave6;
  e.Versao = VersaoReinfToStr(ZIVuReinf1.Configuracoes().Geral().VersaoDF);
  e.Contribuinte = nroInsc;
  e.Historico = HistoricoPlanejado();
  for (const auto& g : ZIVuReinf1.Eventos().Gerados) {
    TEventoRegistrado ev;
    ev.Id = g.IdEvento;
    ev.Tipo = g.TipoEvento;
    ev.XML = g.XML;
    e.Eventos.push_back(std::move(ev));
  }
  e.Escritas = PlanejarEscritas(limparBase);
  envioAtual_ = 0;
  envioAtual_ = Registro().Registrar(e);
}

TRegistroEnvios& TfrmPrincipal::Registro() {
  if (!registro_) registro_ = std::make_unique<TRegistroEnvios>(TRegistroEnvios::Caminho(p_.PastaEmpresa));
  return *registro_;
}

void TfrmPrincipal::RegistrarDesfechos(TEstadoEvento estado) {
  try {
    for (const auto& g : ZIVuReinf1.Eventos().Gerados) {
      TEventoRegistrado ev;
      ev.Id = g.IdEvento;
      ev.Estado = estado;
      Registro().RegistrarEvento(envioAtual_, ev);
    }
    if (estado == TEstadoEvento::NaoEnviado) Registro().Concluir(envioAtual_);
  } catch (const std::exception&) {
    // The record keeps the send open: the next start resends the identical events, harmlessly.
  }
}

void TfrmPrincipal::AplicarEscritasRegistradas() {
  if (!envioAtual_) return;
  const std::optional<TEnvioRegistrado> envio = Registro().Ler(envioAtual_);
  if (!envio) return;
  std::string falta;
  for (const TEscritaDevida& d : EscritasDevidas(*envio)) {
    const int linhas = AplicarEscrita(DM, d.Escrita, d.Recibo);
    // A key that finds no row will not find one on the next start either: the receipt stays in the
    // history row, and the write is not asked again.
    Registro().MarcarEscritaFeita(envioAtual_, d.Indice);
    if (linhas == 0 && falta.empty()) falta = SemLinhaParaEscrita(d.Escrita, d.Recibo);
  }
  if (auto depois = Registro().Ler(envioAtual_); depois && depois->Completo())
    Registro().Concluir(envioAtual_);
  if (!falta.empty()) throw data::EDbfError(falta);
}

void TfrmPrincipal::ConcluirEnvio(const std::vector<TEventoEnviado>& enviados,
                                  const TResultadoEvento& mantido, bool limparBase,
                                  const TRetratoPasta& antes) {
  if (!GravarHistoricoDoEnvio(mantido)) return;
  if (Modo().Papel == pmFechamento) ProtocoloFechamento = mantido.Protocolo;
  ArquivarEnvio(mantido.Recibo, antes);

  if (limparBase) {
    MostraAguarde("");
    if (!Aceito(enviados, teR1000)) {
      pagePrincipal.SetActive(tabDadosRetorno);
      CodigoSaida = csServico;
      return;
    }
    try {
      AplicarEscritasRegistradas();
    } catch (const std::exception& e) {
      FalhaGravacaoLocal(e.what(), "", "");
      return;
    }
    ui_.Informacao("Dados apagados com sucesso!");
    btnFecharClick();
  }

  if (Modo().Papel == pmFechamento) {
    ConcluirFechamento(mantido);
    return;
  }
  MostraAguarde("");
  if (!mantido.Aceito()) {
    // The mode's event was not accepted, but another event of the batch may have been: what the
    // service accepted is written event by event.
    try {
      AplicarEscritasRegistradas();
    } catch (const std::exception& e) {
      FalhaGravacaoLocal(e.what(), "", "");
      return;
    }
    pagePrincipal.SetActive(tabDadosRetorno);
    CodigoSaida = csServico;
    return;
  }
  Etapa(TEtapaEnvio::GravacaoTabelas);
  GravarResultadoNasTabelas(enviados);
}

}  // namespace app
