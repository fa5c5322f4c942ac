// The security facade with the OpenSSL back-end: back-end choice, certificate sources,
// certificate data, digests and signatures. Certificates come from the test PKI.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ComandoTeste.h"
#include "DfeTeste.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeOpenSSL.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuDFeValidador.h"

using teste::Cert;
using teste::LerArquivo;
using teste::Mensagem;

namespace {

// This only sets the back-end, the file and the password; the certificate is loaded by
// CarregarCertificado or, as later tests show, by the first Cert query.
void UsarPFX(TDFeSSL& ssl, const std::string& arquivo, const std::string& senha = teste::SenhaPFX()) {
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetArquivoPFX(Cert(arquivo));
  ssl.SetSenha(senha);
}

}  // namespace

TEST(TDFeSSL, BackEndChoiceAndRefusals) {
  TDFeSSL ssl;
  // A new facade uses the base class, which refuses hashing, reading the store, loading from PFX
  // data and signing, each with a fixed message.
  EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string("x"), dgstSHA1, outHexa, true); }),
            "\"CalcHash\" não suportado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.LerCertificadosStore(); }),
            "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass");
  ssl.SetDadosPFX("abc");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass");
  EXPECT_EQ(Mensagem([&] { ssl.Assinar("<a/>", "", ""); }), "TDFeSSLXmlSignClass.Assinar, não implementado");

  ssl.SetSSLCryptLib(cryOpenSSL);
  EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");
  // Capicom is refused with an exception, and the OpenSSL back-end chosen before stays in place.
  EXPECT_EQ(Mensagem([&] { ssl.SetSSLCryptLib(cryCapicom); }),
            "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
  EXPECT_EQ(ssl.SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");

  ssl.SetSSLXmlSignLib(xsLibXml2);
  // The XmlSec signer and the Capicom-based signer are both refused, and the libxml2 signer stays.
  EXPECT_EQ(Mensagem([&] { ssl.SetSSLXmlSignLib(xsXmlSec); }),
            "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE "
            "DFE_SEM_XMLSEC}");
  EXPECT_EQ(Mensagem([&] { ssl.SetSSLXmlSignLib(xsMsXmlCapicom); }),
            "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação "
            "{$DEFINE DFE_SEM_CAPICOM}");
  EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
  EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignLibXml2");
  ssl.SetSSLCryptLib(cryWinCrypt);
  EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeWinCrypt");
}

TEST(TDFeSSL, SourcesClearEachOtherAndChangesUnload) {
  TDFeSSL ssl;
  ssl.SetDadosPFX("dados");
  // The serial number is trimmed, has its spaces removed and is upper-cased, and it clears the PFX
  // data.
  ssl.SetNumeroSerie(" 1a 2b 3c ");
  EXPECT_EQ(ssl.NumeroSerie(), "1A2B3C");
  EXPECT_EQ(ssl.DadosPFX(), "");  // the later setting wins
  ssl.SetURLPFX("http://x/cert.pfx");
  EXPECT_EQ(ssl.NumeroSerie(), "");
  ssl.SetArquivoPFX("/tmp/a.pfx");
  EXPECT_EQ(ssl.URLPFX(), "http://x/cert.pfx");  // the address keeps its local copy's path
  // Setting PFX data clears both the file and the URL.
  ssl.SetDadosPFX("dados");
  EXPECT_EQ(ssl.ArquivoPFX(), "");
  EXPECT_EQ(ssl.URLPFX(), "");

  UsarPFX(ssl, "empresa.pfx");
  ssl.CarregarCertificado();
  ASSERT_TRUE(ssl.CertificadoLido());
  ssl.SetSenha(teste::SenhaPFX());  // the same password: nothing changes
  EXPECT_TRUE(ssl.CertificadoLido());
  ssl.SetSenha("outra");
  EXPECT_FALSE(ssl.CertificadoLido());
  ssl.SetSenha(teste::SenhaPFX());
  ssl.CarregarCertificado();
  // Pointing at another file also unloads the loaded certificate.
  ssl.SetArquivoPFX(Cert("vencido.pfx"));
  EXPECT_FALSE(ssl.CertificadoLido());

  TDFeSSL vazio;
  vazio.SetSSLCryptLib(cryOpenSSL);
  // With no source at all, loading fails with a message that names all four sources.
  EXPECT_EQ(Mensagem([&] { vazio.CarregarCertificado(); }),
            "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
}

TEST(TDFeSSL, PasswordIsHeldScrambled) {
  TDFeSenha s;
  // Set returns whether the value changed: true for a new password, including the empty one, and
  // false when the same password is set again.
  EXPECT_TRUE(s.Set("senha123"));
  EXPECT_NE(s.Cifrada(), "senha123");
  EXPECT_EQ(s.Get(), "senha123");
  EXPECT_FALSE(s.Set("senha123"));
  EXPECT_TRUE(s.Set(""));
  EXPECT_EQ(s.Get(), "");
  // The transformation is its own inverse and never produces a zero byte from a key character.
  const std::string chave = "123456789";
  EXPECT_EQ(TDFeSenha::Embaralhar(TDFeSenha::Embaralhar("abc1", chave), chave), "abc1");
  EXPECT_EQ(TDFeSenha::Embaralhar("1", chave), "1");
}

TEST(TDFeSSL, PfxModernAndLegacyGiveTheCompanyData) {
  // The modern and the legacy PFX encodings must give the same company data.
  for (const char* arq : {"empresa.pfx", "empresa-legacy.pfx"}) {
    SCOPED_TRACE(arq);
    TDFeSSL ssl;
    UsarPFX(ssl, arq);
    EXPECT_EQ(ssl.CertNumeroSerie(), "1A2B3C4D5E6F7081");
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertRazaoSocial(), "EMPRESA TESTE LTDA");
    EXPECT_EQ(ssl.CertCNPJ(), "12345678000195");
    EXPECT_EQ(ssl.CertCertificadora(), "AC TESTE");
    EXPECT_EQ(ssl.CertSubjectName(), "CN=EMPRESA TESTE LTDA:12345678000195, OU=Teste, O=ICP-Brasil, C=BR");
    EXPECT_EQ(ssl.CertIssuerName(), "CN=AC TESTE RFB v5, OU=Teste, O=ICP-Brasil, C=BR");
    EXPECT_EQ(ssl.CertTipo(), tpcA1);
    const std::string der = LerArquivo(Cert("empresa.der"));
    EXPECT_EQ(ssl.DadosCertificado().DERBase64, EncodeBase64(der));
    // The expected thumbprint is the SHA-1 fingerprint printed by the openssl tool, keeping only
    // the hex digits after the equals sign so that the colons drop out.
    std::string fp =
        teste::RodarComando("openssl x509 -noout -fingerprint -sha1 -in '" + Cert("empresa.crt") + "'").out;
    fp = fp.substr(fp.find('=') + 1);
    std::string hexa;
    for (char c : fp)
      if (std::isxdigit(static_cast<unsigned char>(c))) hexa += c;
    EXPECT_EQ(ssl.DadosCertificado().ThumbPrint, hexa);
    // The ArquivoPFX step handed the bytes to DadosPFX, which clears ArquivoPFX.
    EXPECT_EQ(ssl.ArquivoPFX(), "");
    EXPECT_FALSE(ssl.DadosPFX().empty());
  }
}

TEST(TDFeSSL, PfxFailures) {
  TDFeSSL ssl;
  // A wrong password gets the same message as data that is no PFX at all, while a missing file
  // gets a message naming its path.
  UsarPFX(ssl, "empresa.pfx", "errada");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");
  EXPECT_FALSE(ssl.CertificadoLido());
  ssl.SetArquivoPFX("/nao/existe.pfx");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), "Arquivo: /nao/existe.pfx não encontrado");
  ssl.SetDadosPFX("isto não é um PFX");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");
}

TEST(TDFeSSL, CnpjFromSubjectOrAlternativeName) {
  struct Caso {
    const char* pfx;
    const char* razao;
    const char* cnpj;
  } casos[] = {
      {"san.pfx", "EMPRESA SAN LTDA", "11222333000181"},       // only in 2.16.76.1.3.3
      {"invalido.pfx", "EMPRESA INVALIDA", "12345678000195"},  // invalid in CN, then the extension
      {"cpf.pfx", "FULANO DE TAL", "11144477735"},             // a valid CPF in the CN
      {"outra.pfx", "OUTRA EMPRESA SA", "11444777000161"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pfx);
    TDFeSSL ssl;
    UsarPFX(ssl, c.pfx);
    EXPECT_EQ(ssl.CertRazaoSocial(), c.razao);
    EXPECT_EQ(ssl.CertCNPJ(), c.cnpj);
  }
  // Serial numbers whose first byte has the high bit keep the DER's leading zero, as the store shows them.
  TDFeSSL ssl;
  UsarPFX(ssl, "outra.pfx");
  EXPECT_EQ(ssl.CertNumeroSerie(), "008F101112");
}

TEST(TDFeSSL, SubjectAndIssuerRules) {
  struct Caso {
    const char* subject;
    const char* razao;
    const char* cnpj;
  } casos[] = {
      {"CN=EMPRESA X LTDA:12345678000195, OU=A, C=BR", "EMPRESA X LTDA", "12345678000195"},
      {"CN=EMPRESA X LTDA:12345678000199, OU=A", "EMPRESA X LTDA", ""},
      {"CN=SEM CNPJ, OU=A, C=BR", "SEM CNPJ", ""},
      {"OU=A, CN=ULTIMO", "ULTIMO", ""},
      {"OU=A", "", ""},
  };
  // SetSubjectName finds the CN anywhere in the subject. The text before the colon is the company
  // name and the digits after it are the CNPJ, kept only when the check digits are valid. Without
  // a CN, both are empty.
  for (const auto& c : casos) {
    TDadosCertificado d;
    d.SetSubjectName(c.subject);
    EXPECT_EQ(d.RazaoSocial(), c.razao) << c.subject;
    EXPECT_EQ(d.CNPJ(), c.cnpj) << c.subject;
  }
  // The issuer's CN is kept whole in the first case but cut before its RFB suffix in the second.
  EXPECT_EQ(TDadosCertificado::CertificadoraDoIssuer("CN=AC SOLUTI Multipla v5, OU=AC SOLUTI v5"),
            "AC SOLUTI Multipla v5");
  EXPECT_EQ(TDadosCertificado::CertificadoraDoIssuer("CN=AC Certisign RFB G5, O=ICP-Brasil"), "AC Certisign");
}

TEST(TDFeSSL, ValidatorsOfCnpjAndCpf) {
  // The check digits must match, the all-zero CNPJ and the all-ones CPF are refused, and a
  // 13-digit CNPJ fails.
  EXPECT_TRUE(CNPJValido("12345678000195"));
  EXPECT_TRUE(CNPJValido("11222333000181"));
  EXPECT_FALSE(CNPJValido("12345678000199"));
  EXPECT_FALSE(CNPJValido("00000000000000"));
  EXPECT_FALSE(CNPJValido("1234567800019"));
  EXPECT_TRUE(CPFValido("11144477735"));
  EXPECT_FALSE(CPFValido("11144477736"));
  EXPECT_FALSE(CPFValido("11111111111"));
}

TEST(TDFeSSL, ValidarCNPJCertificado) {
  TDFeSSL ssl;
  UsarPFX(ssl, "empresa.pfx");
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12.345.678/0002-76"));  // same root, another branch
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("123"));                 // not 14 digits: nothing to check
  // A CNPJ with another root is refused, and one with wrong check digits gets its own message.
  EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("11222333000181"); }),
            "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  EXPECT_EQ(Mensagem([&] { ssl.ValidarCNPJCertificado("12345678000199"); }),
            "Erro CNPJ Documento: CNPJ inválido. Dígito verificador incorreto.");
}

TEST(TDFeSSL, HashOutputsAndInputs) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  // The three outputs encode one digest: upper-case hex, raw bytes and Base64.
  const std::string hexa = ssl.CalcHash(std::string("abc"), dgstSHA256, outHexa);
  EXPECT_EQ(hexa, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  const std::string bin = ssl.CalcHash(std::string("abc"), dgstSHA256, outBinary);
  EXPECT_EQ(BytesToHexa(bin), hexa);
  EXPECT_EQ(ssl.CalcHash(std::string("abc"), dgstSHA256, outBase64),
            "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  EXPECT_EQ(ssl.CalcHash(std::string("abc"), dgstSHA1, outHexa), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(ssl.CalcHash(std::string("abc"), dgstMD5, outHexa), "900150983CD24FB0D6963F7D28E17F72");
  // A string list is hashed as its lines, each ended by CR LF.
  EXPECT_EQ(ssl.CalcHash(TStringList{"a", "b"}, dgstSHA1, outHexa),
            ssl.CalcHash(std::string("a\r\nb\r\n"), dgstSHA1));
  // A null stream and empty input get different messages, and MD2 fails to load.
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(static_cast<std::istream*>(nullptr), dgstSHA1); }),
            "Stream inválido");
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string(), dgstSHA1); }), "Stream vazio");
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string("x"), dgstMD2); }), "Erro ao carregar Digest: md2");
  // RFC 4231, test case 2.
  EXPECT_EQ(ssl.CalcHMAC("what do ya want for nothing?", "Jefe", dgstSHA256),
            "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843");
  // ValidarHash compares the whole given hash, so extra bytes before or after the digest fail.
  EXPECT_TRUE(ssl.ValidarHash(std::string("abc"), dgstSHA256, bin));
  EXPECT_FALSE(ssl.ValidarHash(std::string("abd"), dgstSHA256, bin));
  // A hash that merely contains the digest does not match.
  EXPECT_FALSE(ssl.ValidarHash(std::string("abc"), dgstSHA256, "x" + bin));
  EXPECT_FALSE(ssl.ValidarHash(std::string("abc"), dgstSHA256, bin + bin));
  // A file larger than one block of 32768 bytes.
  const auto arq = std::filesystem::temp_directory_path() / ("hash" + std::to_string(::getpid()));
  teste::GravarArquivo(arq, std::string(100000, 'z'));
  EXPECT_EQ(ssl.CalcHashArquivo(arq.string(), dgstSHA256),
            ssl.CalcHash(std::string(100000, 'z'), dgstSHA256));
  std::filesystem::remove(arq);
}

TEST(TDFeSSL, SignatureMatchesOpenSslAndKeepsLeadingZero) {
  TDFeSSL ssl;
  UsarPFX(ssl, "empresa.pfx");
  const std::string dados = "conteúdo a assinar";
  // With the last argument set to true, the SHA-256 digest is signed with the loaded private key,
  // and 256 bytes means a 2048-bit key.
  const std::string sig = ssl.CalcHash(dados, dgstSHA256, outBinary, true);
  ASSERT_EQ(sig.size(), 256u);
  const auto arq = std::filesystem::temp_directory_path() / ("sig" + std::to_string(::getpid()));
  teste::GravarArquivo(arq, dados);
  // The reference signature comes from the openssl tool using the same private key file.
  const std::string esperado =
      teste::RodarComando("openssl dgst -sha256 -sign '" + Cert("empresa.key") + "' '" + arq.string() + "'")
          .out;
  std::filesystem::remove(arq);
  EXPECT_EQ(sig, esperado);  // PKCS#1 v1.5 is deterministic
  EXPECT_TRUE(ssl.ValidarHash(dados, dgstSHA256, sig, true));
  EXPECT_FALSE(ssl.ValidarHash(dados + "x", dgstSHA256, sig, true));

  // Find a message whose signature starts with a zero byte: it still has 256 bytes.
  bool achou = false;
  // About one signature in 256 starts with a zero byte, so 20000 tries make a miss very unlikely.
  for (int i = 0; i < 20000 && !achou; ++i) {
    const std::string s = ssl.CalcHash("m" + std::to_string(i), dgstSHA256, outBinary, true);
    if (static_cast<unsigned char>(s[0]) == 0) {
      achou = true;
      EXPECT_EQ(s.size(), 256u);
      EXPECT_TRUE(ssl.ValidarHash("m" + std::to_string(i), dgstSHA256, s, true));
    }
  }
  EXPECT_TRUE(achou);
}

TEST(TDFeSSL, PublicCertificateFromBase64) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  // An empty Base64 string returns false; a DER certificate loads its data but carries no private
  // key, so signing afterwards fails.
  EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));
  EXPECT_TRUE(ssl.CarregarCertificadoPublico(EncodeBase64(LerArquivo(Cert("empresa.der")))));
  EXPECT_EQ(ssl.DadosCertificado().CNPJ(), "12345678000195");
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string("x"), dgstSHA256, outBinary, true); }),
            "Certificado não possui Chave Privada");
}

TEST(TDFeSSL, ExpiredCertificateKeepsItsDate) {
  TDFeSSL ssl;
  UsarPFX(ssl, "vencido.pfx");
  const TDateTimeParts p = DecodeDateTime(ssl.CertDataVenc());
  // 2021-01-01 00:00 UTC in local time.
  std::time_t t = 1609459200;
  std::tm local{};
  // The expected parts come from localtime_r, so the check follows the machine's own time zone.
  localtime_r(&t, &local);
  EXPECT_EQ(p.Ano, local.tm_year + 1900);
  EXPECT_EQ(p.Dia, local.tm_mday);
  EXPECT_EQ(p.Hora, local.tm_hour);
}

TEST(TDFeSSL, PfxByAddress) {
  namespace fs = std::filesystem;
  const fs::path local = fs::temp_directory_path() / ("copia" + std::to_string(::getpid()) + ".pfx");
  fs::remove(local);
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetSenha(teste::SenhaPFX());
  int status = 404;
  std::string corpo;
  int chamadas = 0;
  // The handler counts its calls and answers with whatever status and body the test set before
  // each load.
  ssl.OnHTTPGet = [&](const std::string&, std::string& r) {
    ++chamadas;
    r = corpo;
    return status;
  };
  ssl.SetURLPFX("http://127.0.0.1/cert.pfx");
  ssl.SetArquivoPFX(local.string());
  // A non-200 status reports the code and the URL; a 200 reply with an empty or non-PFX body is
  // reported as invalid.
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "Http erro 404, baixando Certificado de http://127.0.0.1/cert.pfx");
  status = 200;
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "Certificado obtido de http://127.0.0.1/cert.pfx é inválido");
  corpo = "lixo";
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "Certificado obtido de http://127.0.0.1/cert.pfx é inválido");
  corpo = LerArquivo(Cert("empresa.pfx"));
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertCNPJ(), "12345678000195");
  EXPECT_EQ(LerArquivo(local), corpo);  // the local copy was written
  // Far from expiry: the local copy is used without downloading again.
  chamadas = 0;
  ssl.CarregarCertificado();
  EXPECT_EQ(chamadas, 0);
  // An expiring copy written before today is replaced; a download of another company is refused.
  teste::GravarArquivo(local, LerArquivo(Cert("vencido.pfx")));
  // The copy now holds an expired certificate and its write time is moved 72 hours back, before
  // today, so the next load downloads again.
  fs::last_write_time(local, fs::file_time_type::clock::now() - std::chrono::hours(72));
  corpo = LerArquivo(Cert("outra.pfx"));
  // The download belongs to another company, so it is refused and the certificate is left
  // unloaded.
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "CNPJ do Certificado obtido de http://127.0.0.1/cert.pfx é diferente do CNPJ atual");
  EXPECT_FALSE(ssl.CertificadoLido());
  // Once the right company's PFX is served again, the download is accepted and its serial number
  // is read.
  corpo = LerArquivo(Cert("empresa.pfx"));
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertNumeroSerie(), "1A2B3C4D5E6F7081");
  fs::remove(local);
}
