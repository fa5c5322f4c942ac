// The one error type of the company-database engine; messages are in Portuguese, as the
// program shows them to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace data {

class EDbfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A lock that could not be taken within the configured time.
class EDbfLockError : public EDbfError {
 public:
  using EDbfError::EDbfError;
};

}  // namespace data
