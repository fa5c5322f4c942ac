/*
 * Holds a password as scrambled bytes plus the key that scrambled them. Set makes a new key from
 * the time of day and stores the scrambled bytes, Get unscrambles them with that key, and Clear
 * empties both, so key and bytes always change together.
 */
#include "ZIVuDFeSenha.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

std::string ChaveDoMomento() {
  using namespace std::chrono;
  const auto agora = system_clock::now();
  const std::time_t t = system_clock::to_time_t(agora);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000;
  char buf[16];
  // Nine characters of hour, minute, second and millisecond, e.g. 14:03:07.042 gives "140307042";
  // the buffer of 16 holds them with room to spare.
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

std::string TDFeSenha::Embaralhar(const std::string& valor, const std::string& chave) {
  if (chave.empty()) return valor;
  std::string out = valor;
  const std::size_t n = chave.size();
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Picks key character i mod n: with n = 9, byte 0 uses key[0], byte 8 uses key[8] and byte 9
    // uses key[0] again.
    std::size_t k = (i + 1) % n;
    if (k == 0) k = n;
    const char c = chave[k - 1];
    if (out[i] != c) out[i] = static_cast<char>(out[i] ^ c);
  }
  return out;
}

bool TDFeSenha::Set(const std::string& clara) {
  if (Embaralhar(clara, chave_) == cifrada_ && (!clara.empty() || cifrada_.empty())) return false;
  if (clara.empty()) {
    Clear();
    return true;
  }
  chave_ = ChaveDoMomento();
  cifrada_ = Embaralhar(clara, chave_);
  return true;
}

std::string TDFeSenha::Get() const {
  return Embaralhar(cifrada_, chave_);
}

void TDFeSenha::Clear() {
  chave_.clear();
  cifrada_.clear();
}
