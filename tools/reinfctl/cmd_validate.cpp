// reinfctl validate: validates an event or batch document against the official schemas.
//   --schema XSD   validates against that file;
//   otherwise the schema is found from the document's Reinf namespace in the schema folder
//   (--schemas DIR, see PastaSchemas.h); a batch (envioLoteEventos, or envioLoteEventosAssincrono of
//   layout 2.x) is validated itself and then every event it carries, each against its own schema.
// On failure the validator's message is printed and the exit code is 1.
#include <fstream>
#include <iostream>
#include <sstream>

#include "Command.h"
#include "PastaSchemas.h"
#include "ZIVuDFeSSL.h"
#include "pcnGeradorReinf.h"

namespace {

// The event documents inside a batch: every "<Reinf" that starts inside an <evento> element,
// up to the matching "</Reinf>".
std::vector<std::string> EventosDoLote(const std::string& lote) {
  std::vector<std::string> eventos;
  for (auto p = lote.find("<evento"); p != std::string::npos; p = lote.find("<evento", p + 1)) {
    // Not the <eventos> wrapper of the asynchronous batch.
    if (p + 7 < lote.size() && lote[p + 7] != ' ' && lote[p + 7] != '>') continue;
    const auto fimEvento = lote.find("</evento>", p);
    const auto ini = lote.find("<Reinf", p);
    if (fimEvento == std::string::npos || ini == std::string::npos || ini > fimEvento) continue;
    const auto fim = lote.rfind("</Reinf>", fimEvento);
    if (fim == std::string::npos || fim < ini) continue;
    eventos.push_back(lote.substr(ini, fim + 8 - ini));
  }
  return eventos;
}

bool ValidarUm(TDFeSSL& ssl, const std::string& documento, const std::string& schema,
               const std::string& rotulo) {
  std::string msg;
  if (!ssl.Validar(documento, schema, msg)) {
    std::cerr << "reinfctl: " << rotulo << " inválido (" << schema << "):\n" << msg << "\n";
    return false;
  }
  std::cout << rotulo << " válido: " << schema << "\n";
  return true;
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

  std::string schema;
  const bool schemaDado = reinfctl::TakeOption(args, "--schema", schema);
  const std::string pasta = reinfctl::PastaSchemas(args);
  if (!args.empty()) return reinfctl::Fail("argumento inesperado: " + args[0]);

  TDFeSSL ssl;
  ssl.SetSSLXmlSignLib(xsLibXml2);
  if (schemaDado) return ValidarUm(ssl, documento, schema, "Documento") ? 0 : 1;

  std::string erro;
  schema = ArquivoSchemaDocumento(pasta, documento, erro);
  if (schema.empty()) return reinfctl::Fail(erro);
  bool ok = ValidarUm(ssl, documento, schema, "Documento");
  if (schema.find("envioLoteEventos") != std::string::npos) {
    const auto eventos = EventosDoLote(documento);
    for (std::size_t i = 0; i < eventos.size(); ++i) {
      const std::string rotulo = "Evento " + std::to_string(i + 1);
      const std::string schemaEvento = ArquivoSchemaDocumento(pasta, eventos[i], erro);
      if (schemaEvento.empty()) {
        std::cerr << "reinfctl: " << rotulo << ": " << erro << "\n";
        ok = false;
        continue;
      }
      ok = ValidarUm(ssl, eventos[i], schemaEvento, rotulo) && ok;
    }
  }
  return ok ? 0 : 1;
}

reinfctl::RegisterCommand reg({"validate", "FILE [--schema XSD | --schemas DIR]",
                               "valida um evento ou lote contra os schemas oficiais (o lote e cada evento)",
                               Run});

}  // namespace
