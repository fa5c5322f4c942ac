/*
 * Turns what a finished libcurl transfer reported into one failure code and the message to raise.
 * ErroDaTransferencia picks the step text from how far the transfer got. It checks the transfer
 * loop, abort and timeout before the CURLcode, then lets CodigoDaFalha map the CURLcode to a named
 * code or keep it as is. ComporErroHTTP puts DescricaoErroHTTP's "Erro: code - text" where the
 * step's "%s" is. That text comes from TextoDoCodigo, else from the library's text, else from
 * libcurl's own text of the code.
 */
#include "ZIVuErroHTTP.h"

#include <cerrno>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include "ZIVuDFeTexto.h"

namespace {

// Added to a failure of the server's certificate chain: the EFD-Reinf servers' chain (ICP-Brasil)
// is not in the system's store, so the way out is to trust its CA file, never to stop verifying.
const char* const kComoConfiarNoServidor =
    "\r\nA cadeia do certificado do servidor não é conhecida deste computador. Os servidores do EFD-Reinf "
    "usam "
    "a cadeia ICP-Brasil, que o repositório do sistema não traz: obtenha o arquivo PEM das autoridades dessa "
    "cadeia "
    "e informe-o em ArquivoCA (seção [WebServices] da configuração; no reinfctl, --ca ARQUIVO).";

// Texts of the internal codes the system names.
const char* TextoDoCodigo(int codigo) {
  // Only codes with a fixed text are listed; nullptr lets DescricaoErroHTTP fall back to the
  // library's text or libcurl's.
  switch (codigo) {
    case 12002:
      return "TimeOut de Requisição";
    case 12007:
      return "O nome do servidor não pode ser resolvido";
    case 12017:
      return "Conexão foi abortada";
    case 12029:
      return "Conexão com o Servidor falhou";
    case 12030:
      return "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi "
             "encontrado";
    case 12031:
      return "A conexão com o servidor foi redefinida";
    case 12045:
      return "Certificado raiz não é confiável pelo provedor de confiança";
    case 12057:
      return "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline";
    case 12156:
      return "O redirecionamento sairia do HTTPS para uma conexão sem criptografia";
    case 12157:
      return "Erro relacionado ao Canal Seguro";
    case 12175:
      return "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo "
             "servidor";
    case 12185:
      return "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O "
             "certificado "
             "de cliente pode ter sido importado para o computador sem a chave privada";
    case 12186:
      return "Falha ao obter a Chave Privada do Certificado para comunicação segura";
    default:
      return nullptr;
  }
}

// The server's chain does not reach a trusted root (as opposed to a name, date or usage fault).
bool RaizDesconhecida(long resultadoVerificacao) {
  // Only these five results get the trust hint added in ErroDaTransferencia; any other
  // verification result under CURLE_PEER_FAILED_VERIFICATION becomes CertificadoServidor.
  switch (resultadoVerificacao) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
      return true;
    default:
      return false;
  }
}

// The internal code of a libcurl failure.
int CodigoDaFalha(const TResultadoTransferencia& r) {
  // Either signal counts as a reset: the errno from the system or the words "reset by peer" in
  // libcurl's text.
  const bool redefinida = r.ErroSistema == ECONNRESET || r.Detalhe.find("reset by peer") != std::string::npos;
  // A plain substring test, so any detail containing "alert" qualifies.
  const bool alerta = r.Detalhe.find("alert") != std::string::npos;
  switch (r.CodigoCurl) {
    case CURLE_OPERATION_TIMEDOUT:
      return ZIVuErroHTTP::TimeOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ZIVuErroHTTP::NomeNaoResolvido;
    case CURLE_COULDNT_CONNECT:
      return ZIVuErroHTTP::ConexaoFalhou;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // The alert test comes first, so a detail holding both "alert" and "reset by peer" gives
      // CanalSeguro.
      return alerta       ? ZIVuErroHTTP::CanalSeguro
             : redefinida ? ZIVuErroHTTP::ConexaoRedefinida
                          : ZIVuErroHTTP::ConexaoEncerrada;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return redefinida ? ZIVuErroHTTP::ConexaoRedefinida : ZIVuErroHTTP::ConexaoEncerrada;
    case CURLE_SSL_CONNECT_ERROR:
      return redefinida ? ZIVuErroHTTP::ConexaoRedefinida : ZIVuErroHTTP::CanalSeguro;
    case CURLE_PEER_FAILED_VERIFICATION:
      return RaizDesconhecida(r.ResultadoVerificacao) ? ZIVuErroHTTP::RaizNaoConfiavel
                                                      : ZIVuErroHTTP::CertificadoServidor;
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return ZIVuErroHTTP::CertificadoServidor;
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      // Prefers the code recorded while handing the credential or CA file to TLS, such as
      // CertificadoSemChave; with none recorded the raw CURLcode stays.
      return r.ErroCredencial ? r.ErroCredencial : r.CodigoCurl;
    default:
      // Unnamed failures keep the CURLcode, which DescricaoErroHTTP later describes with Detalhe
      // or libcurl's text.
      return r.CodigoCurl;
  }
}

}  // namespace

std::string DescricaoErroHTTP(int Codigo, const std::string& TextoBiblioteca) {
  // 0 means no failure, so there is nothing to describe.
  if (Codigo == 0) return {};
  std::string texto;
  // TextoBiblioteca is ignored for named codes: 12002 always reads "Erro: 12002 - TimeOut de
  // Requisição". A code that is not named, outside 1..CURL_LAST-1 and without library text ends as
  // "Erro: N - ".
  if (const char* t = TextoDoCodigo(Codigo))
    texto = t;
  else if (!TextoBiblioteca.empty())
    texto = TextoBiblioteca;
  else if (Codigo > 0 && Codigo < CURL_LAST)
    texto = curl_easy_strerror(static_cast<CURLcode>(Codigo));
  return "Erro: " + std::to_string(Codigo) + " - " + dfe::Aparar(texto);
}

TErroHTTP ComporErroHTTP(const std::string& Passo, int Codigo, const std::string& TextoBiblioteca) {
  TErroHTTP e{Codigo, Passo, TextoBiblioteca};
  // Only the first "%s" is replaced; a Passo without one, like "Conexão foi abortada", becomes the
  // whole message and the description is dropped.
  const auto p = e.Mensagem.find("%s");
  if (p != std::string::npos) e.Mensagem.replace(p, 2, DescricaoErroHTTP(Codigo, TextoBiblioteca));
  return e;
}

std::optional<TErroHTTP> ErroDaTransferencia(const TResultadoTransferencia& r) {
  const char* passo = !r.RequisicaoEnviada   ? "Falha Enviando a Requisição. %s"
                      : !r.CabecalhoRecebido ? "Falha ao Receber Resposta. %s"
                                             : "Falha ao Ler Dados da Resposta. %s";
  // A failure of the transfer loop outranks every other flag and is reported as CURLE_FAILED_INIT,
  // with curl_multi_strerror as its text.
  if (r.ErroMulti != CURLM_OK)
    return ComporErroHTTP(passo, CURLE_FAILED_INIT, curl_multi_strerror(static_cast<CURLMcode>(r.ErroMulti)));
  if (r.Abortado) return ComporErroHTTP("Conexão foi abortada", ZIVuErroHTTP::Abortado);
  // Checked before CodigoCurl, so a transfer marked Esgotado fails even when its CURLcode is
  // CURLE_OK.
  if (r.Esgotado) return ComporErroHTTP(passo, ZIVuErroHTTP::TimeOut);
  if (r.CodigoCurl == CURLE_OK) return std::nullopt;
  const int codigo = CodigoDaFalha(r);
  // An unreadable CA file is described by its own text, not by libcurl's.
  if (r.ErroCredencial == CURLE_SSL_CACERT_BADFILE) return ComporErroHTTP(passo, codigo, r.TextoCredencial);
  // The hint follows the step text, so the "%s" still comes first: "Falha ao Receber Resposta.
  // Erro: 12045 - …" and then the hint on the next line.
  if (codigo == ZIVuErroHTTP::RaizNaoConfiavel)
    return ComporErroHTTP(std::string(passo) + kComoConfiarNoServidor, codigo, r.Detalhe);
  return ComporErroHTTP(passo, codigo, r.Detalhe);
}
