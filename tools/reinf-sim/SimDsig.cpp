/*
 * Checks the XML signature of each received event and signs the service's answers, both through
 * libxmlsec1 over OpenSSL. VerifyEventSignature first insists on the exact SignedInfo shape. It
 * then decodes the X509Certificate through a small shared cache and hands xmlsec a key built from
 * that certificate's public key alone. AnswerSigner holds the service key loaded once by Load and
 * lends pooled duplicates of it to Sign calls. DsigInit has to succeed before either is used, and
 * DsigShutdown empties the certificate cache before stopping the library.
 */
#include "SimDsig.h"

#include <libxml/valid.h>
#include <openssl/evp.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "SimXml.h"

namespace sim {

namespace {
const char* kDsigNs = "http://www.w3.org/2000/09/xmldsig#";
const char* kC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* kRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
const char* kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Registers the element's id attribute as an XML ID so xmlsec can resolve the reference "#id". An
// id already registered is left as is, and false means the element has no id.
bool RegisterId(xmlDoc* doc, xmlNode* element) {
  xmlAttr* attr = xmlHasProp(element, reinterpret_cast<const xmlChar*>("id"));
  if (!attr) return false;
  xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
  if (!value) return false;
  if (!xmlGetID(doc, value)) xmlAddID(nullptr, doc, value, attr);
  xmlFree(value);
  return true;
}

// Guards the certificate cache, which verifications on several threads share.
std::mutex mu;
std::map<std::string, X509Ptr> seen;  // decoded certificates by their base64 text

X509Ptr DecodeCert(const std::string& clean) {
  std::vector<unsigned char> der(clean.size());
  int n = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  // der is sized to the base64 text, which is never shorter than the bytes it decodes to; a
  // non-positive count means the text did not decode.
  if (n <= 0) return nullptr;
  // EVP_DecodeBlock counts padding bytes as data; d2i stops at the end of the DER anyway.
  const unsigned char* p = der.data();
  return X509Ptr(d2i_X509(nullptr, &p, n));
}

// The events of a batch are nearly always signed by one certificate, and decoding one costs more with
// OpenSSL 3 than checking a signature: the certificates seen last are kept, decoded, by their text.
X509Ptr CertFromBase64(const std::string& b64) {
  // Whitespace is removed first so the same certificate, wrapped on different lines, hits one
  // cache entry.
  std::string clean;
  for (char c : b64)
    if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = seen.find(clean);
    if (it != seen.end()) {
      // The reference count is raised before a second owner is made, so both the cache and the
      // caller hold a reference afterwards.
      X509_up_ref(it->second.get());
      return X509Ptr(it->second.get());
    }
  }
  X509Ptr cert = DecodeCert(clean);
  if (!cert) return nullptr;
  std::lock_guard<std::mutex> lock(mu);
  // The cache holds at most 16 certificates and is emptied whole when full rather than pruned one
  // entry at a time.
  if (seen.size() >= 16) seen.clear();
  X509_up_ref(cert.get());
  seen.emplace(clean, X509Ptr(cert.get()));
  return cert;
}

}  // namespace

bool DsigInit(std::string* error) {
  if (xmlSecInit() < 0) {
    *error = "xmlsec: falha ao iniciar";
    return false;
  }
  if (xmlSecCheckVersion() != 1) {
    *error = "xmlsec: versão incompatível";
    return false;
  }
  if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) {
    *error = "xmlsec: falha ao iniciar o motor OpenSSL";
    return false;
  }
  return true;
}

void DsigShutdown() {
  {
    std::lock_guard<std::mutex> lock(mu);
    seen.clear();
  }
  xmlSecCryptoShutdown();
  xmlSecCryptoAppShutdown();
  xmlSecShutdown();
}

SignatureCheck VerifyEventSignature(xmlDoc* doc) {
  SignatureCheck r;
  xmlNode* root = xmlDocGetRootElement(doc);
  xmlNode* evt = FirstElement(root);
  xmlNode* sig = nullptr;
  // The loop keeps the last ds:Signature child of the root, matched by local name and the DSig
  // namespace.
  for (xmlNode* c = root ? root->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && Local(c) == "Signature" && NsHref(c) == kDsigNs) sig = c;
  if (!evt || !sig) {
    r.problem = "Assinatura ausente";
    return r;
  }
  std::string id = Attr(evt, "id");
  xmlNode* si = Child(sig, "SignedInfo");
  // Each check below returns the first mismatch as the problem with certificate left false, since
  // these concern the signature's form.
  if (Attr(Child(si, "CanonicalizationMethod"), "Algorithm") != kC14n) {
    r.problem = "CanonicalizationMethod diferente de C14N 20010315";
    return r;
  }
  if (Attr(Child(si, "SignatureMethod"), "Algorithm") != kRsaSha256) {
    r.problem = "SignatureMethod diferente de RSA-SHA256";
    return r;
  }
  auto refs = Children(si, "Reference");
  // Exactly one Reference is accepted, and its URI must be '#' plus the event's id: id ID1 needs
  // URI #ID1. An event without an id always fails here.
  if (refs.size() != 1 || id.empty() || Attr(refs[0], "URI") != "#" + id) {
    r.problem = "Reference deve apontar para o id do evento";
    return r;
  }
  auto transforms = Children(Child(refs[0], "Transforms"), "Transform");
  // The transforms must come in this order, enveloped first and C14N second.
  if (transforms.size() != 2 || Attr(transforms[0], "Algorithm") != kEnveloped ||
      Attr(transforms[1], "Algorithm") != kC14n) {
    r.problem = "Transforms devem ser enveloped-signature e C14N 20010315";
    return r;
  }
  if (Attr(Child(refs[0], "DigestMethod"), "Algorithm") != kSha256) {
    r.problem = "DigestMethod diferente de SHA-256";
    return r;
  }
  xmlNode* certNode = Child(Child(Child(sig, "KeyInfo"), "X509Data"), "X509Certificate");
  if (!certNode) {
    r.problem = "KeyInfo sem X509Certificate";
    return r;
  }
  r.signer = CertFromBase64(Content(certNode));
  if (!r.signer) {
    r.problem = "X509Certificate ilegível";
    // certificate marks problems of the signer's certificate rather than of the signature, so the
    // caller can report them apart.
    r.certificate = true;
    return r;
  }
  // Registration comes before verification so that the same-document reference can find the event
  // element.
  RegisterId(doc, evt);

  // The key is the one of the X509Certificate read above; no keys manager is needed (its default one
  // would load the system's CA bundle on every call). Chain and dates are judged apart by the caller.
  EVP_PKEY* pub = X509_get_pubkey(r.signer.get());
  xmlSecKeyDataPtr data = pub ? xmlSecOpenSSLEvpKeyAdopt(pub) : nullptr;
  xmlSecKeyPtr key = data ? xmlSecKeyCreate() : nullptr;
  if (!key || xmlSecKeySetValue(key, data) < 0) {
    // Frees whichever of key, data or pub was made last.
    if (key)
      xmlSecKeyDestroy(key);
    else if (data)
      xmlSecKeyDataDestroy(data);
    else if (pub)
      EVP_PKEY_free(pub);
    r.problem = "Chave pública do X509Certificate ilegível";
    r.certificate = true;
    return r;
  }
  xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
  ctx->signKey = key;
  // Only references inside the same document are allowed, so the reference cannot pull in outside
  // content.
  ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
  int rc = xmlSecDSigCtxVerify(ctx, sig);
  // A negative code means verification could not run; a processed signature whose status is not
  // success means the digest or value did not match.
  if (rc < 0) {
    r.problem = "Assinatura não pôde ser verificada";
  } else if (ctx->status != xmlSecDSigStatusSucceeded) {
    r.problem = "Assinatura inválida: o conteúdo do evento não confere com a assinatura";
  } else {
    r.ok = true;
  }
  xmlSecDSigCtxDestroy(ctx);
  return r;
}

AnswerSigner::AnswerSigner() = default;

AnswerSigner::~AnswerSigner() {
  // The pooled duplicates are destroyed along with the loaded key, so no Sign call may be running
  // at that point.
  for (void* k : pool_) xmlSecKeyDestroy(static_cast<xmlSecKeyPtr>(k));
  if (key_) xmlSecKeyDestroy(static_cast<xmlSecKeyPtr>(key_));
}

bool AnswerSigner::Load(const std::string& keyPem, const std::string& certPem, std::string* error) {
  xmlSecKeyPtr key =
      xmlSecCryptoAppKeyLoad(keyPem.c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
  if (!key) {
    *error = "chave do serviço ilegível: " + keyPem;
    return false;
  }
  // The certificate is attached to the key so that signatures can carry it in X509Data.
  if (xmlSecCryptoAppKeyCertLoad(key, certPem.c_str(), xmlSecKeyDataFormatPem) < 0) {
    xmlSecKeyDestroy(key);
    *error = "certificado do serviço ilegível: " + certPem;
    return false;
  }
  key_ = key;
  return true;
}

bool AnswerSigner::Sign(xmlDoc* doc, xmlNode* signedElement, std::string* error) const {
  xmlNode* root = xmlDocGetRootElement(doc);
  std::string uri(1, '#');
  uri += Attr(signedElement, "id");
  xmlNode* sig =
      xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
  if (!sig) {
    *error = "falha ao criar a assinatura";
    return false;
  }
  // The template goes under the document root, with one SHA-256 reference to '#id', the enveloped
  // and C14N transforms in that order, and an empty X509Certificate that signing fills in.
  xmlAddChild(root, sig);
  xmlNode* ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha256Id, nullptr,
                                                 reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
  xmlNode* ki = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
  xmlNode* x509 = xmlSecTmplKeyInfoAddX509Data(ki);
  xmlSecTmplX509DataAddCertificate(x509);
  RegisterId(doc, signedElement);
  // A signing context takes its key for its own; a duplicate costs a certificate copy (an ASN.1
  // decode), so duplicates are kept in a pool and each is lent to one signature at a time.
  xmlSecKeyPtr key = nullptr;
  {
    std::lock_guard<std::mutex> lock(poolMu_);
    if (!pool_.empty()) {
      key = static_cast<xmlSecKeyPtr>(pool_.back());
      pool_.pop_back();
    }
  }
  // A new duplicate is made only when the pool is empty, so the pool grows to the largest number
  // of signatures made at once.
  if (!key) key = xmlSecKeyDuplicate(static_cast<xmlSecKeyPtr>(key_));
  if (!key) {
    *error = "falha ao preparar a chave de assinatura";
    return false;
  }
  xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
  ctx->signKey = key;
  int rc = xmlSecDSigCtxSign(ctx, sig);
  // The key is detached before the context is destroyed, so destroying the context leaves the key
  // usable by the pool.
  ctx->signKey = nullptr;
  xmlSecDSigCtxDestroy(ctx);
  {
    std::lock_guard<std::mutex> lock(poolMu_);
    // The key goes back to the pool whether signing worked or not.
    pool_.push_back(key);
  }
  if (rc < 0) {
    *error = "falha ao assinar a resposta";
    return false;
  }
  return true;
}

}  // namespace sim
