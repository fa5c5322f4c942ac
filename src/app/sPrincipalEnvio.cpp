// "&Enviar": one transmission from the checked boxes to the stored receipts. The events are built
// from the company tables, signed, validated and sent as one batch; the answer is shown, saved and
// written to the history; what the service accepted, event by event, is stored in the tables.
#include <chrono>
#include <fstream>
#include <thread>

#include "DbfError.h"
#include "Historico.h"
#include "MarcasEnvio.h"
#include "RetornoEnvio.h"
#include "Utilitarios.h"
#include "ZIVuDFeDateTime.h"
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

bool TfrmPrincipal::AssinarEEnviar() {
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
  Etapa(TEtapaEnvio::Arquivos);
  if (!etapa(csGravacaoLocal, [&] {
        if (ZIVuReinf1.Configuracoes().Geral().Salvar) ev.SaveToFiles();
      }))
    return false;
  Etapa(TEtapaEnvio::Transmissao);
  return etapa(csTransmissao, [&] {
    if (EnvioAssincrono())
      lotesAssincronos_ = ZIVuReinf1.EnviarAssincrono();
    else
      ZIVuReinf1.Enviar();
  });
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
  if (!AssinarEEnviar()) return;
  if (EnvioAssincrono()) return ConcluirEnvioAssincrono(limparBase, antes);

  // Each answer item belongs to the event sent with its Id; the mode's event decides the history
  // row and the outcome, and only an accepted event has its receipt or mark stored.
  Etapa(TEtapaEnvio::Retorno);
  std::vector<TEventoEnviado> enviados;
  const TResultadoEvento mantido = RelatarRetornoEnvio(enviados);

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
  for (const auto& e : enviados)
    if (e.Tipo == tipoModo && e.Resultado.Respondido) mantido = e.Resultado;
  // No event of the mode's kind answered: the last event of the answers, as the report left it.
  for (auto it = retornos.rbegin(); it != retornos.rend() && !mantido.Respondido; ++it)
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

bool TfrmPrincipal::GravarHistoricoDoEnvio(const TResultadoEvento& r) {
  const TModo& m = Modo();
  const TEventoHistorico* ev = EventoHistorico(m.CodigoHistorico);
  if (!ev) return true;  // modes 13 and 99 write no history
  TLinhaHistorico l;
  l.TIPO_REG = ev->Codigo;
  l.NO_REG = ev->Codigo == 157 ? no_reg : 0;
  l.EVENTO = std::string(ev->Evento);
  l.TIPO = std::string(ev->Tipo);
  l.REGISTRO = "1";
  l.OPCAO = tipoOperacao;
  const TDateTime agora = Now();
  l.DATA = FormatDateTime("dd/mm/yyyy", agora);
  l.HORA = FormatDateTime("hh:nn:ss", agora);
  if (ev->Codigo == 159 || ev->Codigo == 160)
    l.MES_REF = edtCompFechamento.Text;
  else if (ev->Codigo != 150 && ev->Codigo != 151)
    l.MES_REF = mesR2010;
  l.PROTOCOLO = r.Protocolo;
  l.COD_RET = r.CodRetorno;
  l.NR_RECIBO = r.Recibo;
  l.NR_ID = r.IdEvento;
  l.DESCRICAO = r.DescRetorno;
  try {
    GravarHistorico(DM, l);
  } catch (const std::exception& e) {
    FalhaGravacaoLocal(e.what(), r.Recibo, "RF_HIST");
    return false;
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

void TfrmPrincipal::FalhaGravacaoLocal(const std::string& erro, const std::string& recibo,
                                       const std::string& onde) {
  MostraAguarde("");
  std::string texto = "O serviço aceitou o envio, mas a gravação nas tabelas da empresa falhou";
  if (!onde.empty()) texto += " (" + onde + ")";
  texto += ": " + erro;
  if (!recibo.empty()) texto += "\r \rRecibo: " + recibo;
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
  auto reciboDe = [&](TTipoEvento t) { return ReciboAceito(enviados, t); };
  const bool exclusao = chk9000.Checked();
  const bool retificadora = ckRetificadora.Checked();
  try {
    if (chk1000.Checked() && aceito(teR1000)) {
      if (!MarcarR1000Enviado(DM)) throw data::EDbfError("ES_1000 não tem registro");
      ui_.Informacao("Registro R-1000 enviado com sucesso!");
    }
    if (chk1070.Checked() && aceito(teR1070)) {
      if (!TextoInteiro(p_.Chave5) || !MarcarR1070Enviado(DM, std::stoll(p_.Chave5)))
        throw data::EDbfError("RF_PROCJ não tem o processo cod_reg " + p_.Chave5);
      ui_.Informacao("Registro R-1070 enviado com sucesso!");
    }
    const TModo& m = Modo();
    const std::string codigo(m.Codigo);
    // The periodic modes keep the receipt in the row of argument 5 (14 and 15 by period, below).
    if (!m.TabelaRecibo.empty() && !m.Desacompanhado) {
      const std::string tabela(m.TabelaRecibo);
      const TTipoEvento tipo = exclusao ? teR9000 : TipoDoModo(m, false);
      if (aceito(tipo)) {
        if (exclusao) {
          ExcluirRecibo(DM, tabela, edtRecibo.Text);
        } else {
          const std::string recibo = reciboDe(tipo);
          if (!TextoInteiro(p_.Chave5) || !GravarRecibo(DM, tabela, std::stoll(p_.Chave5), recibo))
            throw data::EDbfError(tabela + " não tem registro com NO_REG " + p_.Chave5 + "; recibo " +
                                  recibo);
        }
        ui_.Informacao("Registro " + std::string(EventoHistorico(m.CodigoHistorico)->Evento) + " " +
                       PalavraResultado(retificadora, exclusao) + " com sucesso!");
      }
    }
    if (codigo == "11" && aceito(teR2098)) ui_.Informacao("Registro R-2098 enviado com sucesso!");
    if (codigo == "14" || codigo == "15") {
      const TTipoEvento tipo = codigo == "14" ? teR2010 : teR2020;
      const std::string recibo = reciboDe(tipo);
      if (recibo.empty()) {
        CodigoSaida = csServico;
      } else if (GravarReciboPeriodo(DM, std::string(m.TabelaRecibo), p_.Chave5, p_.Chave6, recibo) == 0) {
        throw data::EDbfError(std::string(m.TabelaRecibo) + " não tem registros do período " + p_.Chave5 +
                              " e prestador " + p_.Chave6 + "; recibo " + recibo);
      }
      btnFecharClick();
    }
  } catch (const data::EDbfError& e) {
    FalhaGravacaoLocal(e.what(), ReciboAceito(enviados, TipoDoModo(Modo(), exclusao)), "");
    // The unattended modes end after the answer, whatever happened to the tables.
    if (Modo().Codigo == "14" || Modo().Codigo == "15") btnFecharClick();
  }
}

void TfrmPrincipal::ConcluirEnvio(const std::vector<TEventoEnviado>& enviados,
                                  const TResultadoEvento& mantido, bool limparBase,
                                  const TRetratoPasta& antes) {
  if (!GravarHistoricoDoEnvio(mantido)) return;
  if (Modo().Codigo == "12") ProtocoloFechamento = mantido.Protocolo;
  ArquivarEnvio(mantido.Recibo, antes);

  if (limparBase) {
    MostraAguarde("");
    if (!Aceito(enviados, teR1000)) {
      pagePrincipal.SetActive(tabDadosRetorno);
      CodigoSaida = csServico;
      return;
    }
    try {
      LimparBase(DM);
    } catch (const std::exception& e) {
      FalhaGravacaoLocal(e.what(), "", "");
      return;
    }
    ui_.Informacao("Dados apagados com sucesso!");
    btnFecharClick();
  }

  if (Modo().Codigo == "12") {
    ConcluirFechamento(mantido);
    return;
  }
  MostraAguarde("");
  if (!mantido.Aceito()) {
    pagePrincipal.SetActive(tabDadosRetorno);
    CodigoSaida = csServico;
    return;
  }
  Etapa(TEtapaEnvio::GravacaoTabelas);
  GravarResultadoNasTabelas(enviados);
}

}  // namespace app
