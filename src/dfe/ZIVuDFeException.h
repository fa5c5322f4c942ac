// The one exception hierarchy of the component: every failure reaches callers as
// EZIVuDFeException (or a class derived from it) carrying one Portuguese message, unchanged.
#pragma once

#include <stdexcept>
#include <string>

class EZIVuDFeException : public std::runtime_error {
 public:
  explicit EZIVuDFeException(const std::string& msg) : std::runtime_error(msg) {}
};

// The certificate has no usable private key (export refused, token without key).
class EZIVuDFeExceptionNoPrivateKey : public EZIVuDFeException {
 public:
  using EZIVuDFeException::EZIVuDFeException;
};

// Errors raised by the Reinf component itself (event frame, signing prerequisites).
class EZIVuReinfException : public EZIVuDFeException {
 public:
  using EZIVuDFeException::EZIVuDFeException;
};
