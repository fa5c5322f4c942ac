// Fault injection of the simulator: what the next requests (or every request) should suffer.
// A fault is written KIND[:ARG][@PATH][*N]: delay:MS, reset-before, reset-middle, http500, http429:SECONDS
// (Retry-After), malformed, truncated, empty, bad-value, wrong-cert; @PATH keeps it for the requests whose
// path starts with PATH (a consultation, not the post before it); *N applies it to the next N such
// requests (connections for wrong-cert).
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

enum class FaultKind {
  Delay,
  ResetBefore,
  ResetMiddle,
  Http500,
  Http429,
  Malformed,
  Truncated,
  Empty,
  BadValue,
  WrongCert
};

struct Fault {
  FaultKind kind = FaultKind::Delay;
  int arg = 0;       // milliseconds for delay, seconds of Retry-After for http429
  std::string path;  // only requests whose path starts with it (empty: any)
  int count = -1;    // remaining requests; -1 = every request
};

// Parses a fault text; defaultCount applies when no *N is given. nullopt with *error when invalid.
std::optional<Fault> ParseFault(const std::string& text, int defaultCount, std::string* error);
std::string FaultText(const Fault& f);

class FaultQueue {
 public:
  void Add(const Fault& f);
  void Clear();
  // Takes the first pending fault of a request to path (wrongCert = false) or of a new connection
  // (true, whose path is not known yet).
  std::optional<Fault> Take(bool wrongCert, const std::string& path = "");
  std::string List();

 private:
  std::mutex mu_;
  std::deque<Fault> faults_;
};

}  // namespace sim
