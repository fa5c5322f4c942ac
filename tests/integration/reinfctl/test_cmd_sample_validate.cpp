// reinfctl sample and validate run as separate processes: every sample kind signed and valid, a
// tampered event and a batch whose second event is broken are refused with the validator's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ComandoTeste.h"
#include "PastaTemporaria.h"
#include "Xmlsec1Teste.h"
#include "ZIVuReinfEventos.h"
#include "ZIVuReinfLoteAssincrono.h"
#include "ZIVuReinfLoteEventos.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfDonoAvulso.h"

namespace fs = std::filesystem;

namespace {

const std::string kReinfctl = std::string(TAVO_BINARY_DIR) + "/tools/reinfctl";
const std::string kSchemas = TAVO_SCHEMAS_DIR;

// Unlike read-answer's helper, the subcommand is part of the arguments.
teste::SaidaComando Rodar(const std::string& argumentos) {
  return teste::RodarComando(kReinfctl + " " + argumentos);
}

// An owner signing with the test company's PFX, in a layout version.
struct DonoTeste {
  // ssl is declared before dono, so it is constructed first and is ready when dono receives it;
  // reordering the two members would hand dono an unconstructed object.
  explicit DonoTeste(TVersaoReinf versao) : dono(ssl) {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(teste::Cert("empresa.pfx"));
    ssl.SetSenha(teste::SenhaPFX());
    dono.versaoDF = versao;
    dono.pathSchemas = kSchemas;
  }
  TDFeSSL ssl;
  TReinfDonoAvulso dono;
};

std::string Certificado() {
  // Only the password is quoted for the command line; the certificate path is passed as is.
  return "--pfx " + teste::Cert("empresa.pfx") + " --senha " + teste::Citar(teste::SenhaPFX());
}

// Every kind in the last 1.x layout and in 2.1.2 (where the kinds of layout 2.x exist too): signed,
// valid by validate; in 2.1.2 also by the tools the project did not write, xmllint against the official
// schema and xmlsec1 against the test CA.
TEST(ReinfctlSample, CadaTipoAssinadoEValidoPeloValidate) {
  const teste::PastaTemporaria pasta("reinfctl-sample");
  for (const auto& [versao, textoVersao] :
       {std::pair{v1_05_01, std::string("1.05.01")}, {v2_01_02, std::string("2.1.2")}}) {
    // ns is the version suffix used in the event namespace and in the schema file names, as the
    // xmllint schema path below and the expected validate output show.
    const std::string ns = "v" + VersaoReinfToStr(versao);
    for (const auto& a : AmostrasReinf()) {
      // Kinds whose VersaoInicial is later than the layout being tested are skipped.
      if (versao < a.VersaoInicial) continue;
      const std::string nome = TipoEventoToStr(a.Tipo);
      SCOPED_TRACE(nome + " " + textoVersao);
      const std::string arq = (pasta.Caminho() / (nome + ".xml")).string();
      auto s = Rodar("sample " + nome + " --versao " + textoVersao + " --schemas " + kSchemas + " " +
                     Certificado() + " --out " + arq);
      ASSERT_EQ(s.codigo, 0) << s.err;
      // sample reports its result on stderr, while validate reports on stdout.
      EXPECT_NE(s.err.find("assinado e válido"), std::string::npos) << s.err;
      const std::string doc = teste::LerArquivo(arq);
      EXPECT_NE(doc.find("<Signature xmlns="), std::string::npos);
      EXPECT_NE(doc.find("/" + ns + "\""), std::string::npos);

      s = Rodar("validate " + arq + " --schemas " + kSchemas);
      EXPECT_EQ(s.codigo, 0) << s.err;
      // validate names the schema file it used, which must be under the given schemas folder.
      EXPECT_NE(s.out.find("Documento válido: " + kSchemas + "/"), std::string::npos) << s.out;
      // Only layout 2.1.2 goes on to the external tools.
      if (versao != v2_01_02) continue;

      const std::string nomeNs = NomeNameSpaceEvento(a.Tipo);
      // The schema file name is the event's namespace name, a dash and the version suffix.
      s = teste::RodarComando("xmllint --noout --schema " + kSchemas + "/" + nomeNs + "-" + ns + ".xsd " +
                              arq);
      EXPECT_EQ(s.codigo, 0) << s.err;
      // The second argument pairs the event's namespace URI with its element name.
      s = teste::VerificarArquivoComXmlsec1(arq, "http://www.reinf.esocial.gov.br/schemas/" + nomeNs + "/" +
                                                     ns + ":" + TipoEventoToStrEvento(a.Tipo));
      EXPECT_EQ(s.codigo, 0) << s.err;
    }
  }
}

TEST(ReinfctlSample, SemCertificadoSaiSemAssinaturaEValidateRecusa) {
  const teste::PastaTemporaria pasta("reinfctl-sample");
  // Given with underscores here, where the other test uses the dotted form, and without the R-
  // prefix; both forms are accepted. With no --out the document goes to stdout.
  auto s = Rodar("sample 1000 --versao 1_03_02");
  ASSERT_EQ(s.codigo, 0) << s.err;
  // rfind from position 0 only matches at the start, so the output must begin with the declaration
  // and the R-1000 root element.
  EXPECT_EQ(
      s.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"http://www.reinf.esocial.gov.br/"
                  "schemas/evtInfoContribuinte/v1_03_02\">",
                  0),
      0u);
  EXPECT_EQ(s.out.find("Signature"), std::string::npos);
  const std::string arq = (pasta.Caminho() / "r1000.xml").string();
  teste::GravarArquivo(arq, s.out);
  s = Rodar("validate " + arq + " --schemas " + kSchemas);
  // Exit 1, with the refusal naming the missing Signature.
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find("Signature"), std::string::npos) << s.err;

  // Exit 1 for an unknown kind, an unknown variant and an unknown version alike.
  EXPECT_EQ(Rodar("sample R-9000").codigo, 1);
  EXPECT_EQ(Rodar("sample R-2099 --variante nenhuma").codigo, 1);
  EXPECT_EQ(Rodar("sample R-2099 --versao 9_99_99").codigo, 1);
}

TEST(ReinfctlValidate, LoteValidaOLoteECadaEvento) {
  DonoTeste d(v1_04_00);
  TReinfDonoAvulso& dono = d.dono;
  TEventos eventos(&dono);
  AmostraReinf("R-1000")->Preencher(eventos.ReinfEventos, "inclusao");
  AmostraReinf("R-2099")->Preencher(eventos.ReinfEventos, "apos-2018-10");
  // The events' XML is generated before the batch is built from them.
  eventos.GerarXMLs();
  TLoteEventos lote(&dono, eventos.ReinfEventos);
  lote.GerarXML();

  const teste::PastaTemporaria pasta("reinfctl-sample");
  const std::string arq = (pasta.Caminho() / "lote.xml").string();
  teste::GravarArquivo(arq, lote.XML);
  auto s = Rodar("validate " + arq + " --schemas " + kSchemas);
  EXPECT_EQ(s.codigo, 0) << s.err;
  // validate checks the batch against the batch schema and then each event against its own,
  // numbering them from 1.
  EXPECT_NE(s.out.find("Documento válido: " + kSchemas + "/envioLoteEventos-v1_04_00.xsd"),
            std::string::npos);
  EXPECT_NE(s.out.find("Evento 1 válido: " + kSchemas + "/evtInfoContribuinte-v1_04_00.xsd"),
            std::string::npos);
  EXPECT_NE(s.out.find("Evento 2 válido: " + kSchemas + "/evtFechamento-v1_04_00.xsd"), std::string::npos);

  // The batch schema skips the events' content; validate still finds the broken second event.
  std::string quebrado = lote.XML;
  // 24 is the length of "<evtServTm>S</evtServTm>", and only its first occurrence is replaced.
  quebrado.replace(quebrado.find("<evtServTm>S</evtServTm>"), 24, "<evtServTm>X</evtServTm>");
  teste::GravarArquivo(arq, quebrado);
  s = Rodar("validate " + arq + " --schemas " + kSchemas);
  EXPECT_EQ(s.codigo, 1);
  // The batch document itself still validates; only the second event fails, and that alone gives
  // exit 1.
  EXPECT_NE(s.out.find("Documento válido"), std::string::npos);
  EXPECT_NE(s.err.find("Evento 2 inválido"), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("evtServTm"), std::string::npos) << s.err;
}

TEST(ReinfctlValidate, LoteAssincronoValidaOLoteECadaEvento) {
  DonoTeste d(v2_01_02);
  TEventos eventos(&d.dono);
  AmostraReinf("R-1000")->Preencher(eventos.ReinfEventos, "inclusao");
  AmostraReinf("R-4010")->Preencher(eventos.ReinfEventos, "original");
  eventos.GerarXMLs();
  // The contributor of the batch is the sample CNPJ as a legal entity; both events fit in one
  // batch.
  const auto lotes =
      GerarLotesAssincronos(eventos.ReinfEventos, IdeContribuinteLote(kAmostraCNPJ, tcPessoaJuridica));
  ASSERT_EQ(lotes.size(), 1u);

  const teste::PastaTemporaria pasta("reinfctl-sample");
  const std::string arq = (pasta.Caminho() / "lote.xml").string();
  teste::GravarArquivo(arq, lotes[0].XML);
  auto s = Rodar("validate " + arq + " --schemas " + kSchemas);
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_NE(s.out.find("Documento válido: " + kSchemas + "/envioLoteEventosAssincrono-v1_00_00.xsd"),
            std::string::npos)
      << s.out;
  EXPECT_NE(s.out.find("Evento 1 válido: " + kSchemas + "/evtInfoContribuinte-v2_01_02.xsd"),
            std::string::npos);
  EXPECT_NE(s.out.find("Evento 2 válido: " + kSchemas + "/evt4010PagtoBeneficiarioPF-v2_01_02.xsd"),
            std::string::npos);
  // No third event is reported, so exactly the two events are counted.
  EXPECT_EQ(s.out.find("Evento 3"), std::string::npos) << s.out;
}

}  // namespace
