// A deterministic mutation driver for the libFuzzer targets, so that the normal (gcc, sanitizer)
// build runs every target for a bounded number of inputs in the test suite:
//
//   <target>_mutacoes [--iteracoes N] [--semente S] [--dict FILE] [--max-tempo SEG] [DIR|FILE]...
//
// It runs every seed file, then N mutants made with a fixed pseudo-random sequence (bit flips,
// special bytes, dictionary tokens, deletions, duplicated ranges, splices of two seeds,
// truncation), so a failure repeats exactly. It has no coverage feedback: a mutant is kept in the
// pool now and then to reach deeper shapes. When an input crashes, raises out of the target or
// runs longer than 10 seconds, the input is written to "mutacao-falha.bin" in the working folder
// and the driver stops with an error. --max-tempo stops the run early (with success) on a slow
// machine, after saying how many inputs ran.
#include <sanitizer/common_interface_defs.h>
// Present only when a sanitizer runtime is linked; a plain (release) build runs without the hook.
#pragma weak __sanitizer_set_death_callback

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::size_t kTamanhoMaximo = 1 << 14;  // 16 KB: larger than the seed answers, cheap to run
constexpr std::size_t kPoolMaximo = 512;
constexpr unsigned kSegundosPorEntrada = 10;

std::string g_atual;  // the input being run, for the failure handlers

void GravarFalha() {
  std::FILE* f = std::fopen("mutacao-falha.bin", "wb");
  if (f) {
    std::fwrite(g_atual.data(), 1, g_atual.size(), f);
    std::fclose(f);
  }
  const char msg[] = "\nmutacoes: entrada que falhou gravada em mutacao-falha.bin\n";
  (void)!::write(2, msg, sizeof msg - 1);
}

void AoEsgotarTempo(int) {
  const char msg[] = "\nmutacoes: uma entrada passou de 10 s (laço sem fim?)\n";
  (void)!::write(2, msg, sizeof msg - 1);
  GravarFalha();
  std::_Exit(1);
}

struct Xorshift {
  std::uint64_t s;
  std::uint64_t operator()() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  std::size_t Ate(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>((*this)() % n); }
};

std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// libFuzzer dictionary lines: name="token" with \\, \" and \xNN escapes; # starts a comment.
std::vector<std::string> LerDicionario(const std::filesystem::path& p) {
  std::vector<std::string> tokens;
  std::ifstream f(p);
  std::string linha;
  while (std::getline(f, linha)) {
    const auto a = linha.find('"');
    const auto b = linha.rfind('"');
    if (linha.empty() || linha[0] == '#' || a == std::string::npos || b <= a) continue;
    std::string t;
    for (std::size_t i = a + 1; i < b; ++i) {
      if (linha[i] == '\\' && i + 1 < b) {
        if (linha[i + 1] == 'x' && i + 3 < b) {
          t += static_cast<char>(std::stoi(linha.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          t += linha[++i];
        }
      } else {
        t += linha[i];
      }
    }
    tokens.push_back(t);
  }
  return tokens;
}

void Rodar(const std::string& entrada) {
  g_atual = entrada;
  ::alarm(kSegundosPorEntrada);
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(entrada.data()), entrada.size());
  ::alarm(0);
}

std::string Mutar(std::string s, const std::vector<std::string>& pool, const std::vector<std::string>& dict,
                  Xorshift& rnd) {
  static const char kEspeciais[] = {'\0', '\xff', '<', '>', '/', '&', ';', '"',
                                    '\'', ' ',    ':', '=', '#', 'x', '9'};
  const std::size_t passos = 1 + rnd.Ate(4);
  for (std::size_t p = 0; p < passos; ++p) {
    switch (rnd.Ate(8)) {
      case 0:  // flip a bit
        if (!s.empty()) s[rnd.Ate(s.size())] ^= static_cast<char>(1u << rnd.Ate(8));
        break;
      case 1:  // a byte the reader cares about
        if (!s.empty()) s[rnd.Ate(s.size())] = kEspeciais[rnd.Ate(sizeof kEspeciais)];
        break;
      case 2:
      case 3:  // insert a dictionary token
        if (!dict.empty()) s.insert(rnd.Ate(s.size() + 1), dict[rnd.Ate(dict.size())]);
        break;
      case 4:  // delete a range
        if (!s.empty()) {
          const std::size_t i = rnd.Ate(s.size());
          s.erase(i, 1 + rnd.Ate(std::min<std::size_t>(s.size() - i, 64)));
        }
        break;
      case 5:  // duplicate a range somewhere else (repeated groups)
        if (!s.empty()) {
          const std::size_t i = rnd.Ate(s.size());
          const std::string pedaco = s.substr(i, 1 + rnd.Ate(512));
          s.insert(rnd.Ate(s.size() + 1), pedaco);
        }
        break;
      case 6: {  // splice a piece of another input
        const std::string& outro = pool[rnd.Ate(pool.size())];
        if (!outro.empty()) {
          const std::size_t i = rnd.Ate(outro.size());
          s.insert(rnd.Ate(s.size() + 1), outro.substr(i, 1 + rnd.Ate(1024)));
        }
        break;
      }
      case 7:  // truncate
        if (!s.empty()) s.resize(rnd.Ate(s.size()));
        break;
    }
  }
  if (s.size() > kTamanhoMaximo) s.resize(kTamanhoMaximo);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  long long iteracoes = 20000;
  std::uint64_t semente = 0x5eed1e17u;
  double maxTempo = 0;
  std::vector<std::string> dict;
  std::vector<std::string> pool;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--iteracoes" && i + 1 < argc) {
      iteracoes = std::atoll(argv[++i]);
    } else if (a == "--semente" && i + 1 < argc) {
      semente = std::strtoull(argv[++i], nullptr, 0);
    } else if (a == "--max-tempo" && i + 1 < argc) {
      maxTempo = std::atof(argv[++i]);
    } else if (a == "--dict" && i + 1 < argc) {
      dict = LerDicionario(argv[++i]);
    } else if (std::filesystem::is_directory(a)) {
      std::vector<std::filesystem::path> arquivos;
      // Sub-folders (or links to them) count too: a corpus can name a folder of fixtures.
      for (const auto& e : std::filesystem::recursive_directory_iterator(
               a, std::filesystem::directory_options::follow_directory_symlink))
        if (e.is_regular_file()) arquivos.push_back(e.path());
      std::sort(arquivos.begin(), arquivos.end());  // a fixed order keeps the run repeatable
      for (const auto& p : arquivos) pool.push_back(LerArquivo(p));
    } else if (std::filesystem::is_regular_file(a)) {
      pool.push_back(LerArquivo(a));
    } else {
      std::cerr << "mutacoes: argumento desconhecido ou ausente: " << a << "\n";
      return 2;
    }
  }
  if (pool.empty()) pool.push_back("");

  if (&__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&GravarFalha);
  std::signal(SIGALRM, &AoEsgotarTempo);
  std::set_terminate([] {
    std::fputs("mutacoes: exceção não tratada saiu do alvo\n", stderr);
    GravarFalha();
    std::abort();
  });

  const auto inicio = std::chrono::steady_clock::now();
  for (const auto& s : pool) Rodar(s);
  const std::size_t sementes = pool.size();

  Xorshift rnd{semente | 1};
  long long feitas = 0;
  for (; feitas < iteracoes; ++feitas) {
    std::string m = Mutar(pool[rnd.Ate(pool.size())], pool, dict, rnd);
    Rodar(m);
    if (rnd.Ate(16) == 0) {
      if (pool.size() < kPoolMaximo)
        pool.push_back(std::move(m));
      else
        pool[sementes + rnd.Ate(kPoolMaximo - sementes)] = std::move(m);
    }
    if (maxTempo > 0 && (feitas & 255) == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() > maxTempo) {
      ++feitas;
      std::cout << "mutacoes: tempo máximo atingido\n";
      break;
    }
  }
  const double seg = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::cout << "mutacoes: " << sementes << " sementes e " << feitas << " mutações em " << seg
            << " s, sem falhas\n";
  return 0;
}
