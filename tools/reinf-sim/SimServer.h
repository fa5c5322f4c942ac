// The HTTPS side of the simulator: mutual TLS on loopback (OpenSSL), HTTP/1.1 with keep-alive, SOAP 1.1
// routing to the service's operations at the real paths, SOAP faults, fault injection and the admin path;
// for layout 2.x, the REST paths of the asynchronous batch on the same listener.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SimFaults.h"
#include "SimService.h"

namespace sim {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string cert, key, clientCa, wrongCert, wrongKey;
  bool verbose = false;
};

class Server {
 public:
  Server(ServerConfig cfg, Service& service, FaultQueue& faults);
  ~Server();
  // Binds and prepares TLS; the port actually bound is port() afterwards.
  bool Start(std::string* error);
  int port() const { return port_; }
  // Serves until stop is set; then waits (bounded) for open connections to finish.
  void Run(const std::atomic<bool>& stop);

 private:
  struct Request;
  void Connection(int fd, bool wrongCert);
  // The TLS handshake, given up on a stop or after its time-out.
  bool Handshake(SSL* ssl, int fd);
  bool ReadRequest(SSL* ssl, int fd, Request& req);
  void Handle(SSL* ssl, int fd, Request& req, bool* keepAlive);
  // /admin/fault, /admin/eventos and /admin/processar (plain text).
  void HandleAdmin(SSL* ssl, const Request& req, const std::string& lpath, bool keepAlive);
  // Layout 2.x: POST /recepcao/lotes and GET /consulta/lotes/{protocolo}.
  void HandleRest(SSL* ssl, Request& req, const std::string& path, bool recepcao,
                  const std::optional<Fault>& fault, bool* keepAlive);
  // Writes an answer, applying the faults that hold, change or cut it on the way (delay, malformed,
  // bad-value, truncated, reset-middle): called once the request was processed and its outcome stored.
  void Answer(SSL* ssl, Request& req, int status, const std::string& type, std::string answer,
              const std::optional<Fault>& fault, bool* keepAlive);
  SSL_CTX* MakeContext(const std::string& cert, const std::string& key, std::string* error);

  ServerConfig cfg_;
  Service& service_;
  FaultQueue& faults_;
  SSL_CTX* ctx_ = nullptr;
  SSL_CTX* wrongCtx_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  const std::atomic<bool>* stop_ = nullptr;
  // Connection threads, joined when they end and at shutdown (so that their exit handlers have run
  // before the process ends).
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

}  // namespace sim
