// A password or PIN held scrambled in memory: never kept in clear between calls.
// The key is the time of day ("hhnnsszzz") at the moment the value was set; byte i is
// combined with key character i mod key length by exclusive or, unless the two are equal
// (so no byte ever becomes zero). The same transformation gives the clear value back.
#pragma once

#include <string>

class TDFeSenha {
 public:
  // Stores the new value under a fresh key. Returns false (and changes nothing) when the
  // value equals the one already held.
  bool Set(const std::string& clara);
  std::string Get() const;
  bool Vazia() const { return cifrada_.empty(); }
  void Clear();
  // The stored (scrambled) bytes; never the clear text.
  const std::string& Cifrada() const { return cifrada_; }

  // The transformation itself, symmetric.
  static std::string Embaralhar(const std::string& valor, const std::string& chave);

 private:
  std::string chave_;
  std::string cifrada_;
};
