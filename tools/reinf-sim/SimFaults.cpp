#include "SimFaults.h"

#include <charconv>
#include <map>

namespace sim {

namespace {
const std::map<std::string, FaultKind> kKinds = {{"delay", FaultKind::Delay},
                                                 {"reset-before", FaultKind::ResetBefore},
                                                 {"reset-middle", FaultKind::ResetMiddle},
                                                 {"http500", FaultKind::Http500},
                                                 {"malformed", FaultKind::Malformed},
                                                 {"truncated", FaultKind::Truncated},
                                                 {"empty", FaultKind::Empty},
                                                 {"bad-value", FaultKind::BadValue},
                                                 {"wrong-cert", FaultKind::WrongCert}};

bool ToInt(const std::string& s, int* v) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size() && *v >= 0;
}
}  // namespace

std::optional<Fault> ParseFault(const std::string& text, int defaultCount, std::string* error) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
  Fault f;
  f.count = defaultCount;
  auto star = t.find('*');
  if (star != std::string::npos) {
    if (!ToInt(t.substr(star + 1), &f.count) || f.count == 0) {
      *error = "contagem inválida em " + text;
      return std::nullopt;
    }
    t = t.substr(0, star);
  }
  std::string kind = t, arg;
  auto colon = t.find(':');
  if (colon != std::string::npos) {
    kind = t.substr(0, colon);
    arg = t.substr(colon + 1);
  }
  auto it = kKinds.find(kind);
  if (it == kKinds.end()) {
    *error = "falha desconhecida: " + text;
    return std::nullopt;
  }
  f.kind = it->second;
  if (f.kind == FaultKind::Delay) {
    if (!ToInt(arg, &f.arg) || f.arg > 600000) {
      *error = "delay precisa de milissegundos (0 a 600000): " + text;
      return std::nullopt;
    }
  } else if (!arg.empty()) {
    *error = "argumento inesperado em " + text;
    return std::nullopt;
  }
  return f;
}

std::string FaultText(const Fault& f) {
  std::string name;
  for (auto& [k, v] : kKinds)
    if (v == f.kind) name = k;
  if (f.kind == FaultKind::Delay) {
    name += ':';
    name += std::to_string(f.arg);
  }
  if (f.count >= 0) {
    name += '*';
    name += std::to_string(f.count);
  }
  return name;
}

void FaultQueue::Add(const Fault& f) {
  std::lock_guard<std::mutex> lock(mu_);
  faults_.push_back(f);
}

void FaultQueue::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  faults_.clear();
}

std::optional<Fault> FaultQueue::Take(bool wrongCert) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if ((it->kind == FaultKind::WrongCert) != wrongCert) continue;
    Fault f = *it;
    if (it->count > 0 && --it->count == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

std::string FaultQueue::List() {
  std::lock_guard<std::mutex> lock(mu_);
  std::string r;
  for (auto& f : faults_) r += FaultText(f) + "\n";
  return r;
}

}  // namespace sim
