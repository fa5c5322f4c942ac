/*
 * Runs a loopback-only HTTPS listener that requires client certificates and serves two protocols
 * on one port: SOAP operations for batch reception and consultations, and a REST API for
 * asynchronous batches, with an /admin/ path for managing injected faults. Run accepts connections
 * and starts one worker thread per connection. Each worker does the TLS handshake, then loops
 * ReadRequest then Handle until keep-alive ends. Handle and HandleRest route each request to the
 * Service. Answer applies any fault taken from the FaultQueue for that request while writing the
 * reply. All waits run in short poll slices that check the shared stop flag, so a stop is noticed
 * within a fraction of a second.
 */
#include "SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "SimCert.h"
#include "SimUtil.h"
#include "SimXml.h"

namespace sim {

namespace {
const char* kSoapNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* kSpedNs = "http://sped.fazenda.gov.br/";
const std::string kActionRoot = "http://sped.fazenda.gov.br/";
// Limits applied by ReadRequest: the header block may grow past 64 KiB only until the next read
// attempt fails the check, and a body (declared or chunked) may not exceed 64 MiB.
const std::size_t kMaxHeader = 64 * 1024;
const std::size_t kMaxBody = 64 * 1024 * 1024;
// Time-outs in milliseconds, counted in 250 ms poll slices: 30000 is 120 idle slices between
// requests, and 10000 is 40 slices for the handshake.
const int kIdleMs = 30000;
const int kHandshakeMs = 10000;
// Once this many worker threads are alive, Run closes further accepted sockets at once without a
// handshake.
const int kMaxConnections = 64;

// Verify callback for every client certificate: it passes OpenSSL's own result through and only
// overrides the expired-certificate error.
int VerifyAllowExpired(int ok, X509_STORE_CTX* ctx) {
  // An expired client certificate is let through TLS and refused by the service with its own message.
  if (!ok && X509_STORE_CTX_get_error(ctx) == X509_V_ERR_CERT_HAS_EXPIRED) return 1;
  return ok;
}

// Loops because SSL_write may accept fewer bytes than asked; each call is capped at 1 MiB, so a
// 2.5 MiB reply takes at least three calls. Returns false on the first failed write, leaving the
// rest unsent.
bool WriteAll(SSL* ssl, const std::string& data) {
  std::size_t off = 0;
  while (off < data.size()) {
    int n = SSL_write(ssl, data.data() + off,
                      static_cast<int>(std::min<std::size_t>(data.size() - off, 1 << 20)));
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

// A zero linger time makes the later close() abort the TCP connection with a reset instead of an
// orderly close; Connection uses it to simulate a dropped link.
void Reset(int fd) {
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

// Builds a SOAP fault envelope; only the fault text is escaped, so code must already be valid XML.
// addressingCode only chooses which namespace the "a:" prefix of the fault code is bound to.
std::string SoapFault(const std::string& code, const std::string& text, bool addressingCode) {
  std::string r = std::string("<s:Envelope xmlns:s=\"") + kSoapNs + "\"><s:Body><s:Fault>";
  if (addressingCode)
    r += "<faultcode xmlns:a=\"http://schemas.microsoft.com/ws/2005/05/addressing/none\">" + code +
         "</faultcode>";
  else
    r += "<faultcode "
         "xmlns:a=\"http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher\">" +
         code + "</faultcode>";
  r += "<faultstring xml:lang=\"en-US\">" + Esc(text) + "</faultstring></s:Fault></s:Body></s:Envelope>";
  return r;
}

std::string ActionFault(const std::string& action) {
  return SoapFault(
      "a:ActionNotSupported",
      "The message with Action '" + action +
          "' cannot be processed at the receiver, due to a ContractFilter mismatch at the "
          "EndpointDispatcher. This may be because of either a contract mismatch (mismatched Actions "
          "between sender and receiver) or a binding/security mismatch between the sender and the "
          "receiver.  Check that sender and receiver have the same contract and the same binding "
          "(including security requirements, e.g. Message, Transport, None).",
      true);
}

std::string InternalFault() {
  return SoapFault(
      "a:InternalServiceFault",
      "The server was unable to process the request due to an internal error.  For more information "
      "about the error, either turn on IncludeExceptionDetailInFaults (either from ServiceBehaviorAttribute "
      "or from the <serviceDebug> configuration behavior) on the server in order to send the exception "
      "information back to the client, or turn on tracing as per the Microsoft .NET Framework SDK "
      "documentation and inspect the server trace logs.",
      false);
}

// Wraps a service result as <opResponse><opResult> in the service namespace. result is inserted as
// given, unescaped, so the Service must return ready XML text.
std::string Envelope(const std::string& op, const std::string& result) {
  return std::string("<s:Envelope xmlns:s=\"") + kSoapNs +
         "\"><s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><" +
         op + "Response xmlns=\"" + kSpedNs + "\"><" + op + "Result>" + result + "</" + op + "Result></" +
         op + "Response></s:Body></s:Envelope>";
}

// Reason phrases for the status line; the 415 phrase is a full sentence, and any status not listed
// gets the generic "Status".
std::string StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 405:
      return "Method Not Allowed";
    case 422:
      return "Unprocessable Entity";
    case 495:
      return "SSL Certificate Error";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 413:
      return "Request Entity Too Large";
    case 415:
      return "Cannot process the message because the content type was not the expected type 'text/xml; "
             "charset=utf-8'.";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// declaredLength is written as Content-Length independently of body, so a caller could declare
// more bytes than it sends. retryAfter below zero omits the Retry-After header.
std::string HttpResponse(int status, const std::string& contentType, const std::string& body, bool keepAlive,
                         std::size_t declaredLength, int retryAfter = -1) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
  if (!contentType.empty()) h += "Content-Type: " + contentType + "\r\n";
  if (retryAfter >= 0) h += "Retry-After: " + std::to_string(retryAfter) + "\r\n";
  h += "Content-Length: " + std::to_string(declaredLength) + "\r\n";
  h += "Server: Microsoft-IIS/10.0\r\n";
  h += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  h += "\r\n";
  return h + body;
}

// Event kinds accepted as the suffix of a ConsultaReciboEvento action name; Handle looks the
// suffix up here before choosing the operation.
const std::set<std::string> kReciboKinds = {"1000", "1070", "2010", "2020", "2030", "2040",
                                            "2050", "2055", "2060", "2098", "2099", "3010"};
}  // namespace

// Per-connection parse state reused for every request on one connection: headers and body are
// cleared per request, buffer keeps bytes already read past the current request, and client is
// filled once after the handshake.
struct Server::Request {
  std::string method, target, version;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string buffer;  // bytes read past the current request (pipelining)
  ClientInfo client;
};

Server::Server(ServerConfig cfg, Service& service, FaultQueue& faults)
    : cfg_(std::move(cfg)), service_(service), faults_(faults) {}

// The listening socket is normally closed by Run already, which sets listenFd_ to -1; this covers
// a Start that succeeded without Run.
Server::~Server() {
  if (listenFd_ >= 0) close(listenFd_);
  if (ctx_) SSL_CTX_free(ctx_);
  if (wrongCtx_) SSL_CTX_free(wrongCtx_);
}

// Builds a TLS 1.2+ server context that demands a client certificate signed by the configured
// client CA. Any file that fails to load frees the context, sets *error and returns nullptr.
SSL_CTX* Server::MakeContext(const std::string& cert, const std::string& key, std::string* error) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    *error = "certificado ou chave do servidor ilegível: " + cert + ", " + key;
    SSL_CTX_free(ctx);
    return nullptr;
  }
  if (SSL_CTX_load_verify_locations(ctx, cfg_.clientCa.c_str(), nullptr) != 1) {
    *error = "AC de clientes ilegível: " + cfg_.clientCa;
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(cfg_.clientCa.c_str()));
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, VerifyAllowExpired);
  // A session id context is required by OpenSSL for session resumption when client certificates
  // are verified; sizeof minus one leaves out the terminating NUL.
  static const unsigned char sid[] = "reinf-sim";
  SSL_CTX_set_session_id_context(ctx, sid, sizeof sid - 1);
  return ctx;
}

bool Server::Start(std::string* error) {
  ctx_ = MakeContext(cfg_.cert, cfg_.key, error);
  if (!ctx_) return false;
  if (!cfg_.wrongCert.empty()) {
    wrongCtx_ = MakeContext(cfg_.wrongCert, cfg_.wrongKey, error);
    if (!wrongCtx_) return false;
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(cfg_.port));
  if (inet_pton(AF_INET, cfg_.host.c_str(), &addr.sin_addr) != 1 ||
      (ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
    *error = "endereço de escuta deve ser de loopback (127.x.x.x): " + cfg_.host;
    return false;
  }
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 64) != 0) {
    *error = "não foi possível escutar em " + cfg_.host + ":" + std::to_string(cfg_.port) + ": " +
             std::strerror(errno);
    return false;
  }
  // Reads the bound port back, so a configured port 0 reports the port the kernel chose.
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

// Accept loop on the calling thread until stop becomes true; stop must outlive every worker
// because Connection and its helpers read it through stop_.
void Server::Run(const std::atomic<bool>& stop) {
  stop_ = &stop;
  // Joins finished workers (or, with all set, every worker, waiting for each) and drops them from
  // the list, which keeps the count compared with kMaxConnections current.
  auto reap = [this](bool all) {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (all || it->done->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  };
  // The stop signals are blocked in every thread (see main); they are let in only during this wait.
  sigset_t waitMask;
  pthread_sigmask(SIG_SETMASK, nullptr, &waitMask);
  sigdelset(&waitMask, SIGTERM);
  sigdelset(&waitMask, SIGINT);
  const timespec slice{0, 200 * 1000 * 1000};
  while (!stop.load()) {
    reap(false);
    pollfd p{listenFd_, POLLIN, 0};
    // ppoll swaps in the mask with SIGTERM and SIGINT unblocked only for the 200 ms wait, so a
    // stop signal wakes this call instead of arriving at an arbitrary point. Timeouts and
    // interrupts both just recheck the flag.
    int r = ppoll(&p, 1, &slice, &waitMask);
    if (r <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (static_cast<int>(workers_.size()) >= kMaxConnections) {
      close(fd);
      continue;
    }
    // The alternative certificate is used for a connection only when its context exists and the
    // fault queue returns a fault for Take(true) at accept time.
    bool wrong = wrongCtx_ && faults_.Take(true).has_value();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // done is shared with the thread so reap can tell finished workers apart without blocking on
    // join.
    workers_.push_back({std::thread([this, fd, wrong, done] {
                          Connection(fd, wrong);
                          done->store(true);
                        }),
                        done});
  }
  close(listenFd_);
  listenFd_ = -1;
  // Open connections notice the stop within a poll slice (a handshake in progress within its time-out).
  reap(true);
}

// Whole life of one accepted socket. The 10 s socket time-outs bound blocking reads and writes
// after the handshake; TCP_NODELAY sends small replies without delay.
void Server::Connection(int fd, bool wrongCert) {
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SSL* ssl = SSL_new(wrongCert ? wrongCtx_ : ctx_);
  SSL_set_fd(ssl, fd);
  bool reset = false;
  if (Handshake(ssl, fd)) {
    Request req;
    // Read once per connection: because VerifyAllowExpired lets expired certificates through,
    // expiry is recorded here (notAfter earlier than now gives a negative comparison) for the
    // Service to refuse.
    X509* peer = SSL_get1_peer_certificate(ssl);
    if (peer) {
      req.client.cnpj = CertCnpj(peer);
      req.client.expired = X509_cmp_current_time(X509_get0_notAfter(peer)) < 0;
      X509_free(peer);
    }
    bool keepAlive = true;
    while (keepAlive && !stop_->load()) {
      if (!ReadRequest(ssl, fd, req)) break;
      Handle(ssl, fd, req, &keepAlive);
      // Handle and Answer mark a simulated reset by setting req.method to "RESET" and clearing
      // keep-alive; only that combination makes the close abortive below.
      if (!keepAlive && req.method == "RESET") reset = true;
    }
  } else if (cfg_.verbose) {
    std::cerr << "reinf-sim: TLS recusado: " << ERR_reason_error_string(ERR_peek_last_error()) << "\n";
  }
  // Clears queued OpenSSL errors left by this connection before another connection on this thread
  // could report them.
  ERR_clear_error();
  if (reset) {
    Reset(fd);
  } else {
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  close(fd);
}

// Returns true only when SSL_accept completes. Only slices where poll timed out add 250 ms to the
// count, so ready or interrupted polls do not use up the 10000 ms budget. The original blocking
// flags are restored for the request loop.
bool Server::Handshake(SSL* ssl, int fd) {
  // Non-blocking, in poll slices, so that a client that never completes its handshake does not hold a stop
  // back for the whole handshake time-out.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool ok = false;
  for (int waited = 0; waited < kHandshakeMs && !stop_->load();) {
    int r = SSL_accept(ssl);
    if (r == 1) {
      ok = true;
      break;
    }
    int e = SSL_get_error(ssl, r);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
    pollfd p{fd, static_cast<short>(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    int pr = poll(&p, 1, 250);
    if (pr < 0 && errno != EINTR) break;
    if (pr == 0) waited += 250;
  }
  fcntl(fd, F_SETFL, flags);
  return ok;
}

// Reads one HTTP request into req, returning false on time-out, stop, peer close, oversize or a
// malformed request line; any false ends the connection.
bool Server::ReadRequest(SSL* ssl, int fd, Request& req) {
  std::string& buf = req.buffer;
  auto readMore = [&]() -> bool {
    int waited = 0;
    // Bytes already decrypted inside the SSL object do not show up on the socket, so poll is
    // skipped while SSL_pending reports data.
    while (SSL_pending(ssl) == 0) {
      pollfd p{fd, POLLIN, 0};
      int r = poll(&p, 1, 250);
      if (r > 0) break;
      if (r < 0 || stop_->load()) return false;
      waited += 250;
      if (waited >= kIdleMs) return false;
    }
    char chunk[16384];
    int n = SSL_read(ssl, chunk, sizeof chunk);
    if (n <= 0) return false;
    buf.append(chunk, static_cast<std::size_t>(n));
    return true;
  };
  std::size_t end;
  // Headers end at the first blank line; bytes after it stay in buf as the start of the body or of
  // a pipelined request.
  while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
    if (buf.size() > kMaxHeader || !readMore()) return false;
  }
  std::string head = buf.substr(0, end);
  buf.erase(0, end + 4);
  req.headers.clear();
  req.body.clear();
  auto lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  // The method ends at the first space and the version starts after the last one: "POST /a b
  // HTTP/1.1" gives target "/a b". A line with only one space has s1 equal to s2 and is rejected.
  auto s1 = first.find(' '), s2 = first.rfind(' ');
  if (s1 == std::string::npos || s2 == s1) return false;
  req.method = first.substr(0, s1);
  req.target = first.substr(s1 + 1, s2 - s1 - 1);
  req.version = first.substr(s2 + 1);
  std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    auto e = head.find("\r\n", pos);
    std::string line = head.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e == std::string::npos ? head.size() : e + 2;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Lines without a colon are ignored; a repeated header name keeps only its last value.
    req.headers[ToLower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
  }
  // Answers the interim 100 Continue before reading any body, so clients that wait for it send
  // their body.
  if (ToLower(req.headers["expect"]) == "100-continue") WriteAll(ssl, "HTTP/1.1 100 Continue\r\n\r\n");
  // Chunked bodies: each size line is hex ("1a" is 26 bytes), and size plus 2 bytes must be
  // buffered so the chunk's trailing CRLF can be dropped. The zero-size chunk ends the body, and
  // its CRLF is dropped as well.
  if (ToLower(req.headers["transfer-encoding"]).find("chunked") != std::string::npos) {
    while (true) {
      std::size_t le;
      while ((le = buf.find("\r\n")) == std::string::npos)
        if (!readMore()) return false;
      std::size_t size = std::strtoul(buf.substr(0, le).c_str(), nullptr, 16);
      buf.erase(0, le + 2);
      if (req.body.size() + size > kMaxBody) return false;
      while (buf.size() < size + 2)
        if (!readMore()) return false;
      req.body.append(buf, 0, size);
      buf.erase(0, size + 2);
      if (size == 0) break;
    }
    return true;
  }
  // Without Content-Length the body is empty and anything after the headers is kept for the next
  // request.
  std::size_t length = 0;
  if (req.headers.count("content-length")) {
    length = std::strtoull(req.headers["content-length"].c_str(), nullptr, 10);
    if (length > kMaxBody) return false;
  }
  while (buf.size() < length)
    if (!readMore()) return false;
  req.body = buf.substr(0, length);
  buf.erase(0, length);
  return true;
}

// Routes one parsed request and writes exactly one reply or, for reset faults, none. Protocol or
// contract errors also turn keep-alive off.
void Server::Handle(SSL* ssl, int fd, Request& req, bool* keepAlive) {
  (void)fd;
  *keepAlive = req.version == "HTTP/1.1" && ToLower(req.headers["connection"]) != "close";
  // Routing ignores the query string and letter case: "/Admin/Fault?x=1" matches "/admin/fault".
  std::string path = req.target.substr(0, req.target.find('?'));
  std::string lpath = ToLower(path);
  if (lpath.rfind("/admin/", 0) == 0) return HandleAdmin(ssl, req, lpath, *keepAlive);

  bool recepcao = lpath == "/wsreinf/recepcaolotereinf.svc";
  bool consultas = lpath == "/wsreinfconsultas/consultasreinf.svc";
  // Presence is checked with count before reading, because operator[] would insert an empty header
  // and make every request look like SOAP.
  const bool hasAction = req.headers.count("soapaction") != 0;
  std::string action = hasAction ? req.headers["soapaction"] : "";
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"')
    action = action.substr(1, action.size() - 2);
  if (cfg_.verbose) std::cerr << "reinf-sim: " << req.method << " " << path << " " << action << "\n";

  // One fault, possibly matched by path, is taken per request before routing, so it applies to
  // this request whichever branch answers it.
  std::optional<Fault> fault = faults_.Take(false, path);
  // ResetBefore sends nothing; the RESET marker makes Connection abort the TCP connection.
  if (fault && fault->kind == FaultKind::ResetBefore) {
    *keepAlive = false;
    req.method = "RESET";
    return;
  }
  // Layout 2.x: the REST API of the asynchronous batch, on the same listener. A path that is neither
  // one of its nor a SOAP service's (a .svc, or a request with a SOAPAction) is a REST resource that
  // does not exist.
  const bool restRecepcao = lpath == "/recepcao/lotes";
  const bool restConsulta = lpath.rfind("/consulta/lotes/", 0) == 0;
  const bool restRecibos = lpath.rfind("/consulta/reciboevento/", 0) == 0;
  const bool soap = hasAction || (lpath.size() >= 4 && lpath.compare(lpath.size() - 4, 4, ".svc") == 0);
  if (restRecepcao || restConsulta || restRecibos)
    return HandleRest(ssl, req, path, restRecepcao, fault, keepAlive);
  const std::string restType = "application/xml; charset=utf-8";
  if (!soap)
    return Answer(ssl, req, 404, restType, Service::RecursoNaoEncontrado(path).body, fault, keepAlive);

  const std::string xmlType = "text/xml; charset=utf-8";
  // Faults that stand for a service that did not take the request: nothing is processed.
  if (fault && fault->kind == FaultKind::Http500)
    return Answer(ssl, req, 500, xmlType, InternalFault(), {}, keepAlive);
  if (fault && fault->kind == FaultKind::Empty) return Answer(ssl, req, 200, xmlType, "", {}, keepAlive);
  // A delay still holds the answers the service refuses at once.
  const std::optional<Fault> delay = fault && fault->kind == FaultKind::Delay ? fault : std::nullopt;

  std::string op;
  if (recepcao && action == kActionRoot + "RecepcaoLoteReinf/ReceberLoteEventos") op = "ReceberLoteEventos";
  if (consultas && action.rfind(kActionRoot + "ConsultasReinf/", 0) == 0) {
    // The operation name is what follows the service prefix. For receipts, substr(20) drops the 20
    // characters of "ConsultaReciboEvento", so "ConsultaReciboEvento2010" yields "2010", which
    // must be in kReciboKinds.
    std::string name = action.substr(kActionRoot.size() + std::string("ConsultasReinf/").size());
    if (name == "ConsultaInformacoesConsolidadas" || name == "ConsultaResultadoFechamento2099") op = name;
    if (name.rfind("ConsultaReciboEvento", 0) == 0 && kReciboKinds.count(name.substr(20))) op = name;
  }
  // Wrong method, unknown path or unknown action all get the same ActionNotSupported fault with
  // status 500.
  if (req.method != "POST" || (!recepcao && !consultas) || op.empty()) {
    *keepAlive = false;
    return Answer(ssl, req, 500, xmlType, ActionFault(action), delay, keepAlive);
  }
  if (ToLower(req.headers["content-type"]).rfind("text/xml", 0) != 0) {
    *keepAlive = false;
    return Answer(ssl, req, 415, "", "", delay, keepAlive);
  }

  std::string answer;
  int status = 200;
  try {
    std::string err;
    Doc doc = ParseOutside(req.body, &err);
    xmlNode* env = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // The body is only looked for when the root is an Envelope in the SOAP namespace; otherwise
    // opNode is null and the request gets the DeserializationFailed fault unless the XML did not
    // parse at all.
    xmlNode* body = env && Local(env) == "Envelope" && NsHref(env) == kSoapNs ? Child(env, "Body") : nullptr;
    xmlNode* opNode = FirstElement(body);
    // Unparseable XML gets a bare 400 with no content type and closes the connection.
    if (!doc) {
      status = 400;
      *keepAlive = false;
    } else if (!opNode || Local(opNode) != op || NsHref(opNode) != kSpedNs) {
      status = 500;
      answer = SoapFault("a:DeserializationFailed",
                         "The formatter threw an exception while trying to deserialize the message: the body "
                         "element does not match the operation " +
                             op + ".",
                         false);
    } else if (op == "ReceberLoteEventos") {
      xmlNode* lote = Child(opNode, "loteEventos");
      // When loteEventos is absent, the operation element itself is passed to the Service.
      answer = Envelope(op, service_.ReceberLoteEventos(lote ? lote : opNode, req.client));
    } else if (op == "ConsultaInformacoesConsolidadas" || op == "ConsultaResultadoFechamento2099") {
      answer = Envelope(
          op, service_.ConsultaFechamento(opNode, op == "ConsultaResultadoFechamento2099", req.client));
    } else {
      answer = Envelope(op, service_.ConsultaReciboEvento(opNode, op.substr(20), req.client));
    }
  } catch (const std::exception& e) {
    if (cfg_.verbose) std::cerr << "reinf-sim: erro interno: " << e.what() << "\n";
    status = 500;
    answer = InternalFault();
  }

  // The batch was processed and its outcome stored above: the faults that lose or damage the answer
  // (delay, reset-middle, malformed, truncated, bad-value) act only now.
  Answer(ssl, req, status, status == 400 ? "" : xmlType, answer, fault, keepAlive);
}

// Plain-text control endpoints; keepAlive is only reported in the reply headers and not changed
// here.
void Server::HandleAdmin(SSL* ssl, const Request& req, const std::string& lpath, bool keepAlive) {
  auto send = [&](int status, const std::string& body) {
    WriteAll(ssl, HttpResponse(status, "text/plain; charset=utf-8", body, keepAlive, body.size()));
  };
  try {
    if (lpath == "/admin/fault") {
      // On /admin/fault, GET lists the queued faults, DELETE or a body of "clear" empties the
      // queue, and any other body is parsed as one fault and queued.
      if (req.method == "GET") return send(200, faults_.List());
      std::string body = Trim(req.body);
      if (body == "clear" || req.method == "DELETE") {
        faults_.Clear();
        return send(200, "ok\n");
      }
      std::string err;
      auto f = ParseFault(body, 1, &err);
      if (!f) return send(400, err + "\n");
      // A wrong-certificate fault is refused when no alternative context was loaded, since Run
      // could never act on it.
      if (f->kind == FaultKind::WrongCert && !wrongCtx_) return send(400, "sem --wrong-cert\n");
      faults_.Add(*f);
      return send(200, "ok\n");
    }
    if (lpath == "/admin/eventos" && req.method == "GET") return send(200, service_.EventosGuardados());
    if (lpath == "/admin/processar" && req.method == "POST") return send(200, service_.ProcessarAgora());
  } catch (const std::exception& e) {
    return send(500, std::string("erro interno: ") + e.what() + "\n");
  }
  // Reached for unknown paths and for known paths with the wrong method, such as POST on
  // /admin/eventos.
  send(404, "caminho de administração desconhecido: " + lpath + "\n");
}

// Writes the reply after applying the fault that corrupts or delays it. Malformed and bad-value
// faults act only on replies with status below 300; delay, truncation and reset act on any status.
void Server::Answer(SSL* ssl, Request& req, int status, const std::string& type, std::string answer,
                    const std::optional<Fault>& fault, bool* keepAlive) {
  // Sleeps in steps of at most 50 ms, checking stop between them: an argument of 120 sleeps 50,
  // 50, then 20 ms.
  if (fault && fault->kind == FaultKind::Delay) {
    for (int waited = 0; waited < fault->arg && !stop_->load(); waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, fault->arg - waited)));
  }
  if (fault && fault->kind == FaultKind::Malformed && status < 300) {
    // The start of the real answer, then text that is no XML at all.
    answer = answer.substr(0, answer.size() / 2) + "<<&&>> resposta corrompida";
  }
  if (fault && fault->kind == FaultKind::BadValue && status < 300) {
    // Well-formed, whole, but the first processing time is no date: a value the client cannot read.
    const std::string abre = "<dhProcess>";
    const auto ini = answer.find(abre);
    const auto fim = ini == std::string::npos ? ini : answer.find("</dhProcess>", ini);
    // Only the first <dhProcess> element is changed; if it is missing or unclosed the answer goes
    // out unchanged.
    if (fim != std::string::npos) answer.replace(ini + abre.size(), fim - ini - abre.size(), "ontem a tarde");
  }
  // Content-Length declares the full body but only the headers and the first half of it are sent:
  // with a 1000-byte body, the last 500 bytes are dropped. The header says close and keep-alive is
  // cleared; ResetMiddle also makes Connection abort the link.
  if (fault && (fault->kind == FaultKind::Truncated || fault->kind == FaultKind::ResetMiddle)) {
    std::string full = HttpResponse(status, type, answer, false, answer.size());
    std::string half = full.substr(0, full.size() - answer.size() / 2);
    WriteAll(ssl, half);
    *keepAlive = false;
    if (fault->kind == FaultKind::ResetMiddle) req.method = "RESET";
    return;
  }
  WriteAll(ssl, HttpResponse(status, type, answer, *keepAlive, answer.size()));
}

// Asynchronous REST endpoints. Server-side faults are answered before any processing, then the
// method and content type are checked before the Service call.
void Server::HandleRest(SSL* ssl, Request& req, const std::string& path, bool recepcao,
                        const std::optional<Fault>& fault, bool* keepAlive) {
  const std::string xmlType = "application/xml; charset=utf-8";
  if (fault && fault->kind == FaultKind::Http500)
    return Answer(ssl, req, 500, xmlType, Service::ErroInternoAssincrono("falha simulada").body, {},
                  keepAlive);
  if (fault && fault->kind == FaultKind::Empty) return Answer(ssl, req, 200, xmlType, "", {}, keepAlive);
  // The 429 reply has no body, Content-Length 0, and Retry-After taken from the fault's argument;
  // the connection's keep-alive state is unchanged.
  if (fault && fault->kind == FaultKind::Http429) {
    // Too many requests: an empty answer that says when to come back.
    WriteAll(ssl, HttpResponse(429, "", "", *keepAlive, 0, fault->arg));
    return;
  }
  const std::string recibos = "/consulta/reciboevento/";
  RestAnswer a;
  try {
    // Reception accepts only POST and consultations only GET; anything else is 405 with an empty
    // body.
    if (req.method != (recepcao ? "POST" : "GET"))
      a = {405, ""};
    else if (recepcao && ToLower(req.headers["content-type"]).rfind("application/xml", 0) != 0)
      a = {415, ""};
    else if (recepcao)
      a = service_.ReceberLoteAssincrono(req.body, req.client);
    else if (ToLower(path).rfind(recibos, 0) == 0)
      a = service_.ConsultarRecibosAssincrono(path.substr(recibos.size()), req.client);
    else
      a = service_.ConsultarLoteAssincrono(path.substr(std::string("/consulta/lotes/").size()), req.client);
  } catch (const std::exception& e) {
    if (cfg_.verbose) std::cerr << "reinf-sim: erro interno: " << e.what() << "\n";
    // An exception from the Service becomes its internal-error answer rather than ending the
    // connection.
    a = Service::ErroInternoAssincrono("lote");
  }
  // The batch is kept under its protocol (or the consultation answered) before the answer's faults act.
  Answer(ssl, req, a.status, a.body.empty() ? "" : xmlType, a.body, fault, keepAlive);
}

}  // namespace sim
