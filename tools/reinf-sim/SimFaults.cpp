/*
 * Parses fault texts into Fault values, prints them back in the same form, and keeps a locked
 * queue from which requests and connections take them. Add and Clear change the queue, and List
 * prints what is pending. Take hands out the first fault that matches the caller's kind and path,
 * and counts it down.
 */
#include "SimFaults.h"

#include <charconv>
#include <map>

namespace sim {

namespace {
const std::map<std::string, FaultKind> kKinds = {{"delay", FaultKind::Delay},
                                                 {"reset-before", FaultKind::ResetBefore},
                                                 {"reset-middle", FaultKind::ResetMiddle},
                                                 {"http500", FaultKind::Http500},
                                                 {"http429", FaultKind::Http429},
                                                 {"malformed", FaultKind::Malformed},
                                                 {"truncated", FaultKind::Truncated},
                                                 {"empty", FaultKind::Empty},
                                                 {"bad-value", FaultKind::BadValue},
                                                 {"wrong-cert", FaultKind::WrongCert}};

// Accepts only a whole decimal of at least zero; empty text, trailing characters, negative values
// and out-of-range values give false.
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
  // The parts are cut off from the right: *N first, then @PATH, then KIND:ARG. For example,
  // "delay:250@/consulta*3" gives count 3, path /consulta, kind delay and arg 250.
  auto star = t.find('*');
  if (star != std::string::npos) {
    // An explicit *0 is refused, as is a malformed count.
    if (!ToInt(t.substr(star + 1), &f.count) || f.count == 0) {
      *error = "contagem inválida em " + text;
      return std::nullopt;
    }
    t = t.substr(0, star);
  }
  if (auto at = t.find('@'); at != std::string::npos) {
    f.path = t.substr(at + 1);
    t = t.substr(0, at);
    if (f.path.empty() || f.path[0] != '/') {
      *error = "caminho inválido em " + text;
      return std::nullopt;
    }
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
  } else if (f.kind == FaultKind::Http429) {
    if (!ToInt(arg, &f.arg) || f.arg > 3600) {
      *error = "http429 precisa dos segundos de Retry-After (0 a 3600): " + text;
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
  if (f.kind == FaultKind::Delay || f.kind == FaultKind::Http429) {
    name += ':';
    name += std::to_string(f.arg);
  }
  if (!f.path.empty()) name += "@" + f.path;
  // A count of -1, meaning every request, prints no *N.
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

std::optional<Fault> FaultQueue::Take(bool wrongCert, const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // Connection faults and request faults never match each other's calls.
    if ((it->kind == FaultKind::WrongCert) != wrongCert) continue;
    // rfind at position 0 tests that the request path starts with the fault's path.
    if (!it->path.empty() && path.rfind(it->path, 0) != 0) continue;
    Fault f = *it;
    // The returned copy keeps the count from before this decrement; a fault with count -1 is never
    // erased.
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
