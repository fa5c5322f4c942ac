// A small HTTP/HTTPS server for the transport tests: loopback only, port chosen by the system,
// bounded waits, every thread joined on stop. It can require a client certificate, pin TLS
// versions, captures each request head and body, and answers with a chosen status, headers,
// body, delay, connection reset or silence.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TRequisicaoCapturada {
  std::string Cabecalho;     // request line and header lines as received (CR LF), without the blank line
  std::string Metodo, Alvo;  // from the request line
  std::vector<std::string> Linhas;  // header lines after the request line
  std::string Corpo;
  std::string ClienteSubject;                        // subject of the client certificate, empty when none
  std::string VersaoTLS;                             // "TLSv1.3", ... empty on plain HTTP
  int Conexao = 0;                                   // number of the connection it came on (1, 2, ...)
  std::string Valor(const std::string& nome) const;  // first header value with that name
};

struct TRespostaTeste {
  int Status = 200;
  std::string Corpo;
  std::vector<std::string> Cabecalhos;  // extra lines "Name: value"
  int AtrasoMs = 0;                     // wait before answering (ends early when the server stops)
  bool Reset = false;                   // close with a TCP reset instead of answering
  bool Fechar = false;                  // close the connection after the answer
};

using TManipuladorTeste = std::function<TRespostaTeste(const TRequisicaoCapturada&)>;

class TServidorTeste {
 public:
  struct Opcoes {
    std::string CertPEM, ChavePEM;     // empty: plain HTTP
    std::string CAClientes;            // not empty: a client certificate issued by this CA is asked for
    bool ExigirCertificado = true;     // ... and required
    int VersaoMin = 0, VersaoMax = 0;  // TLS1_2_VERSION...; 0 = OpenSSL's default
    bool NivelSeguranca0 = false;
    bool FecharAposCabecalho = false;  // drop the connection once a request head arrived (body unread) //
                                       // allow old protocols (for the TLS 1.1 server)
  };

  TServidorTeste(Opcoes o, TManipuladorTeste m);
  ~TServidorTeste();
  TServidorTeste(const TServidorTeste&) = delete;
  TServidorTeste& operator=(const TServidorTeste&) = delete;

  int Porta() const { return FPorta; }
  std::string URL(const std::string& caminho = "/") const;
  std::vector<TRequisicaoCapturada> Requisicoes();
  int Conexoes() const { return FConexoes.load(); }
  // Waits (bounded) until n requests have been captured.
  bool AguardarRequisicoes(std::size_t n, int limiteMs = 10000);
  void Parar();

 private:
  void Aceitar();
  void Atender(int fd, int numero);

  Opcoes FOpcoes;
  TManipuladorTeste FManipulador;
  void* FCtx = nullptr;  // SSL_CTX*
  int FEscuta = -1;
  int FPorta = 0;
  std::atomic<bool> FParar{false};
  std::atomic<int> FConexoes{0};
  std::thread FAceitador;
  std::mutex FMutex;
  std::vector<std::thread> FAtendentes;
  std::vector<TRequisicaoCapturada> FRequisicoes;
};
