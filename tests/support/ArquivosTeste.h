// Test and benchmark support: whole files read or written as bytes, and the files a folder holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace teste {

// The bytes of the file; empty when it cannot be read.
inline std::string LerArquivo(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file made to hold exactly `conteudo` (created or truncated).
inline void GravarArquivo(const std::filesystem::path& arquivo, const std::string& conteudo) {
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << conteudo;
}

// The files below `pasta` (in sub-folders too), by path relative to it, sorted; none when it does not exist.
inline std::vector<std::string> ArquivosAbaixo(const std::filesystem::path& pasta) {
  std::vector<std::string> r;
  std::error_code ec;
  if (!std::filesystem::exists(pasta, ec)) return r;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
    if (e.is_regular_file()) r.push_back(std::filesystem::relative(e.path(), pasta).string());
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace teste
