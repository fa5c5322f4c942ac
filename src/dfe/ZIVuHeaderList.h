// Ordered HTTP header lines "Name: value", as the transport keeps its request and answer headers.
#pragma once

#include <string>
#include <vector>

class TZIVuHeaderList {
 public:
  // Adds "Name: Value", replacing the line of a header with the same name (case ignored).
  void AddValue(const std::string& Name, const std::string& Value);
  void Add(const std::string& Linha) { FLinhas.push_back(Linha); }
  // Value of the first header with that name (case ignored), trimmed; empty when absent.
  std::string Values(const std::string& Name) const;
  const std::vector<std::string>& Linhas() const { return FLinhas; }
  int Count() const { return static_cast<int>(FLinhas.size()); }
  void Clear() { FLinhas.clear(); }
  // Each line followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> FLinhas;
};
