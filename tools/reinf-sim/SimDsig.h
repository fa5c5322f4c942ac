// XML-DSig of the simulator, with libxmlsec1: checking the signature of a received event and signing the
// answers with the service's certificate.
#pragma once

#include <libxml/tree.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Starts and stops libxmlsec1 (once per process).
bool DsigInit(std::string* error);
void DsigShutdown();

struct SignatureCheck {
  bool ok = false;
  std::string problem;  // what is wrong, for the occurrence's location text
  // The problem lies in the signer's certificate (unreadable certificate or key), not in the signature.
  bool certificate = false;
  X509Ptr signer;  // the X509Certificate of the KeyInfo, when it could be read
};

// Checks the enveloped signature of an event document: Reinf/evtXxx[@id] followed by ds:Signature with
// C14N 20010315, RSA-SHA256, one reference "#<id>" with the enveloped and C14N transforms and SHA-256,
// and KeyInfo/X509Data/X509Certificate. The signature value is verified with the key of that certificate.
SignatureCheck VerifyEventSignature(xmlDoc* doc);

class AnswerSigner {
 public:
  AnswerSigner();
  ~AnswerSigner();
  AnswerSigner(const AnswerSigner&) = delete;
  AnswerSigner& operator=(const AnswerSigner&) = delete;
  bool Load(const std::string& keyPem, const std::string& certPem, std::string* error);
  // Appends an enveloped signature to the document root, referring to the element carrying `id`.
  bool Sign(xmlDoc* doc, xmlNode* signedElement, std::string* error) const;

 private:
  void* key_ = nullptr;  // xmlSecKeyPtr
  mutable std::mutex poolMu_;
  mutable std::vector<void*> pool_;  // duplicates of key_, each used by one signature at a time
};

}  // namespace sim
