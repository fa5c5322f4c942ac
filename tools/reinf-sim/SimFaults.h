// Fault injection of the simulator: what the next requests (or every request) should suffer.
// A fault is written KIND[:ARG][*N]: delay:MS, reset-before, reset-middle, http500, malformed, truncated,
// empty, bad-value, wrong-cert; *N applies it to the next N requests (connections for wrong-cert).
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
  Malformed,
  Truncated,
  Empty,
  BadValue,
  WrongCert
};

struct Fault {
  FaultKind kind = FaultKind::Delay;
  int arg = 0;     // milliseconds for delay
  int count = -1;  // remaining requests; -1 = every request
};

// Parses a fault text; defaultCount applies when no *N is given. nullopt with *error when invalid.
std::optional<Fault> ParseFault(const std::string& text, int defaultCount, std::string* error);
std::string FaultText(const Fault& f);

class FaultQueue {
 public:
  void Add(const Fault& f);
  void Clear();
  // Takes the first pending fault of a request (wrongCert = false) or of a new connection (true).
  std::optional<Fault> Take(bool wrongCert);
  std::string List();

 private:
  std::mutex mu_;
  std::deque<Fault> faults_;
};

}  // namespace sim
