/*
 * Builds, sends and reads the Reinf SOAP calls. The free functions find an answer element by name,
 * with or without a namespace prefix, and replace entity references. TReinfWebService fixes the
 * envelope, URL, status and version for every call. Each service supplies the action, message,
 * envelope and answer reading that the base call frame invokes. TEnvioLote runs Executar once per
 * batch and numbers each call with FNumeroLote, so that Clear, DefinirDadosMsg and RetEnvioLote
 * agree on the batch. TWebServices stores the arguments and passes a failed call's message to the
 * component.
 */
#include "ZIVuReinfWebServices.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"
#include "ZIVuReinfConfiguracoes.h"
#include "ZIVuReinfLoteEventos.h"
#include "pcnReinfConsulta.h"
#include "pcnTexto.h"

// ---- Answer text -----------------------------------------------------------------------------

namespace {

char Minuscula(char c) {
  // The cast to unsigned char keeps bytes above 127 valid arguments for tolower.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Position of agulha in texto from pos on, without regard to ASCII letter case.
std::size_t PosSemCaixa(std::string_view texto, std::string_view agulha, std::size_t pos = 0) {
  // An empty needle is found at pos itself, as long as pos is inside the text or at its end.
  if (agulha.empty()) return pos <= texto.size() ? pos : std::string_view::npos;
  for (std::size_t i = pos; i + agulha.size() <= texto.size(); ++i) {
    std::size_t j = 0;
    while (j < agulha.size() && Minuscula(texto[i + j]) == Minuscula(agulha[j])) ++j;
    if (j == agulha.size()) return i;
  }
  return std::string_view::npos;
}

// Content of "<" + nome ... "</" + nome + ">" (nome may carry a prefix), or nothing.
bool ConteudoSemCaixa(std::string_view texto, std::string_view nome, std::string& conteudo) {
  const std::string abre = "<" + std::string(nome);
  const std::size_t ini = PosSemCaixa(texto, abre);
  if (ini == std::string_view::npos) return false;
  // The content starts after the first ">" that follows the name, so attributes such as xmlns are
  // skipped together with the start tag.
  const std::size_t fimTag = texto.find('>', ini + abre.size());
  if (fimTag == std::string_view::npos) return false;
  // The closing tag is searched only after the start tag, and the first one found ends the
  // content.
  const std::size_t fim = PosSemCaixa(texto, "</" + std::string(nome) + ">", fimTag + 1);
  if (fim == std::string_view::npos) return false;
  conteudo.assign(texto.substr(fimTag + 1, fim - fimTag - 1));
  return true;
}

// Empty text counts as blank too, so ExtrairRetorno passes over both missing and whitespace-only
// elements.
bool EmBranco(std::string_view s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string SepararDados(std::string_view Texto, std::string_view Nome) {
  std::string conteudo;
  if (ConteudoSemCaixa(Texto, Nome, conteudo)) return conteudo;
  // The element written with a namespace prefix: read the prefix backwards to the "<".
  const std::string alvo = ":" + std::string(Nome);
  // Example: for Nome "X" in "<ns:X>a</ns:X>", alvo ":X" is found in the start tag. The "<" before
  // it gives prefixo "ns", so "ns:X" is extracted. The closing "</ns:X>" would give prefixo "/ns",
  // which the check below skips.
  for (std::size_t p = Texto.find(alvo); p != std::string_view::npos; p = Texto.find(alvo, p + 1)) {
    const std::size_t lt = Texto.rfind('<', p);
    if (lt == std::string_view::npos) continue;
    const std::string_view prefixo = Texto.substr(lt + 1, p - lt - 1);
    if (prefixo.empty() || prefixo.find_first_of(" \t\r\n<>/") != std::string_view::npos) continue;
    // The search restarts at this "<", so an earlier element with another prefix is not taken
    // instead.
    if (ConteudoSemCaixa(Texto.substr(lt), std::string(prefixo) + alvo, conteudo)) return conteudo;
  }
  return {};
}

std::string ExtrairRetorno(std::string_view RetornoWS, std::initializer_list<std::string_view> Nomes) {
  // Names are tried in the given order. The first one whose content is not blank wins, even when a
  // later name would also match.
  for (std::string_view nome : Nomes) {
    std::string r = SepararDados(RetornoWS, nome);
    if (!EmBranco(r)) return r;
  }
  return {};
}

std::string DecodificarRetorno(std::string_view RetWS) {
  // "&amp;" is the last entry, and each replacement moves i past the whole reference, so text
  // produced here is never scanned again: "&amp;lt;" gives "&lt;", not "<".
  static const std::array<std::pair<std::string_view, std::string_view>, 32> entidades{{
      {"&lt;", "<"},     {"&gt;", ">"},     {"&quot;", "\""},  {"&#39;", "'"},    {"&apos;", "'"},
      {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"},
      {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
      {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
      {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
      {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
      {"&Ccedil;", "Ç"}, {"&amp;", "&"},
  }};
  std::string r;
  r.reserve(RetWS.size());
  std::size_t i = 0;
  while (i < RetWS.size()) {
    // An "&" that starts none of the listed references, such as "&#233;", is copied as it stands.
    if (RetWS[i] == '&') {
      bool trocou = false;
      for (const auto& [ent, txt] : entidades) {
        if (RetWS.substr(i, ent.size()) == ent) {
          r += txt;
          i += ent.size();
          trocou = true;
          break;
        }
      }
      if (trocou) continue;
    }
    r += RetWS[i++];
  }
  return r;
}

std::string ConteudoElemento(std::string_view Texto, std::string_view Nome) {
  const std::string abre = "<" + std::string(Nome);
  const std::size_t ini = Texto.find(abre);
  if (ini == std::string_view::npos) return {};
  const std::size_t fimTag = Texto.find('>', ini + abre.size());
  // The closing tag taken is the last one in the text, so a nested element of the same name stays
  // inside the content. A closing tag found before the end of the start tag gives an empty result.
  const std::size_t fim = Texto.rfind("</" + std::string(Nome) + ">");
  if (fimTag == std::string_view::npos || fim == std::string_view::npos || fim < fimTag) return {};
  return std::string(Texto.substr(fimTag + 1, fim - fimTag - 1));
}

// ---- TReinfWebService ----------------------------------------------------------------------------

TReinfWebService::TReinfWebService(TZIVuReinf& AOwner, TStatusReinf AStatus, TLayOutReinf ALayout)
    : TDFeWebService(AOwner),
      Status(AStatus),
      Layout(ALayout),
      FPZIVuReinf(AOwner),
      FPConfiguracoesReinf(AOwner.Configuracoes()) {
  // These parts feed MontarEnvelopeReinf. The attributes bind the prefixes soap and v1, and
  // TConsultar and TReinfConsulta also put them on their consultar element.
  SoapVersion = "soap";
  HeaderElement = "Header";
  BodyElement = "Body";
  MimeType = "text/xml";
  SoapEnvelopeAtributtes = " xmlns:soap=\"" + std::string(CSoapEnvelope11) + "\"  xmlns:v1=\"" +
                           std::string(CNameSpaceReinf) + "\"";
}

void TReinfWebService::PrepararServico() {
  // The version is captured here at the start of the call; DefinirURL, the messages and the log
  // read this copy rather than the configuration.
  FPVersaoServico = FPConfiguracoesReinf.Geral().VersaoDF;
  TDFeWebService::PrepararServico();
  FPZIVuReinf.SetStatus(Status);
}

void TReinfWebService::DefinirURL() {
  const double versao = VersaoReinfToDbl(FPVersaoServico);
  const std::string secao =
      FPConfiguracoesReinf.WebServices().Ambiente == taHomologacao ? "Reinf_H" : "Reinf_P";
  const std::string servico = Layout == LayEnvioLoteEventos ? "EnviarLoteEventos" : "ConsultarLoteEventos";
  // The parameters are loaded before the lookup, which picks the address by section, service name
  // and numeric version.
  FPConfiguracoesReinf.CarregarParamsServicos();
  URL = FPConfiguracoesReinf.LerServicoDeParams(secao, servico, versao);
  // "1.40": two places and "." whatever the user's locale.
  char buf[32];
  // to_chars ignores the locale, so version 1.4 gives "1.40", never "1,40".
  auto r = std::to_chars(buf, buf + sizeof buf, versao, std::chars_format::fixed, 2);
  VersaoServico.assign(buf, r.ptr);
}

void TReinfWebService::EncerrarServico() {
  // Status returns to idle after the call, pairing with the SetStatus of PrepararServico.
  FPZIVuReinf.SetStatus(stIdle);
}

std::string TReinfWebService::MontarEnvelopeReinf(const std::string& Operacao,
                                                  const std::string& Conteudo) const {
  return "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + ">" + "<" + SoapVersion + ":Body>" +
         "<" + Operacao + ">" + Conteudo + "</" + Operacao + ">" + "</" + SoapVersion + ":Body>" + "</" +
         SoapVersion + ":Envelope>";
}

void TReinfWebService::CarregarRetorno(TLeitor& Leitor) const {
  Leitor.SetArquivo(DecodificarRetorno(RetWS));
}

void TReinfWebService::RespostaInesperada(const std::string& Esperado) const {
  // At most 300 bytes, cut on a character boundary.
  std::size_t n = std::min<std::size_t>(RetornoWS.size(), 300);
  while (n > 0 && n < RetornoWS.size() && (static_cast<unsigned char>(RetornoWS[n]) & 0xC0) == 0x80) --n;
  std::string inicio = RetornoWS.substr(0, n);
  // "..." marks only an answer that was cut.
  if (n < RetornoWS.size()) inicio += "...";
  throw EZIVuReinfException(
      "A resposta recebida não é uma resposta do serviço EFD-Reinf (falta " + Esperado + "). " +
      (RetornoWS.empty() ? std::string("A resposta veio vazia.") : "Início da resposta: " + inicio));
}

void TReinfWebService::Transmissao(const std::string& AXML, TEventosReinf ATipo) {
  if (FPZIVuReinf.OnTransmissaoEventos) FPZIVuReinf.OnTransmissaoEventos(AXML, ATipo);
}

void TReinfWebService::GravarEventoRetorno(const std::string& Id, const std::string& Sufixo,
                                           const std::string& Conteudo, std::vector<std::string>& Avisos) {
  // The Id comes from the answer, so it is checked before it becomes part of a file name. A
  // refused Id only skips this file; the answer record keeps its data.
  if (!NomeArquivoExternoValido(Id)) {
    const std::string aviso =
        "Arquivo " + Sufixo + " não gravado: Id do evento inválido para nome de arquivo: \"" + Id + "\"";
    RegistrarLog(aviso);
    Avisos.push_back(aviso);
    return;
  }
  FPZIVuReinf.Gravar(Id + Sufixo, Conteudo, "", false);
}

// ---- TEnvioLote ------------------------------------------------------------------------------------

TEnvioLote::TEnvioLote(TZIVuReinf& AOwner)
    : TReinfWebService(AOwner, stEnvLoteEventos, LayEnvioLoteEventos),
      FLote(std::make_unique<TLoteEventos>(&AOwner, AOwner.Eventos().ReinfEventos)) {
  // One empty answer exists from the start, so RetEnvioLote, which reads the last element, has
  // something to return before the first send.
  FRetornos.New();
  ArqEnv = "env-lot";
  ArqResp = "rec";
}

TEnvioLote::~TEnvioLote() = default;

void TEnvioLote::Clear() {
  TReinfWebService::Clear();
  // The first batch's call starts a new list of answers; each further batch adds its own.
  if (FNumeroLote == 0) FRetornos.Clear();
  if (FRetornos.Count() <= FNumeroLote) FRetornos.New();
  FPZIVuReinf.SSL().UseCertificateHTTP = true;
}

bool TEnvioLote::ExecutarLotes() {
  // The count is taken once, before any batch is built; each Executar then rebuilds its own slice
  // through DefinirDadosMsg.
  const int lotes = FLote->QuantidadeLotes();
  bool ok = true;
  try {
    // A batch that returns false ends the loop, so later batches are not sent, and the answers
    // received so far stay in FRetornos.
    for (FNumeroLote = 0; ok && FNumeroLote < lotes; ++FNumeroLote) ok = Executar();
  } catch (...) {
    // Resetting FNumeroLote to 0 on every exit makes the first Clear of the next send start a
    // fresh list of answers.
    FNumeroLote = 0;  // the next send starts a new list of answers
    throw;
  }
  FNumeroLote = 0;
  return ok;
}

void TEnvioLote::DefinirServicoEAction() {
  // The action is the component's namespace URI followed by /ReceberLoteEventos.
  Servico = FPZIVuReinf.GetNameSpaceURI() + "/ReceberLoteEventos";
  SoapAction = Servico;
}

void TEnvioLote::DefinirDadosMsg() {
  // The batch is regenerated at each call, so changes made to the lists between calls appear in
  // it.
  FLote->GerarXML(FNumeroLote);
  DadosMsg = FLote->XML;
  Transmissao(DadosMsg, erEnvioLote);
}

void TEnvioLote::MontarEnvelopeSoap() {
  // The batch document goes inside v1:loteEventos of the operation v1:ReceberLoteEventos.
  EnvelopeSoap =
      MontarEnvelopeReinf("v1:ReceberLoteEventos", "<v1:loteEventos>" + DadosMsg + "</v1:loteEventos>");
}

bool TEnvioLote::TratarResposta() {
  TRetEnvioLote& ret = RetEnvioLote();
  // The answer is whatever sits inside ReceberLoteEventosResult, with or without a prefix.
  // CarregarRetorno then decodes its escaped markup into XML for the reader.
  RetWS = ExtrairRetorno(RetornoWS, {"ReceberLoteEventosResult"});
  CarregarRetorno(ret.Leitor);
  ret.LerXml();  // a value that could not be read is listed in ret.ErrosLeitura
  Transmissao(RetWS, erRetornoLote);
  // Without its status the answer says nothing of the batch: never read it as success.
  if (!ret.Status.Presente) RespostaInesperada("retornoLoteEventos/status/cdStatus");

  if (FPConfiguracoesReinf.Arquivos().Salvar) {
    // Each answer event that carries an R-5001 document is written as Id + "-R5001.xml". A refused
    // Id adds a notice to ret.Avisos instead.
    for (const auto& item : ret.evento)
      if (!item.ArquivoReinf.empty())
        GravarEventoRetorno(item.Id, "-R5001.xml", item.ArquivoReinf, ret.Avisos);
  }
  return true;
}

std::string TEnvioLote::MontarMsgLog() {
  // The status shown is that of the last answer, which is the current batch's.
  return "Versão Layout: " + VersaoReinfToStr(FPVersaoServico) +
         " \r\nAmbiente: " + TpAmbToStr(FPConfiguracoesReinf.WebServices().Ambiente) +
         " \r\nStatus Código: " + std::to_string(RetEnvioLote().Status.cdStatus) +
         " \r\nStatus Descrição: " + RetEnvioLote().Status.descRetorno + " \r\n";
}

std::string TEnvioLote::MontarMsgErro() {
  return "WebService: " + Servico + "\r\n" + "- Inativo ou Inoperante tente novamente.";
}

// ---- TConsultar --------------------------------------------------------------------------------------

TConsultar::TConsultar(TZIVuReinf& AOwner)
    : TReinfWebService(AOwner, stConsultaLote, LayConsultaLoteEventos),
      FRetConsulta(std::make_unique<TRetConsulta>()) {
  ArqEnv = "ped-sit";
  ArqResp = "sit";
}

void TConsultar::Clear() {
  TReinfWebService::Clear();
  // A new record is made for each call, so no field of a previous answer survives into this one.
  FRetConsulta = std::make_unique<TRetConsulta>();
  FPZIVuReinf.SSL().UseCertificateHTTP = true;
}

std::string TConsultar::Operacao() const {
  // Layout v1_05_01 uses the closing-result query and its element names; every other version uses
  // the consolidated-information query.
  return FPVersaoServico == v1_05_01 ? "ConsultaResultadoFechamento2099" : "ConsultaInformacoesConsolidadas";
}

void TConsultar::DefinirServicoEAction() {
  Servico = std::string(CNameSpaceReinf) + "ConsultasReinf/" + Operacao();
  SoapAction = Servico;
}

void TConsultar::DefinirDadosMsg() {
  const std::string& id = FPConfiguracoesReinf.Geral().IdContribuinte;
  // A 14-character id is treated as a CNPJ and sent as tpInsc 1 with its first 8 characters. An id
  // of any other length is sent whole as tpInsc 2.
  const bool cnpj = id.size() == 14;
  const std::string tpInsc = cnpj ? "1" : "2";
  const std::string nrInsc = cnpj ? id.substr(0, 8) : id;

  // The namespace attributes on consultar declare v1 for the message kept in DadosMsg.
  // MontarEnvelopeSoap later takes only its children, since the envelope declares v1 itself.
  std::string m = "<consultar" + SoapEnvelopeAtributtes + ">";
  if (FPVersaoServico == v1_05_01)
    m += "<v1:tpInsc>" + tpInsc + "</v1:tpInsc><v1:nrInsc>" + nrInsc + "</v1:nrInsc>";
  else
    m += "<v1:tipoInscricaoContribuinte>" + tpInsc + "</v1:tipoInscricaoContribuinte>" +
         "<v1:numeroInscricaoContribuinte>" + nrInsc + "</v1:numeroInscricaoContribuinte>";
  // Protocolo is the caller's text placed inside element content, so it is escaped.
  m += "<v1:numeroProtocoloFechamento>" + EscaparXML(Protocolo) + "</v1:numeroProtocoloFechamento>";
  m += "</consultar>";
  DadosMsg = m;
  Transmissao(DadosMsg, erEnvioConsulta);
}

void TConsultar::MontarEnvelopeSoap() {
  EnvelopeSoap = MontarEnvelopeReinf("v1:" + Operacao(), ConteudoElemento(DadosMsg, "consultar"));
}

bool TConsultar::TratarResposta() {
  RetWS = ExtrairRetorno(
      RetornoWS, {"ConsultaInformacoesConsolidadasResult", "ConsultaResultadoFechamento2099Response"});
  CarregarRetorno(FRetConsulta->Leitor);
  FRetConsulta->LerXml();
  Transmissao(RetWS, erRetornoConsulta);
  // Reconhecida decides whether this is the service's answer; if not, RespostaInesperada throws.
  if (!FRetConsulta->Reconhecida()) RespostaInesperada("evtTotalContrib");

  // Only a non-empty R-5011 document is written, named after evtTotalContrib.Id.
  if (!FRetConsulta->XML.empty() && FPConfiguracoesReinf.Arquivos().Salvar)
    GravarEventoRetorno(FRetConsulta->evtTotalContrib.Id, "-R5011.xml", FRetConsulta->XML,
                        FRetConsulta->Avisos);
  return true;
}

std::string TConsultar::MontarMsgLog() {
  return "Versão Layout: " + VersaoReinfToStr(FPVersaoServico) +
         " \r\nAmbiente: " + TpAmbToStr(FPConfiguracoesReinf.WebServices().Ambiente) + " \r\n";
}

// ---- TConsultarReciboEvento ----------------------------------------------------------------------------

TConsultarReciboEvento::TConsultarReciboEvento(TZIVuReinf& AOwner)
    : TReinfWebService(AOwner, stConsultaLote, LayConsultaLoteEventos),
      FRetConsulta(std::make_unique<TRetConsulta>()) {
  ArqEnv = "ped-con";
  ArqResp = "con";
}

void TConsultarReciboEvento::Clear() {
  TReinfWebService::Clear();
  FRetConsulta = std::make_unique<TRetConsulta>();
  FPZIVuReinf.SSL().UseCertificateHTTP = true;
}

void TConsultarReciboEvento::SettipoEvento(TTipoEvento v) {
  FtipoEvento = v;
  // Both values are set together so that DefinirServicoEAction, the envelope and PrefixoArquivo
  // use the matching number.
  FtpEventoStr = TipoEventoToNumero(v);
}

void TConsultarReciboEvento::DefinirServicoEAction() {
  // The event's number is part of the operation name: ConsultaReciboEvento2010 for teR2010.
  Servico = std::string(CNameSpaceReinf) + "ConsultasReinf/ConsultaReciboEvento" + FtpEventoStr;
  SoapAction = Servico;
}

void TConsultarReciboEvento::DefinirDadosMsg() {
  TGeralConfReinf& geral = FPConfiguracoesReinf.Geral();
  TReinfConsulta consulta;
  // Formatting options are copied from the configuration at each call.
  consulta.FormatoAlerta = geral.FormatoAlerta();
  consulta.RetirarAcentos = geral.RetirarAcentos;
  consulta.RetirarEspacos = geral.RetirarEspacos;
  consulta.IdentarXML = geral.IdentarXML;
  consulta.QuebraLinha = FPConfiguracoesReinf.WebServices().QuebradeLinha;

  consulta.SoapEnvelopeAtributtes = SoapEnvelopeAtributtes;
  consulta.tipoEvento = FtipoEvento;
  consulta.nrInscContrib = geral.IdContribuinte;
  consulta.perApur = perApur;
  consulta.nrInscEstab = nrInscEstab;
  consulta.cnpjPrestador = cnpjPrestador;
  consulta.nrInscTomador = nrInscTomador;
  consulta.dtApur = dtApur;
  // TReinfConsulta builds the consultar element with the same namespace attributes; only its
  // children go into the envelope.
  DadosMsg = consulta.GerarXML();
  Transmissao(DadosMsg, erEnvioConsulta);
}

void TConsultarReciboEvento::MontarEnvelopeSoap() {
  EnvelopeSoap =
      MontarEnvelopeReinf("v1:ConsultaReciboEvento" + FtpEventoStr, ConteudoElemento(DadosMsg, "consultar"));
}

bool TConsultarReciboEvento::TratarResposta() {
  // The Result and Response element names of the event's operation are tried in that order.
  RetWS = ExtrairRetorno(RetornoWS, {"ConsultaReciboEvento" + FtpEventoStr + "Result",
                                     "ConsultaReciboEvento" + FtpEventoStr + "Response"});
  CarregarRetorno(FRetConsulta->Leitor);
  FRetConsulta->LerXml();
  Transmissao(RetWS, erRetornoConsulta);
  if (!FRetConsulta->Reconhecida()) RespostaInesperada("Reinf/ideStatus");
  return true;
}

std::string TConsultarReciboEvento::MontarMsgLog() {
  return "Versão Layout: " + VersaoReinfToStr(FPVersaoServico) +
         " \r\nAmbiente: " + TpAmbToStr(FPConfiguracoesReinf.WebServices().Ambiente) + " \r\n";
}

// ---- TWebServices ----------------------------------------------------------------------------------------

TWebServices::TWebServices(TZIVuReinf& AOwner)
    : FZIVuReinf(AOwner),
      FEnvioLote(std::make_unique<TEnvioLote>(AOwner)),
      FConsultar(std::make_unique<TConsultar>(AOwner)),
      FConsultarReciboEvento(std::make_unique<TConsultarReciboEvento>(AOwner)) {}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia() {
  // On failure the service's Msg goes to GerarException, and false is returned only if that call
  // comes back.
  if (FEnvioLote->ExecutarLotes()) return true;
  FZIVuReinf.GerarException(FEnvioLote->Msg);
  return false;
}

bool TWebServices::Consulta(const std::string& AProtocolo) {
  FConsultar->Protocolo = AProtocolo;
  if (FConsultar->Executar()) return true;
  FZIVuReinf.GerarException(FConsultar->Msg);
  return false;
}

bool TWebServices::ConsultaReciboEvento(const std::string& APerApur, TTipoEvento ATipoEvento,
                                        const std::string& AnrInscEstab, const std::string& AcnpjPrestador,
                                        const std::string& AnrInscTomador, TDateTime AdtApur) {
  TConsultarReciboEvento& s = *FConsultarReciboEvento;
  // The arguments are stored before Executar, which reads them when it builds the message.
  s.perApur = APerApur;
  s.SettipoEvento(ATipoEvento);
  s.nrInscEstab = AnrInscEstab;
  s.cnpjPrestador = AcnpjPrestador;
  s.nrInscTomador = AnrInscTomador;
  s.dtApur = AdtApur;
  if (s.Executar()) return true;
  FZIVuReinf.GerarException(s.Msg);
  return false;
}
