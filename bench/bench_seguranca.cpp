// Signing and validation costs, each against its baseline in the same run:
//   - XML signature of a typical R-1000 vs a raw RSA-2048/SHA-256 signature of the same bytes;
//   - schema validation with the compiled-schema cache vs compiling the schema every time;
//   - signing through a SoftHSM2 token (C_Sign) vs the same key from a PFX.
// Certificates and the token are those of the test PKI (scripts/make-test-certs), made at start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <openssl/evp.h>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuDFeXsLibXml2.h"

namespace fs = std::filesystem;

namespace {

// Shared inputs built on the first Amb() call: the unsigned R-1000 fixture and the path of its
// schema.
struct Ambiente {
  std::string r1000;
  std::string schema;
  Ambiente() {
    // The last argument overwrites any SOFTHSM2_CONF already set. It must be in place before a
    // facade loads the SoftHSM2 module, which finds its token through that variable.
    setenv("SOFTHSM2_CONF", teste::ConfSoftHSM().c_str(), 1);
    r1000 = teste::LerArquivo(fs::path(TAVO_SOURCE_DIR) / "tests/fixtures/security/R1000.xml");
    schema = std::string(TAVO_SCHEMAS_DIR) + "/evtInfoContribuinte-v1_05_01.xsd";
  }
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

// Each benchmark builds its own facade outside the timed loop, so loading the PFX certificate is
// never timed.
std::unique_ptr<TDFeSSL> FacadePFX() {
  auto ssl = std::make_unique<TDFeSSL>();
  ssl->SetSSLCryptLib(cryOpenSSL);
  ssl->SetSSLXmlSignLib(xsLibXml2);
  ssl->SSLDgst = dgstSHA256;
  ssl->SetArquivoPFX(teste::Cert("empresa.pfx"));
  ssl->SetSenha(teste::SenhaPFX());
  ssl->CarregarCertificado();
  return ssl;
}

// Same settings as FacadePFX, but the key stays on the SoftHSM2 token. It is reached through the
// cryWinCrypt back-end and the PKCS#11 module, and the certificate is picked by serial number.
std::unique_ptr<TDFeSSL> FacadeToken() {
  Amb();  // SOFTHSM2_CONF names the test PKI's token
  auto ssl = std::make_unique<TDFeSSL>();
  ssl->SetSSLCryptLib(cryWinCrypt);
  ssl->SetSSLXmlSignLib(xsLibXml2);
  ssl->SSLDgst = dgstSHA256;
  ssl->SetModuloPKCS11("/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so");
  ssl->SetNumeroSerie("1A2B3C4D5E6F7081");
  ssl->SetSenha("1234");
  ssl->CarregarCertificado();
  return ssl;
}

void BM_AssinarR1000(benchmark::State& st) {
  auto ssl = FacadePFX();
  for (auto _ : st)
    benchmark::DoNotOptimize(ssl->Assinar(Amb().r1000, "Reinf", "evtInfoContri", "", "", "", "id"));
}
BENCHMARK(BM_AssinarR1000)->Unit(benchmark::kMicrosecond);

// Baseline: the facade's own private key signs the same bytes directly, with no canonicalization,
// references or XML assembly. The gap to BM_AssinarR1000 is therefore the cost of the XML
// signature itself.
void BM_RSA2048SHA256Bruto(benchmark::State& st) {
  auto ssl = FacadePFX();
  EVP_PKEY* chave = ssl->SSLCryptClass().ChavePrivada();
  const std::string& dados = Amb().r1000;
  // 512 bytes holds an RSA-2048 signature (256 bytes). n is reset every iteration because
  // EVP_DigestSign writes the actual length back into it.
  unsigned char sig[512];
  for (auto _ : st) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t n = sizeof sig;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, chave);
    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
    EVP_MD_CTX_free(ctx);
    benchmark::DoNotOptimize(sig[0]);
  }
}
BENCHMARK(BM_RSA2048SHA256Bruto)->Unit(benchmark::kMicrosecond);

// The document is signed once, before the loop. Reusing one facade lets every call after the first
// find the compiled schema in its cache.
void BM_ValidarComCache(benchmark::State& st) {
  auto ssl = FacadePFX();
  const std::string assinado = ssl->Assinar(Amb().r1000, "Reinf", "evtInfoContri", "", "", "", "id");
  std::string msg;
  for (auto _ : st)
    if (!ssl->Validar(assinado, Amb().schema, msg)) st.SkipWithError(msg.c_str());
}
BENCHMARK(BM_ValidarComCache)->Unit(benchmark::kMicrosecond);

// Same signed input, but the static ValidarSemCache compiles the schema on every call.
void BM_ValidarSemCache(benchmark::State& st) {
  auto ssl = FacadePFX();
  const std::string assinado = ssl->Assinar(Amb().r1000, "Reinf", "evtInfoContri", "", "", "", "id");
  std::string msg;
  for (auto _ : st)
    if (!TDFeSSLXmlSignLibXml2::ValidarSemCache(assinado, Amb().schema, msg)) st.SkipWithError(msg.c_str());
}
BENCHMARK(BM_ValidarSemCache)->Unit(benchmark::kMicrosecond);

// PFX half of the token comparison: the same CalcHash call as BM_AssinaturaSoftHSM, so only where
// the key lives differs.
void BM_AssinaturaPFX(benchmark::State& st) {
  auto ssl = FacadePFX();
  for (auto _ : st) benchmark::DoNotOptimize(ssl->CalcHash(Amb().r1000, dgstSHA256, outBinary, true));
}
BENCHMARK(BM_AssinaturaPFX)->Unit(benchmark::kMicrosecond);

void BM_AssinaturaSoftHSM(benchmark::State& st) {
  auto ssl = FacadeToken();
  for (auto _ : st) benchmark::DoNotOptimize(ssl->CalcHash(Amb().r1000, dgstSHA256, outBinary, true));
}
BENCHMARK(BM_AssinaturaSoftHSM)->Unit(benchmark::kMicrosecond);

// Whole XML signature with the token key, to set beside BM_AssinarR1000.
void BM_AssinarR1000SoftHSM(benchmark::State& st) {
  auto ssl = FacadeToken();
  for (auto _ : st)
    benchmark::DoNotOptimize(ssl->Assinar(Amb().r1000, "Reinf", "evtInfoContri", "", "", "", "id"));
}
BENCHMARK(BM_AssinarR1000SoftHSM)->Unit(benchmark::kMicrosecond);

}  // namespace
