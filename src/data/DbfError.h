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

// A table whose file is shorter than its header states (records lost or cut): it cannot be read
// whole, so nothing built from it may be trusted. The message names the table.
class EDbfDamagedError : public EDbfError {
 public:
  using EDbfError::EDbfError;
};

}  // namespace data
