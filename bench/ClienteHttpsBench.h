// What the benchmarks that talk to reinf-sim share: the simulator started for the run in a folder of
// its own, a minimal HTTPS client over libcurl (the baseline the program's transport is measured
// against), made-up CNPJs for new parties and the small helpers of manual timing.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CertificadosTeste.h"
#include "PastaTemporaria.h"
#include "ProcessoSimulador.h"
#include "ZIVuDFeSSL.h"

namespace bench {

// The test PKI of the build tree (scripts/make-test-certs), made by SimuladorBench.
inline const std::filesystem::path kCertificados = teste::kPastaCertificados;
using teste::SenhaPFX;

using Relogio = std::chrono::steady_clock;

inline double Segundos(Relogio::time_point a, Relogio::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// reinf-sim for one run: a temporary folder (removed at the end) with its state, the simulator started
// on a free loopback port with the extra arguments and stopped with SIGTERM. Erro says why it could not
// start; empty when it runs.
class SimuladorBench {
 public:
  SimuladorBench(const std::string& nome, const std::vector<std::string>& extras) : FPasta(nome) {
    std::vector<std::string> argumentos = {"--state", FPasta / "estado.sqlite"};
    argumentos.insert(argumentos.end(), extras.begin(), extras.end());
    FProcesso.Iniciar(argumentos, &Erro);
  }
  ~SimuladorBench() {
    if (FProcesso.Rodando() && FProcesso.Parar() != 0)
      std::fprintf(stderr, "reinf-sim não terminou de forma limpa com SIGTERM\n");
  }
  SimuladorBench(const SimuladorBench&) = delete;
  SimuladorBench& operator=(const SimuladorBench&) = delete;

  std::string URL(const std::string& caminho) const { return FProcesso.URL(caminho); }

 private:
  teste::PastaTemporaria FPasta;  // declared first: removed after the simulator stopped

 public:
  std::string Erro;
  const std::filesystem::path Pasta = FPasta.Caminho();

 private:
  teste::ProcessoSimulador FProcesso;
};

// The facade's send as the call frame makes it when no OnTransmit hook is set (the codes taken also
// from a failed send): what a benchmark's hook calls to time the send alone.
inline void EnviarPelaFachada(TDFeSSL& ssl, const std::string& Dados, const std::string& URL,
                              const std::string& SoapAction, const std::string& MimeType,
                              std::string& Resposta, int& HTTPResultCode, int& InternalErrorCode) {
  try {
    Resposta = ssl.Enviar(Dados, URL, "", MimeType, SoapAction);
  } catch (...) {
    HTTPResultCode = ssl.HTTPResultCode();
    InternalErrorCode = ssl.InternalErrorCode();
    throw;
  }
  HTTPResultCode = ssl.HTTPResultCode();
  InternalErrorCode = ssl.InternalErrorCode();
}

// A CNPJ of the head office (0001) of base `raiz` (8 digits), with its two check digits.
inline std::string CNPJ(int raiz) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08d0001", raiz);
  std::string n = buf;
  for (int dv = 0; dv < 2; ++dv) {
    int soma = 0, peso = 2;
    for (auto it = n.rbegin(); it != n.rend(); ++it) {
      soma += (*it - '0') * peso;
      peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    n += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
  }
  return n;
}

// A minimal HTTPS client: one libcurl handle kept between posts (its connection reused), the
// company certificate as client credential, the test CA as the only trust.
class ClienteCurl {
 public:
  ClienteCurl() : FCurl(curl_easy_init()) {
    const std::string crt = (kCertificados / "empresa.crt").string();
    const std::string key = (kCertificados / "empresa.key").string();
    const std::string ca = (kCertificados / "ca.crt").string();
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSLCERT, crt.c_str());
    curl_easy_setopt(FCurl, CURLOPT_SSLKEY, key.c_str());
    curl_easy_setopt(FCurl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(FCurl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &ClienteCurl::Receber);
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, &FResposta);
  }
  ~ClienteCurl() {
    if (FCabecalhos) curl_slist_free_all(FCabecalhos);
    curl_easy_cleanup(FCurl);
  }
  ClienteCurl(const ClienteCurl&) = delete;
  ClienteCurl& operator=(const ClienteCurl&) = delete;

  // Posts `corpo` with the header lines the transport sends (SOAPAction only when given); returns
  // the HTTP status (0 with `erro` filled when the post failed). The answer body is in Resposta().
  long Post(const std::string& url, const std::string& corpo, const std::string& mimeType,
            const std::string& soapAction, std::string& erro) {
    if (FCabecalhos) curl_slist_free_all(FCabecalhos);
    FCabecalhos = nullptr;
    for (const std::string& h : {"Content-Type: " + mimeType + "; charset=utf-8",
                                 std::string("Accept-Charset: utf-8"), std::string("Expect:")})
      FCabecalhos = curl_slist_append(FCabecalhos, h.c_str());
    if (!soapAction.empty())
      FCabecalhos = curl_slist_append(FCabecalhos, ("SOAPAction: \"" + soapAction + "\"").c_str());
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FCabecalhos);
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, corpo.data());
    return Executar(url, erro);
  }

  // A GET on the same connection; the answer body is in Resposta().
  long Get(const std::string& url, std::string& erro) {
    curl_easy_setopt(FCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, nullptr);
    return Executar(url, erro);
  }
  std::string& Resposta() { return FResposta; }
  long ConexoesNovas = 0;  // connections opened by the requests so far (0 for a reused one)

 private:
  long Executar(const std::string& url, std::string& erro) {
    FResposta.clear();
    curl_easy_setopt(FCurl, CURLOPT_URL, url.c_str());
    const CURLcode r = curl_easy_perform(FCurl);
    if (r != CURLE_OK) {
      erro = curl_easy_strerror(r);
      return 0;
    }
    long status = 0, conexoes = 0;
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(FCurl, CURLINFO_NUM_CONNECTS, &conexoes);
    ConexoesNovas += conexoes;
    return status;
  }

  static size_t Receber(char* dados, size_t tamanho, size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(dados, tamanho * n);
    return tamanho * n;
  }
  CURL* FCurl;
  curl_slist* FCabecalhos = nullptr;
  std::string FResposta;
};

}  // namespace bench
