// The failure mapping of the HTTP engine, without sockets: what libcurl and the TLS layer report
// about a transfer, and the internal code and message the engine raises for it.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>

#include "ZIVuErroHTTP.h"

namespace {

// A transfer that sent its request and got no answer header, failing with a libcurl code.
TResultadoTransferencia FalhaCurl(int codigo, const std::string& detalhe = "detalhe da biblioteca") {
  // Every other field keeps its default, so only the libcurl code, the detail text and the sent
  // flag reach the mapping; rows that need more start from here and change one field through
  // `com`.
  TResultadoTransferencia r;
  r.CodigoCurl = codigo;
  r.Detalhe = detalhe;
  // With the request sent, the expected messages start with kRecebendo; the refused connection
  // clears this flag and expects "Falha Enviando a Requisição" in front instead.
  r.RequisicaoEnviada = true;
  return r;
}

// Prefix expected for a failure after the request went out and before any answer header; the
// incomplete body row, whose header had already arrived, expects "Falha ao Ler Dados da Resposta"
// instead.
const std::string kRecebendo = "Falha ao Receber Resposta. ";

}  // namespace

// One libcurl code can map to different internal codes depending on the other fields.
// CURLE_RECV_ERROR gives 12030, but 12157 when the detail names a TLS alert. CURLE_SEND_ERROR and
// CURLE_SSL_CONNECT_ERROR give 12031 when ErroSistema is ECONNRESET. CURLE_GOT_NOTHING gives 12031
// when the detail reads "Connection reset by peer".
TEST(ZIVuErroHTTP, TransferOutcomesMapToTheSystemsCodesAndTexts) {
  struct Caso {
    const char* nome;
    TResultadoTransferencia r;
    int codigo;
    std::string mensagem;
  };
  // Takes the transfer by value, lets the lambda change the copy and returns it, so a table row
  // can add one field on top of FalhaCurl or a default transfer without a named variable.
  auto com = [](TResultadoTransferencia r, auto&& mudar) {
    mudar(r);
    return r;
  };
  const Caso casos[] = {
      {"tempo esgotado no laço", com(TResultadoTransferencia{}, [](auto& r) { r.Esgotado = true; }), 12002,
       "Falha Enviando a Requisição. Erro: 12002 - TimeOut de Requisição"},
      {"abortado", com(FalhaCurl(CURLE_ABORTED_BY_CALLBACK), [](auto& r) { r.Abortado = true; }), 12017,
       "Conexão foi abortada"},
      {"tempo esgotado da biblioteca", FalhaCurl(CURLE_OPERATION_TIMEDOUT), 12002,
       kRecebendo + "Erro: 12002 - TimeOut de Requisição"},
      {"nome", FalhaCurl(CURLE_COULDNT_RESOLVE_HOST), 12007,
       kRecebendo + "Erro: 12007 - O nome do servidor não pode ser resolvido"},
      {"proxy", FalhaCurl(CURLE_COULDNT_RESOLVE_PROXY), 12007,
       kRecebendo + "Erro: 12007 - O nome do servidor não pode ser resolvido"},
      {"conexão recusada",
       com(FalhaCurl(CURLE_COULDNT_CONNECT), [](auto& r) { r.RequisicaoEnviada = false; }), 12029,
       "Falha Enviando a Requisição. Erro: 12029 - Conexão com o Servidor falhou"},
      {"alerta TLS ao receber", FalhaCurl(CURLE_RECV_ERROR, "tlsv13 alert certificate required"), 12157,
       kRecebendo + "Erro: 12157 - Erro relacionado ao Canal Seguro"},
      {"envio redefinido", com(FalhaCurl(CURLE_SEND_ERROR), [](auto& r) { r.ErroSistema = ECONNRESET; }),
       12031, kRecebendo + "Erro: 12031 - A conexão com o servidor foi redefinida"},
      {"recepção encerrada", FalhaCurl(CURLE_RECV_ERROR), 12030,
       kRecebendo + "Erro: 12030 - A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL "
                    "incompatível foi encontrado"},
      {"nada recebido, redefinida", FalhaCurl(CURLE_GOT_NOTHING, "Connection reset by peer"), 12031,
       kRecebendo + "Erro: 12031 - A conexão com o servidor foi redefinida"},
      {"corpo incompleto", com(FalhaCurl(CURLE_PARTIAL_FILE), [](auto& r) { r.CabecalhoRecebido = true; }),
       12030,
       "Falha ao Ler Dados da Resposta. Erro: 12030 - A conexão com o servidor foi redefinida ou encerrada, "
       "ou "
       "um protocolo SSL incompatível foi encontrado"},
      {"aperto de mão", FalhaCurl(CURLE_SSL_CONNECT_ERROR), 12157,
       kRecebendo + "Erro: 12157 - Erro relacionado ao Canal Seguro"},
      {"aperto de mão redefinido",
       com(FalhaCurl(CURLE_SSL_CONNECT_ERROR), [](auto& r) { r.ErroSistema = ECONNRESET; }), 12031,
       kRecebendo + "Erro: 12031 - A conexão com o servidor foi redefinida"},
      {"servidor vencido",
       com(FalhaCurl(CURLE_PEER_FAILED_VERIFICATION),
           [](auto& r) { r.ResultadoVerificacao = X509_V_ERR_CERT_HAS_EXPIRED; }),
       12175,
       kRecebendo +
           "Erro: 12175 - Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) "
           "enviado pelo servidor"},
      {"emissor do servidor", FalhaCurl(CURLE_SSL_ISSUER_ERROR), 12175,
       kRecebendo +
           "Erro: 12175 - Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) "
           "enviado pelo servidor"},
      {"credencial sem chave",
       com(FalhaCurl(CURLE_SSL_CERTPROBLEM),
           [](auto& r) { r.ErroCredencial = ZIVuErroHTTP::CertificadoSemChave; }),
       12185,
       kRecebendo +
           "Erro: 12185 - O contexto para o certificado de cliente SSL não tem uma chave privada "
           "associada a ele. O certificado de cliente pode ter sido importado para o computador sem a "
           "chave privada"},
      {"chave recusada",
       com(FalhaCurl(CURLE_SSL_CERTPROBLEM), [](auto& r) { r.ErroCredencial = ZIVuErroHTTP::ChavePrivada; }),
       12186,
       kRecebendo + "Erro: 12186 - Falha ao obter a Chave Privada do Certificado para comunicação segura"},
      {"arquivo de CAs ilegível",
       com(FalhaCurl(CURLE_SSL_CACERT_BADFILE),
           [](auto& r) {
             // An unreadable CA file keeps libcurl's own code 77 as the internal code and uses
             // TextoCredencial as the message text. The two credential errors above map to 12185
             // and 12186 with fixed texts instead.
             r.ErroCredencial = CURLE_SSL_CACERT_BADFILE;
             r.TextoCredencial = "Arquivo de certificados confiáveis não pôde ser lido: /x.pem";
           }),
       CURLE_SSL_CACERT_BADFILE,
       kRecebendo + "Erro: 77 - Arquivo de certificados confiáveis não pôde ser lido: /x.pem"},
      {"outra falha da biblioteca", FalhaCurl(CURLE_UNSUPPORTED_PROTOCOL, "  Protocol \"ftp\" disabled  "), 1,
       kRecebendo + "Erro: 1 - Protocol \"ftp\" disabled"},
  };
  // Each check streams the row name, so a failing row is identified. ASSERT_TRUE ends the test
  // when a row yields no error, before erro is dereferenced. The last row shows that a code with
  // no entry of its own keeps the libcurl code (1) and uses the detail with its surrounding blanks
  // trimmed.
  for (const Caso& k : casos) {
    const auto erro = ErroDaTransferencia(k.r);
    ASSERT_TRUE(erro.has_value()) << k.nome;
    EXPECT_EQ(erro->Codigo, k.codigo) << k.nome;
    EXPECT_EQ(erro->Mensagem, k.mensagem) << k.nome;
  }
}

// The three verification results of an unknown or self-signed chain all map to RaizNaoConfiavel.
// The message is compared only as a prefix (rfind at position 0) because advice on how to trust
// the chain follows it.
TEST(ZIVuErroHTTP, AnUntrustedServerChainSaysHowToTrustItAndSuccessIsNoFailure) {
  for (long v : {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN,
                 X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT}) {
    TResultadoTransferencia r = FalhaCurl(CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem");
    r.ResultadoVerificacao = v;
    const auto erro = ErroDaTransferencia(r);
    ASSERT_TRUE(erro.has_value());
    EXPECT_EQ(erro->Codigo, ZIVuErroHTTP::RaizNaoConfiavel);
    EXPECT_EQ(
        erro->Mensagem.rfind(kRecebendo + "Erro: 12045 - Certificado raiz não é confiável pelo provedor de "
                                          "confiança\r\nA cadeia do certificado do servidor não é conhecida",
                             0),
        0u)
        << erro->Mensagem;
    // The advice has to name the ArquivoCA setting somewhere in the message.
    EXPECT_NE(erro->Mensagem.find("ArquivoCA"), std::string::npos);
  }

  // A failure of the loop itself names libcurl's text; a finished transfer is no failure, whatever
  // its status.
  TResultadoTransferencia multi;
  // Only ErroMulti is set, with no libcurl transfer code and no sent request; the expected
  // internal code is CURLE_FAILED_INIT.
  multi.ErroMulti = CURLM_OUT_OF_MEMORY;
  const auto erro = ErroDaTransferencia(multi);
  ASSERT_TRUE(erro.has_value());
  EXPECT_EQ(erro->Codigo, CURLE_FAILED_INIT);
  EXPECT_EQ(erro->TextoBiblioteca, curl_multi_strerror(CURLM_OUT_OF_MEMORY));
  TResultadoTransferencia completa = FalhaCurl(CURLE_OK);
  completa.CabecalhoRecebido = true;
  EXPECT_FALSE(ErroDaTransferencia(completa).has_value());
}
