/*
 * Runs a loopback HTTP or HTTPS server whose accept loop and per-connection threads all stop on
 * one atomic flag. The constructor builds the optional TLS context, binds an ephemeral port and
 * starts the acceptor. The acceptor polls and starts one handler thread per connection. Each
 * handler parses request heads and bodies, records every request under the mutex, asks the handler
 * function for an answer, then writes it or resets the connection. Parar joins the acceptor before
 * the handlers, so no thread is added after the list is taken.
 */
#include "ServidorTeste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Relogio = std::chrono::steady_clock;
// The same limit also bounds the TLS handshake and each write.
constexpr int kOciosoMaxMs = 10000;  // a connection idle this long is dropped

// Lets header names match regardless of case.
std::string Minusculo(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Codes not listed here get the phrase "Status", so 404 is written as "HTTP/1.1 404 Status".
const char* Motivo(int st) {
  switch (st) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 407:
      return "Proxy Authentication Required";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// One connection, plain or TLS, with reads and writes that give up when the server stops.
class Canal {
 public:
  // Does not own the descriptor or SSL object, since Atender closes them. It keeps a reference to
  // the server's stop flag, so it must not outlive the server.
  Canal(int fd, SSL* ssl, const std::atomic<bool>& parar) : fd_(fd), ssl_(ssl), parar_(parar) {}
  // Reads some bytes: > 0 read, 0 closed or failed, -1 nothing yet (try again).
  int Ler(char* buf, int n) {
    // Want-read or want-write is reported as -1 so the caller checks the stop flag and deadline
    // before retrying.
    if (ssl_) {
      ERR_clear_error();
      const int r = SSL_read(ssl_, buf, n);
      if (r > 0) return r;
      const int e = SSL_get_error(ssl_, r);
      return (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) ? -1 : 0;
    }
    const ssize_t r = ::recv(fd_, buf, static_cast<size_t>(n), 0);
    if (r > 0) return static_cast<int>(r);
    // The receive timeout set in Atender shows up here as EAGAIN and becomes a retry.
    return (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ? -1 : 0;
  }
  // Keeps sending until every byte is out, the server stops or ten seconds pass. Only a complete
  // write returns true.
  bool Escrever(const std::string& s) {
    std::size_t feito = 0;
    const auto limite = Relogio::now() + std::chrono::milliseconds(kOciosoMaxMs);
    while (feito < s.size() && !parar_ && Relogio::now() < limite) {
      const int n = static_cast<int>(s.size() - feito);
      int r;
      if (ssl_) {
        r = SSL_write(ssl_, s.data() + feito, n);
        if (r <= 0) {
          const int e = SSL_get_error(ssl_, r);
          if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) continue;
          return false;
        }
      } else {
        // MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE on the plain path.
        r = static_cast<int>(::send(fd_, s.data() + feito, static_cast<size_t>(n), MSG_NOSIGNAL));
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (r <= 0) return false;
      }
      feito += static_cast<std::size_t>(r);
    }
    return feito == s.size();
  }

 private:
  int fd_;
  SSL* ssl_;
  const std::atomic<bool>& parar_;
};

}  // namespace

// Matches the prefix "name:" without case and strips leading spaces, so "content-length:  42"
// gives "42". The first match wins, and an absent header gives an empty string.
std::string TRequisicaoCapturada::Valor(const std::string& nome) const {
  const std::string chave = Minusculo(nome) + ":";
  for (const std::string& l : Linhas)
    if (Minusculo(l.substr(0, chave.size())) == chave) {
      std::string v = l.substr(chave.size());
      while (!v.empty() && v.front() == ' ') v.erase(0, 1);
      return v;
    }
  return {};
}

TServidorTeste::TServidorTeste(Opcoes o, TManipuladorTeste m)
    : FOpcoes(std::move(o)), FManipulador(std::move(m)) {
  // An empty certificate path leaves FCtx null, which makes the server plain HTTP and URL return
  // http.
  if (!FOpcoes.CertPEM.empty()) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Level 0 lets OpenSSL accept old protocols and weak ciphers.
    if (FOpcoes.NivelSeguranca0) {
      SSL_CTX_set_security_level(ctx, 0);
      SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
    }
    if (FOpcoes.VersaoMin) SSL_CTX_set_min_proto_version(ctx, FOpcoes.VersaoMin);
    if (FOpcoes.VersaoMax) SSL_CTX_set_max_proto_version(ctx, FOpcoes.VersaoMax);
    if (SSL_CTX_use_certificate_chain_file(ctx, FOpcoes.CertPEM.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, FOpcoes.ChavePEM.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("servidor de teste: certificado ou chave inválidos");
    // A session id context lets sessions be resumed while client certificates are verified.
    static const unsigned char idContexto[] = "tavo-teste";
    SSL_CTX_set_session_id_context(ctx, idContexto, sizeof idContexto - 1);
    if (!FOpcoes.CAClientes.empty()) {
      SSL_CTX_load_verify_locations(ctx, FOpcoes.CAClientes.c_str(), nullptr);
      // With ExigirCertificado false, a certificate is asked for but the handshake still succeeds
      // without one.
      SSL_CTX_set_verify(
          ctx, SSL_VERIFY_PEER | (FOpcoes.ExigirCertificado ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0), nullptr);
    }
    FCtx = ctx;
  }
  FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
  int um = 1;
  setsockopt(FEscuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below reads back the chosen port.
  a.sin_port = 0;
  if (::bind(FEscuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FEscuta, 16) != 0)
    throw std::runtime_error("servidor de teste: bind/listen");
  socklen_t len = sizeof a;
  getsockname(FEscuta, reinterpret_cast<sockaddr*>(&a), &len);
  FPorta = ntohs(a.sin_port);
  // Started last, once the socket and port are ready.
  FAceitador = std::thread([this] { Aceitar(); });
}

TServidorTeste::~TServidorTeste() {
  Parar();
}

std::string TServidorTeste::URL(const std::string& caminho) const {
  return std::string(FCtx ? "https" : "http") + "://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

void TServidorTeste::Parar() {
  // exchange makes repeated calls, such as the destructor after an explicit stop, return at once.
  if (FParar.exchange(true)) return;
  // Joining the acceptor first guarantees FAtendentes gets no new thread after the swap.
  if (FAceitador.joinable()) FAceitador.join();
  std::vector<std::thread> ts;
  {
    std::lock_guard<std::mutex> g(FMutex);
    ts.swap(FAtendentes);
  }
  for (auto& t : ts) t.join();
  if (FEscuta >= 0) ::close(FEscuta);
  FEscuta = -1;
  // Freeing a null context does nothing, which covers plain HTTP.
  SSL_CTX_free(static_cast<SSL_CTX*>(FCtx));
  FCtx = nullptr;
}

std::vector<TRequisicaoCapturada> TServidorTeste::Requisicoes() {
  std::lock_guard<std::mutex> g(FMutex);
  // Returns a copy so callers need no lock.
  return FRequisicoes;
}

// Checks every 10 ms. Counts every captured request, including heads kept by FecharAposCabecalho.
bool TServidorTeste::AguardarRequisicoes(std::size_t n, int limiteMs) {
  const auto limite = Relogio::now() + std::chrono::milliseconds(limiteMs);
  while (Relogio::now() < limite) {
    {
      std::lock_guard<std::mutex> g(FMutex);
      if (FRequisicoes.size() >= n) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void TServidorTeste::Aceitar() {
  while (!FParar) {
    pollfd p{FEscuta, POLLIN, 0};
    // The 50 ms wait lets the loop notice the stop flag.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(FEscuta, nullptr, nullptr);
    if (fd < 0) continue;
    // Connections are numbered from 1 in accept order.
    const int numero = ++FConexoes;
    std::lock_guard<std::mutex> g(FMutex);
    FAtendentes.emplace_back([this, fd, numero] { Atender(fd, numero); });
  }
}

void TServidorTeste::Atender(int fd, int numero) {
  // Writes to a client that went away fail with EPIPE instead of killing the test program.
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
  // With these timeouts, blocking reads and writes return EAGAIN, so every loop can recheck the
  // stop flag.
  timeval tv{0, 50000};  // reads wake every 50 ms to look at the stop flag
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  SSL* ssl = nullptr;
  bool resetar = false;
  auto ocioso = Relogio::now() + std::chrono::milliseconds(kOciosoMaxMs);
  std::string versao, subject;
  if (FCtx) {
    ssl = SSL_new(static_cast<SSL_CTX*>(FCtx));
    SSL_set_fd(ssl, fd);
    for (;;) {
      ERR_clear_error();
      const int r = SSL_accept(ssl);
      if (r == 1) break;
      const int e = SSL_get_error(ssl, r);
      // Gives up on a real error, on stop, or once the idle deadline passes.
      if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || FParar || Relogio::now() > ocioso) {
        // Refused handshake: let the alert reach the client before closing (no reset).
        ::shutdown(fd, SHUT_WR);
        char lixo[1024];
        const auto fim = Relogio::now() + std::chrono::milliseconds(500);
        while (!FParar && Relogio::now() < fim) {
          const ssize_t n = ::recv(fd, lixo, sizeof lixo, 0);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
        }
        SSL_free(ssl);
        ::close(fd);
        return;
      }
    }
    versao = SSL_get_version(ssl);
    // get1 takes a reference, which X509_free releases.
    if (X509* c = SSL_get1_peer_certificate(ssl)) {
      char buf[512];
      X509_NAME_oneline(X509_get_subject_name(c), buf, sizeof buf);
      subject = buf;
      X509_free(c);
    }
  }
  Canal canal(fd, ssl, FParar);
  std::string buf;
  bool aberto = true;
  while (aberto && !FParar && Relogio::now() < ocioso) {
    // Head.
    std::size_t fimCab;
    // Bytes past the blank line stay in buf and become the body or the next pipelined request.
    while ((fimCab = buf.find("\r\n\r\n")) == std::string::npos) {
      char tmp[4096];
      const int r = canal.Ler(tmp, sizeof tmp);
      if (r == 0 || FParar || Relogio::now() > ocioso) {
        aberto = false;
        break;
      }
      if (r > 0) buf.append(tmp, static_cast<std::size_t>(r));
    }
    if (!aberto) break;
    TRequisicaoCapturada req;
    req.Conexao = numero;
    req.VersaoTLS = versao;
    req.ClienteSubject = subject;
    // Keeps the CR LF of the last header line but drops the blank line; fimCab + 4 also removes it
    // from buf.
    req.Cabecalho = buf.substr(0, fimCab + 2);
    buf.erase(0, fimCab + 4);
    std::size_t ini = 0;
    bool primeira = true;
    while (ini < req.Cabecalho.size()) {
      const std::size_t fim = req.Cabecalho.find("\r\n", ini);
      const std::string linha = req.Cabecalho.substr(ini, fim - ini);
      ini = fim + 2;
      // "POST /a HTTP/1.1" gives Metodo "POST" and Alvo "/a".
      if (primeira) {
        const auto e1 = linha.find(' ');
        const auto e2 = linha.find(' ', e1 + 1);
        req.Metodo = linha.substr(0, e1);
        req.Alvo = linha.substr(e1 + 1, e2 - e1 - 1);
        primeira = false;
      } else {
        req.Linhas.push_back(linha);
      }
    }
    // The head is recorded, and the connection closes without reading the body or calling the
    // handler.
    if (FOpcoes.FecharAposCabecalho) {
      std::lock_guard<std::mutex> g(FMutex);
      FRequisicoes.push_back(req);
      break;
    }
    // Body.
    const std::size_t tam = static_cast<std::size_t>(std::atoll(req.Valor("Content-Length").c_str()));
    while (buf.size() < tam && !FParar && Relogio::now() < ocioso) {
      char tmp[4096];
      const int r = canal.Ler(tmp, sizeof tmp);
      if (r == 0) break;
      if (r > 0) buf.append(tmp, static_cast<std::size_t>(r));
    }
    // If the client closed early, the body is shorter than announced.
    req.Corpo = buf.substr(0, tam);
    buf.erase(0, std::min(tam, buf.size()));
    {
      std::lock_guard<std::mutex> g(FMutex);
      FRequisicoes.push_back(req);
    }
    // Called outside the lock and after recording, so tests see the request even while the handler
    // or delay runs.
    const TRespostaTeste resp = FManipulador(req);
    const auto fimAtraso = Relogio::now() + std::chrono::milliseconds(resp.AtrasoMs);
    while (!FParar && Relogio::now() < fimAtraso) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (resp.Reset) {
      resetar = true;
      break;
    }
    // Content-Length always comes from the real body size; extra headers follow it.
    std::string saida = "HTTP/1.1 " + std::to_string(resp.Status) + " " + Motivo(resp.Status) + "\r\n";
    saida += "Content-Length: " + std::to_string(resp.Corpo.size()) + "\r\n";
    for (const std::string& c : resp.Cabecalhos) saida += c + "\r\n";
    if (resp.Fechar) saida += "Connection: close\r\n";
    saida += "\r\n" + resp.Corpo;
    if (!canal.Escrever(saida) || resp.Fechar) break;
    // Each answered request restarts the idle limit.
    ocioso = Relogio::now() + std::chrono::milliseconds(kOciosoMaxMs);
  }
  if (resetar) {
    // Zero linger makes close send RST, so the TLS shutdown is skipped.
    linger l{1, 0};  // close with RST
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  } else if (ssl) {
    SSL_shutdown(ssl);
  }
  // SSL_free on null does nothing, which covers plain connections.
  SSL_free(ssl);
  ::close(fd);
}
