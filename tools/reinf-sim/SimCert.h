// Certificate facts the service judges: the ICP-Brasil CNPJ of a certificate and its trust.
#pragma once

#include <openssl/x509.h>

#include <string>

namespace sim {

// The 14-digit CNPJ of an e-CNPJ certificate: the subject-alternative-name other name 2.16.76.1.3.3,
// else the digits after the last ':' of the subject's common name ("NAME:CNPJ"). Empty when neither.
std::string CertCnpj(X509* cert);

enum class CertTrust { Ok, Expired, Untrusted };
// Checks the certificate against the CA file (chain and dates).
CertTrust CheckCert(X509* cert, X509_STORE* store);

}  // namespace sim
