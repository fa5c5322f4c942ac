/*
 * Reads the CNPJ a certificate carries and judges its trust against a certificate store. CertCnpj
 * tries the subject-alternative-name other name 2.16.76.1.3.3 first and falls back to the
 * subject's common name. CheckCert runs OpenSSL chain verification and maps its outcome onto three
 * values.
 */
#include "SimCert.h"

#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include "SimUtil.h"

namespace sim {

std::string CertCnpj(X509* cert) {
  if (!cert) return "";
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  std::string cnpj;
  if (names) {
    ASN1_OBJECT* want = OBJ_txt2obj("2.16.76.1.3.3", 1);
    // The loop stops at the first matching other name whose text yields exactly 14 digits through
    // Digits; a match with any other count is skipped and the search goes on.
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && cnpj.empty(); ++i) {
      GENERAL_NAME* gn = sk_GENERAL_NAME_value(names, i);
      if (gn->type != GEN_OTHERNAME || OBJ_cmp(gn->d.otherName->type_id, want) != 0) continue;
      ASN1_TYPE* v = gn->d.otherName->value;
      if (v && (v->type == V_ASN1_OCTET_STRING || v->type == V_ASN1_UTF8STRING ||
                v->type == V_ASN1_PRINTABLESTRING || v->type == V_ASN1_IA5STRING)) {
        ASN1_STRING* s = v->value.asn1_string;
        std::string text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                         static_cast<std::size_t>(ASN1_STRING_length(s)));
        std::string d = Digits(text);
        if (d.size() == 14) cnpj = d;
      }
    }
    ASN1_OBJECT_free(want);
    GENERAL_NAMES_free(names);
  }
  if (!cnpj.empty()) return cnpj;
  X509_NAME* subject = X509_get_subject_name(cert);
  int idx = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (idx < 0) return "";
  ASN1_STRING* cn = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, idx));
  unsigned char* utf8 = nullptr;
  int len = ASN1_STRING_to_UTF8(&utf8, cn);
  if (len < 0) return "";
  std::string text(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(len));
  OPENSSL_free(utf8);
  auto colon = text.rfind(':');
  if (colon == std::string::npos) return "";
  std::string d = text.substr(colon + 1);
  // The fallback keeps what follows the last colon only if it is 14 characters that Digits leaves
  // unchanged: "EMPRESA X:12345678000190" gives "12345678000190", while "X:1234" or a name without
  // a colon gives empty.
  return d.size() == 14 && Digits(d) == d ? d : "";
}

CertTrust CheckCert(X509* cert, X509_STORE* store) {
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  X509_STORE_CTX_init(ctx, store, cert, nullptr);
  int ok = X509_verify_cert(ctx);
  // The error is read before the context is freed. Only an expiry is told apart; every other
  // failure becomes Untrusted, including a not-yet-valid date.
  int err = X509_STORE_CTX_get_error(ctx);
  X509_STORE_CTX_free(ctx);
  if (ok == 1) return CertTrust::Ok;
  return err == X509_V_ERR_CERT_HAS_EXPIRED ? CertTrust::Expired : CertTrust::Untrusted;
}

}  // namespace sim
