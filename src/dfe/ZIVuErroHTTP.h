// The failures of the HTTP engine as the system names them: the WinHTTP-compatible internal
// codes, their texts, and the mapping from what libcurl and the TLS layer report about a
// transfer to the code kept in InternalErrorCode and the message raised. Pure functions: no
// socket, no engine state.
#pragma once

#include <optional>
#include <string>

// WinHTTP-compatible codes kept in InternalErrorCode for the failures the system names
// (callers and hooks compare them); other failures keep libcurl's CURLcode.
namespace ZIVuErroHTTP {
constexpr int TimeOut = 12002;
constexpr int Abortado = 12017;
constexpr int NomeNaoResolvido = 12007;
constexpr int ConexaoFalhou = 12029;
constexpr int ConexaoEncerrada = 12030;
constexpr int ConexaoRedefinida = 12031;
constexpr int RaizNaoConfiavel = 12045;
constexpr int RevogacaoOffline = 12057;
constexpr int RedirecionamentoRecusado = 12156;  // a redirect that leaves HTTPS
constexpr int CanalSeguro = 12157;
constexpr int CertificadoServidor = 12175;
constexpr int CertificadoSemChave = 12185;
constexpr int ChavePrivada = 12186;
}  // namespace ZIVuErroHTTP

// "Erro: <code> - <text>" for an internal code: the system's own text for the codes it names,
// otherwise TextoBiblioteca (what the library said about this failure), otherwise libcurl's
// text of the code. Empty for 0.
std::string DescricaoErroHTTP(int Codigo, const std::string& TextoBiblioteca = {});

// A failure of the engine: the code for InternalErrorCode, the message raised (the step's text
// with the description in place of "%s") and the library's text kept to describe the code later
// (empty: nothing new to keep).
struct TErroHTTP {
  int Codigo = 0;
  std::string Mensagem;
  std::string TextoBiblioteca;
};

TErroHTTP ComporErroHTTP(const std::string& Passo, int Codigo, const std::string& TextoBiblioteca = {});

// What one transfer reported, as the engine collects it when the transfer ends.
struct TResultadoTransferencia {
  bool Abortado = false;          // stopped by Abortar
  bool Esgotado = false;          // nothing moved for TimeOut milliseconds
  int ErroMulti = 0;              // CURLMcode of the transfer loop
  int CodigoCurl = 0;             // CURLcode of the transfer
  long ErroSistema = 0;           // CURLINFO_OS_ERRNO
  long ResultadoVerificacao = 0;  // CURLINFO_SSL_VERIFYRESULT: an X509_V_* code
  std::string Detalhe;            // libcurl's error buffer (or its text of the code)
  // A failure met while handing the credential or the CA file to TLS (a code of ZIVuErroHTTP
  // or CURLE_SSL_CACERT_BADFILE), with its own text when it has one.
  int ErroCredencial = 0;
  std::string TextoCredencial;
  bool RequisicaoEnviada = false;  // request bytes went out
  bool CabecalhoRecebido = false;  // an answer header arrived
};

// The failure a transfer ended in, or none when it succeeded (the HTTP status is judged by the
// caller). The step named is where it stopped: sending, receiving the answer, or reading it.
std::optional<TErroHTTP> ErroDaTransferencia(const TResultadoTransferencia& r);
