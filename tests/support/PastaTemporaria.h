// Test and benchmark support: a folder of one's own under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace teste {

class PastaTemporaria {
 public:
  // "<tmp>/<prefixo>-XXXXXX", a name no other process holds (mkdtemp).
  explicit PastaTemporaria(const std::string& prefixo = "tavo-teste") {
    std::string modelo = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou: " + modelo);
    FCaminho = modelo;
  }
  ~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::remove_all(FCaminho, ec);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& Caminho() const { return FCaminho; }
  // The path of `nome` inside the folder.
  std::string operator/(const std::string& nome) const { return (FCaminho / nome).string(); }

 private:
  std::filesystem::path FCaminho;
};

}  // namespace teste
