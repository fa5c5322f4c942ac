// XML signing, verification and schema validation with libxml2, checked against xmlsec1
// (an XML-DSig implementation we did not write) and the official schemas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "Xmlsec1Teste.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuDFeXsLibXml2.h"

using teste::Cert;
using teste::LerArquivo;

namespace fs = std::filesystem;

namespace {

const std::string kNS = "http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_05_01";

// Reads the fixture again on each call, so every test starts from the unsigned event.
std::string R1000() {
  return LerArquivo(fs::path(TAVO_SOURCE_DIR) / "tests/fixtures/security/R1000.xml");
}

std::string SchemaR1000() {
  const fs::path p = fs::path(TAVO_SCHEMAS_DIR) / "evtInfoContribuinte-v1_05_01.xsd";
  // EXPECT instead of ASSERT: a missing schema is reported, but the path is still returned, and
  // the validation that follows fails.
  EXPECT_TRUE(fs::exists(p)) << "schema oficial não encontrado em " << p;
  return p.string();
}

// The key comes from the PFX through OpenSSL, libxml2 signs, and SHA-256 is the digest.
void Preparar(TDFeSSL& ssl) {
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetSSLXmlSignLib(xsLibXml2);
  ssl.SSLDgst = dgstSHA256;
  ssl.SetArquivoPFX(Cert("empresa.pfx"));
  ssl.SetSenha(teste::SenhaPFX());
}

std::string AssinarR1000(TDFeSSL& ssl, const std::string& xml) {
  // The root element is "Reinf", the signed element is "evtInfoContri", and its reference comes
  // from the "id" attribute.
  return ssl.Assinar(xml, "Reinf", "evtInfoContri", "", "", "", "id");
}

// xmlsec1 verifies the document: its reference names the event element by id, or the whole document.
bool Xmlsec1Verifica(const std::string& xml, bool referenciaPorId = true) {
  // An empty id name makes xmlsec1 check a reference that covers the whole document.
  return teste::VerificarComXmlsec1(xml, referenciaPorId ? kNS + ":evtInfoContri" : "").codigo == 0;
}

// Returns the text between the first a and the next b after it, for example "ab" from "<x>ab</x>"
// with a "<x>" and b "<". It is empty when a is missing, and everything after a when b is missing.
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  const auto i = s.find(a);
  if (i == std::string::npos) return {};
  const auto j = s.find(b, i + a.size());
  return s.substr(i + a.size(), j - i - a.size());
}

int Contar(const std::string& s, const std::string& sub) {
  int n = 0;
  // Moving on by one character counts overlapping matches: "aaa" holds "aa" twice.
  for (auto p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(TDFeSSLXmlSignLibXml2, SignedEventHasTheLayoutAndVerifiesWithXmlsec1) {
  TDFeSSL ssl;
  Preparar(ssl);
  const std::string assinado = AssinarR1000(ssl, R1000());
  // The reference is "#" followed by the value of the element's id attribute.
  EXPECT_EQ(Entre(assinado, "<Reference URI=\"", "\""), "#ID1123456780000002021030512000000001");
  // The Signature element follows the signed element directly, inside the root.
  EXPECT_NE(assinado.find("</evtInfoContri><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
            std::string::npos);
  EXPECT_NE(assinado.find("</Signature></Reinf>"), std::string::npos);
  EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"), std::string::npos);
  EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmlenc#sha256"), std::string::npos);
  EXPECT_EQ(assinado.find('\n'), std::string::npos);
  // The output has no line breaks and no self-closed tags: empty elements are written as start and
  // end tags.
  EXPECT_EQ(assinado.find("/>"), std::string::npos);  // no empty-element tags
  EXPECT_EQ(assinado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  // The embedded certificate is the base64 DER of the loaded certificate.
  EXPECT_EQ(Entre(assinado, "<X509Certificate>", "<"), ssl.DadosCertificado().DERBase64);
  EXPECT_TRUE(Xmlsec1Verifica(assinado));
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "evtInfoContri")) << msg;
  // After verification the certificate is no longer loaded.
  EXPECT_FALSE(ssl.CertificadoLido());  // verification unloads
  EXPECT_TRUE(ssl.Validar(assinado, SchemaR1000(), msg)) << msg;
}

TEST(TDFeSSLXmlSignLibXml2, AlteredDocumentFailsBothVerifiers) {
  TDFeSSL ssl;
  Preparar(ssl);
  const std::string assinado = AssinarR1000(ssl, R1000());
  std::string alterado = assinado;
  // The replacement has the same length, 13 characters, so only the content changes and the digest
  // check fails.
  alterado.replace(alterado.find("FULANO DE TAL"), 13, "BELTRANO XXXX");
  std::string msg;
  EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "evtInfoContri"));
  EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"evtInfoContri\" foi alterado");
  EXPECT_FALSE(Xmlsec1Verifica(alterado));

  // A changed signature value with the right digest: the signature check catches it.
  std::string sv = assinado;
  // 16 is the length of "<SignatureValue>", so p is the first base64 character of the value.
  // Swapping it for another base64 letter keeps it decodable but breaks the signature.
  const auto p = sv.find("<SignatureValue>") + 16;
  sv[p] = sv[p] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(ssl.VerificarAssinatura(sv, msg, "evtInfoContri"));
  EXPECT_EQ(msg, "SignatureValue não confere");
  EXPECT_FALSE(Xmlsec1Verifica(sv));
}

TEST(TDFeSSLXmlSignLibXml2, SigningTwiceKeepsOneSignatureAndTheSameDigest) {
  TDFeSSL ssl;
  Preparar(ssl);
  const std::string uma = AssinarR1000(ssl, R1000());
  const std::string duas = AssinarR1000(ssl, uma);
  // Signing an already signed document replaces the old signature instead of adding a second one.
  EXPECT_EQ(Contar(duas, "<Signature "), 1);
  // The digest covers the event element alone, in canonical form with the root's namespace.
  EXPECT_EQ(Entre(uma, "<DigestValue>", "<"), Entre(duas, "<DigestValue>", "<"));
  // The event element with the root's xmlns added; the fixture text runs up to "</Reinf>", so it
  // ends with "</evtInfoContri>".
  const std::string evento =
      "<evtInfoContri xmlns=\"" + kNS + "\"" + Entre(R1000(), "<evtInfoContri", "</Reinf>");
  // Without the signing flag, CalcHash gives a plain digest, here in base64; it must equal the
  // DigestValue.
  EXPECT_EQ(Entre(uma, "<DigestValue>", "<"), ssl.CalcHash(evento, dgstSHA256, outBase64));
  EXPECT_TRUE(Xmlsec1Verifica(duas));
}

TEST(TDFeSSLXmlSignLibXml2, InputFormsAndDeclarations) {
  TDFeSSL ssl;
  Preparar(ssl);
  // Indented input with a self-closed element and no declaration.
  const std::string indentado =
      "<Reinf xmlns=\"" + kNS +
      "\">\n  <evtInfoContri id=\"ID1\">\n    <a/>\n    <b>x</b>\n  </evtInfoContri>\n</Reinf>\n";
  const std::string s = AssinarR1000(ssl, indentado);
  // Without a declaration in the input there is none in the output.
  EXPECT_EQ(s.rfind("<Reinf", 0), 0u) << "sem declaração de origem, sem declaração na saída";
  // The self-closed "<a/>" comes out as "<a></a>", and the indenting line breaks are dropped.
  EXPECT_NE(s.find("<a></a>"), std::string::npos);
  EXPECT_EQ(s.find('\n'), std::string::npos);
  EXPECT_TRUE(Xmlsec1Verifica(s)) << s;
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(s, msg, "evtInfoContri")) << msg;

  // A declaration of the input is kept as it was written.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";
  const std::string comDecl = AssinarR1000(
      ssl, decl + "<Reinf xmlns=\"" + kNS + "\"><evtInfoContri id=\"ID2\"><a>1</a></evtInfoContri></Reinf>");
  // An input declaration is kept exactly as written, lower-case encoding and standalone included.
  EXPECT_EQ(comDecl.rfind(decl + "<Reinf", 0), 0u) << comDecl;

  // Without the identifier attribute: empty reference over the whole document.
  const std::string semId =
      AssinarR1000(ssl, "<Reinf xmlns=\"" + kNS + "\"><evtInfoContri><a>1</a></evtInfoContri></Reinf>");
  // Without the id attribute the reference URI is empty, and the signature covers the whole
  // document.
  EXPECT_NE(semId.find("<Reference URI=\"\">"), std::string::npos);
  EXPECT_TRUE(Xmlsec1Verifica(semId, false)) << semId;
  EXPECT_TRUE(ssl.VerificarAssinatura(semId, msg, "evtInfoContri")) << msg;

  // SHA-1 by default.
  TDFeSSL sha1;
  Preparar(sha1);
  sha1.SSLDgst = dgstSHA1;
  const std::string s1 = AssinarR1000(sha1, R1000());
  // With SSLDgst set to SHA-1 the signature method is rsa-sha1.
  EXPECT_NE(s1.find("http://www.w3.org/2000/09/xmldsig#rsa-sha1"), std::string::npos);
  EXPECT_TRUE(Xmlsec1Verifica(s1));
}

TEST(TDFeSSLXmlSignLibXml2, SigningErrors) {
  TDFeSSL ssl;
  Preparar(ssl);
  auto msg = [&](const std::string& xml, const std::string& doc, const std::string& inf) {
    try {
      ssl.Assinar(xml, doc, inf, "", "", "", "id");
    } catch (const EZIVuDFeException& e) {
      return std::string(e.what());
    }
    return std::string("(sem exceção)");
  };
  // An id value without quotes fails at the opening quote, and a missing closing quote fails at
  // the end of the URI.
  EXPECT_EQ(msg("<Reinf><evt id=x></evt></Reinf>", "Reinf", "evt"),
            "Não encontrei inicio do URI: aspas inicial");
  EXPECT_EQ(msg("<Reinf><evt id=\"x></evt></Reinf>", "Reinf", "evt"),
            "Não encontrei inicio do URI: aspas final");
  // An unclosed root fails when libxml2 parses the document.
  EXPECT_EQ(msg("<Reinf><evt id=\"x\"></evt>", "Reinf", "evt"),
            "Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
  EXPECT_EQ(msg("<Reinf><evt id=\"x\"></evt></Reinf>", "Reinf", "outro"),
            "Erro: Falha ao localizar o nó de Assinatura");
  // A root name that matches nothing fails with a different message than a missing signed element.
  EXPECT_EQ(msg("<Reinf><evt id=\"x\"></evt></Reinf>", "Nada", "evt"), "Nenhum elemento encontrado");

  // The hook may change the document: then that is the result, unsigned.
  ssl.AntesDeAssinar = [](std::string& xml, const std::string&, const std::string&, const std::string&,
                          const std::string&, const std::string&) { xml += "<!-- x -->"; };
  // When the AntesDeAssinar hook changes the text, the changed text is returned as it is,
  // unsigned.
  EXPECT_EQ(ssl.Assinar("<a/>", "", ""), "<a/><!-- x -->");
}

TEST(TDFeSSLXmlSignLibXml2, ValidationMessagesAndCache) {
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(xsLibXml2);
  std::string msg = "x";
  EXPECT_FALSE(ssl.Validar(R1000(), SchemaR1000(), msg));
  // Schema errors are reported as a number followed by " - " and libxml2's text, which names the
  // missing child elements here.
  EXPECT_EQ(msg.substr(0, 7), "1871 - ");
  EXPECT_NE(msg.find("Missing child element(s)"), std::string::npos) << msg;
  const std::size_t antes = TDFeSSLXmlSignLibXml2::SchemasEmCache();
  EXPECT_FALSE(ssl.Validar(R1000(), SchemaR1000(), msg));
  // The schema count stays the same: a schema path already seen is not parsed again in this
  // process.
  EXPECT_EQ(TDFeSSLXmlSignLibXml2::SchemasEmCache(), antes);  // parsed once per process

  EXPECT_FALSE(ssl.Validar("<Reinf>", SchemaR1000(), msg));
  EXPECT_EQ(msg, "Erro: Falha ao interpretar o XML \"xmlParseDoc\"");

  // The process id in the name keeps parallel runs from sharing the file.
  const fs::path invalido = fs::temp_directory_path() / ("inv" + std::to_string(::getpid()) + ".xsd");
  teste::GravarArquivo(invalido,
                       "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:foo/></xs:schema>");
  EXPECT_FALSE(ssl.Validar("<a/>", invalido.string(), msg));
  // A schema that libxml2 cannot build makes Validar return false with a fixed message.
  EXPECT_EQ(msg, "Erro: Schema inválido");
  fs::remove(invalido);

  auto erro = [&](const std::string& schema) {
    try {
      ssl.Validar("<a/>", schema, msg);
    } catch (const EZIVuDFeException& e) {
      return std::string(e.what());
    }
    return std::string("(sem exceção)");
  };
  // An empty schema path or a missing schema file throws instead of returning false.
  EXPECT_EQ(erro(""), "Arquivo de Schema não especificado");
  EXPECT_EQ(erro("/nao/existe.xsd"), "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
}

TEST(TDFeSSLXmlSignLibXml2, ExternalEntitiesAndDtdsAreNotLoaded) {
  const fs::path segredo = fs::temp_directory_path() / ("segredo" + std::to_string(::getpid()) + ".txt");
  const fs::path dtd = fs::temp_directory_path() / ("ext" + std::to_string(::getpid()) + ".dtd");
  // The secret file is given as an external entity and the DTD supplies a default attribute;
  // neither may reach the output.
  teste::GravarArquivo(segredo, "CONTEUDO-SECRETO");
  teste::GravarArquivo(dtd, "<!ATTLIST evt extra CDATA \"DO-DTD\">");
  TDFeSSL ssl;
  Preparar(ssl);
  const std::string xxe =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE Reinf [<!ENTITY s SYSTEM \"file://" +
      segredo.string() + "\">]><Reinf><evt id=\"A\"><a>&s;</a></evt></Reinf>";
  std::string assinado;
  try {
    // Throwing here is allowed: the test only requires that the secret text never appears.
    assinado = ssl.Assinar(xxe, "Reinf", "evt", "", "", "", "id");
  } catch (const EZIVuDFeException&) {
  }
  EXPECT_EQ(assinado.find("CONTEUDO-SECRETO"), std::string::npos);
  const std::string comDtd = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE Reinf SYSTEM \"" +
                             dtd.string() + "\"><Reinf><evt id=\"A\"><a>1</a></evt></Reinf>";
  assinado = ssl.Assinar(comDtd, "Reinf", "evt", "", "", "", "id");
  // The default attribute from the external DTD is not applied.
  EXPECT_EQ(assinado.find("DO-DTD"), std::string::npos);
  std::string msg;
  // Validation messages must not repeat the entity's content either.
  ssl.Validar(xxe, SchemaR1000(), msg);
  EXPECT_EQ(msg.find("CONTEUDO-SECRETO"), std::string::npos);
  fs::remove(segredo);
  fs::remove(dtd);
}
