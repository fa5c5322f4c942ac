// Test and benchmark support: reinf-sim as a child process. It is started with its standard output on
// a pipe, its first line ("listening on https://127.0.0.1:PORT") gives the port, and it is stopped with
// SIGTERM (SIGKILL when it does not end within 10 s).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace teste {

class ProcessoSimulador {
 public:
  ProcessoSimulador() = default;
  ProcessoSimulador(const ProcessoSimulador&) = delete;
  ProcessoSimulador& operator=(const ProcessoSimulador&) = delete;
  ~ProcessoSimulador() { Parar(); }

  // Starts argv[0] with argv and waits at most 20 s for the port; false with the reason in *erro.
  bool Iniciar(std::vector<std::string> argv, std::string* erro) {
    if (!std::filesystem::exists(argv.at(0))) {
      *erro = "reinf-sim não encontrado em " + argv[0];
      return false;
    }
    int saida[2];
    if (::pipe(saida) != 0) {
      *erro = "pipe falhou";
      return false;
    }
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(saida[1], STDOUT_FILENO);
      ::close(saida[0]);
      ::close(saida[1]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(saida[1]);
    FSaida = saida[0];
    if (FPid < 0) {
      *erro = "fork falhou";
      return false;
    }
    std::string linha;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (linha.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limite) {
      pollfd p{FSaida, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(FSaida, buf, sizeof buf);
      if (n <= 0) break;
      linha.append(buf, static_cast<std::size_t>(n));
    }
    const auto pos = linha.find("https://127.0.0.1:");
    if (pos == std::string::npos) {
      *erro = "reinf-sim não começou a escutar: \"" + linha + "\"";
      return false;
    }
    FPorta = std::atoi(linha.c_str() + pos + 18);
    return true;
  }

  // SIGTERM, then SIGKILL after 10 s; true when it ended on SIGTERM (or was not running).
  bool Parar() {
    bool terminou = true;
    if (FPid > 0) {
      ::kill(FPid, SIGTERM);
      int status = 0;
      terminou = false;
      for (int i = 0; i < 200 && !terminou; ++i) {
        terminou = ::waitpid(FPid, &status, WNOHANG) == FPid;
        if (!terminou) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!terminou) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &status, 0);
      }
      FPid = -1;
    }
    if (FSaida >= 0) ::close(FSaida);
    FSaida = -1;
    return terminou;
  }

  int Porta() const { return FPorta; }

 private:
  pid_t FPid = -1;
  int FSaida = -1;
  int FPorta = 0;
};

}  // namespace teste
