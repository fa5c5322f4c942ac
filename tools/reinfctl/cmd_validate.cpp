// reinfctl validate: validates a document against an XSD schema.
// The schema is chosen by EscolherSchema; today it is the --schema file. Finding it from the
// document (an event's or batch's namespace and a schema folder) belongs in that function.
#include <fstream>
#include <iostream>
#include <sstream>

#include "Command.h"
#include "ZIVuDFeSSL.h"

namespace {

// Returns the schema file for the document, or empty with a message in `erro`.
std::string EscolherSchema(std::vector<std::string>& args, const std::string& /*documento*/, std::string& erro) {
  std::string schema;
  if (reinfctl::TakeOption(args, "--schema", schema)) return schema;
  erro = "informe --schema ARQUIVO.xsd";
  return {};
}

int Run(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  if (args.empty()) return reinfctl::Fail("informe um arquivo XML");
  const std::string arquivo = args[0];
  args.erase(args.begin());
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return reinfctl::Fail("não foi possível ler " + arquivo);
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string documento = ss.str();
  std::string erro;
  const std::string schema = EscolherSchema(args, documento, erro);
  if (schema.empty()) return reinfctl::Fail(erro);
  if (!args.empty()) return reinfctl::Fail("argumento inesperado: " + args[0]);
  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(xsLibXml2);
  std::string msg;
  if (!ssl.Validar(documento, schema, msg)) return reinfctl::Fail(msg);
  std::cout << "Documento válido: " << schema << "\n";
  return 0;
}

reinfctl::RegisterCommand reg({"validate", "FILE --schema XSD", "valida um documento contra um schema XSD", Run});

}  // namespace
