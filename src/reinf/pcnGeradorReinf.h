// The event base TReinfEvento: the identifier, the frame every event document is written in
// (declaration, root Reinf with the event namespace, event element with its id, ideEvento and
// ideContri), signing, schema validation, saving, and the XML setter for documents from outside.
//
// Writing an event class (R-xxxx) on this frame:
//   class TevtFoo : public TReinfEvento {
//    public:
//     explicit TevtFoo(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teRxxxx) {}
//     bool GerarXML() override {
//       return GerarEvento(ideContri.NrInsc, [&] {
//         GerarIdeEventoPeriodo(ideEvento, true, true);   // or GerarIdeEventoSimples
//         GerarIdeContri(ideContri, true);
//         Gerador.wGrupo("infoFoo"); ... Gerador.wCampo(...); ... Gerador.wGrupo("/infoFoo");
//       });
//     }
//   };
// GerarEvento runs the whole skeleton (version, Id, root, event element, closing, XML and the
// "ID: " error wrapping); the lambda writes what stands inside the event element.
#pragma once

#include <functional>
#include <string>

#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeSSL.h"
#include "pcnCommonReinf.h"
#include "pcnConversao.h"
#include "pcnConversaoReinf.h"
#include "pcnGerador.h"

// What an event reaches through its owning Reinf component (TZIVuReinf): the configured values
// its documents depend on and the security facade that signs and validates them. The component
// implements it by forwarding to its Configuracoes and SSL; TReinfDonoAvulso is a free-standing
// one for tools and tests. Events never own it.
class TReinfDono {
 public:
  virtual ~TReinfDono() = default;

  // Configuracoes.Geral
  virtual TVersaoReinf VersaoDF() const = 0;
  virtual TContribuinte TipoContribuinte() const = 0;
  virtual bool ExibirErroSchema() const = 0;
  virtual bool Salvar() const = 0;
  // Configuracoes.WebServices
  virtual TpcnTipoAmbiente Ambiente() const = 0;
  // Configuracoes.Arquivos: the schema folder and the folder event files are saved in.
  virtual std::string PathSchemas() const = 0;
  virtual std::string PathSalvar() const = 0;
  // The security facade.
  virtual TDFeSSL& SSL() = 0;
};

// The namespace name of an event kind ("evtInfoContribuinte"; "evt2055AquisicaoProdRural" for
// R-2055, the one kind whose namespace differs from its schema base name). Empty for kinds that
// are never written (R-5001, R-5011).
std::string NomeNameSpaceEvento(TTipoEvento tipo);

// File of an event schema in the folder PathSchemas: base name + "-v" + version text + ".xsd";
// when that file does not exist, the file named after the event's namespace (the official
// package names the R-2055 schema "evt2055AquisicaoProdRural-vX.xsd"; for 1.05.00 only that
// name exists). NomeSchema receives the name used in messages ("evtTomadorServicos-v1_04_00").
std::string ArquivoSchemaEvento(const std::string& PathSchemas, TReinfSchema schema, TVersaoReinf versao,
                                std::string* NomeSchema = nullptr);

// The schema file of any Reinf document (an event or a batch), found from the namespace of its
// first "Reinf" element: ".../schemas/<name>/v<version>". Events go through ArquivoSchemaEvento;
// other documents (envioLoteEventos, answers) use name + "-v" + version + ".xsd", the asynchronous
// batch and its answer (layout 2.x) their own version ("envioLoteEventosAssincrono-v1_00_00.xsd").
// Empty, with the reason in erro, when the document carries no Reinf namespace of a known version.
std::string ArquivoSchemaDocumento(const std::string& PathSchemas, const std::string& xml, std::string& erro);

class TReinfEvento : public TReinf {
 public:
  // AZIVuReinf must be the owning component; nullptr raises
  // "Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.".
  TReinfEvento(TReinfDono* AZIVuReinf, TTipoEvento tipo);
  ~TReinfEvento() override;
  TReinfEvento(const TReinfEvento&) = delete;
  TReinfEvento& operator=(const TReinfEvento&) = delete;

  // Writes the document into XML; true when it is not empty.
  virtual bool GerarXML() = 0;

  // The 36-character identifier: kept when Id already has 36 characters; otherwise "ID", "1"
  // for a 14-character CNPJF else "2", 14 digits of the inscription (the CNPJ root + zeros for
  // tcPessoaJuridica, the whole number otherwise), emissao as yyyymmddhhnnss and the last 5
  // digits of sequencial (a random one when 0).
  std::string GerarChaveReinf(TDateTime emissao, const std::string& CNPJF, int32_t sequencial);

  // Signs XMLEvento with the facade (docElement "Reinf", infElement NomeEvento, IdAttr "id");
  // sets XMLOriginal and XMLAssinado and returns the signed document.
  std::string Assinar(const std::string& XMLEvento, const std::string& NomeEvento);
  // Validates XMLAssinado against the schema file of Schema and of VersaoDF; raises
  // EZIVuReinfException with ErroValidacao (or ErroValidacaoCompleto) on failure.
  void Validar(TReinfSchema Schema);
  // The same with the schema folder given (read once for a whole list, not by each event).
  void Validar(TReinfSchema Schema, const std::string& PathSchemas);
  // Writes XML to the file, followed by a line break.
  void SaveToFile(const std::string& CaminhoArquivo) const;

  // The document: empty, generated (unsigned) or signed.
  const std::string& XML() const { return FXML; }
  // A document from outside: stored; when it holds no signature, its kind is found from the
  // text, it is signed, Id is read from its first id= attribute and it is validated.
  void SetXML(const std::string& Value);

  TTipoEvento TipoEvento() const { return FTipoEvento; }
  TReinfDono* ZIVuReinf() const { return FZIVuReinf; }
  // The namespace of the root of the last document written (also given to the facade).
  const std::string& NameSpace() const { return FNameSpace; }

  std::string XMLAssinado;
  std::string XMLOriginal;
  std::string Alertas;  // added to validation messages; generation leaves it empty
  std::string ErroValidacao;
  std::string ErroValidacaoCompleto;
  TVersaoReinf VersaoDF{};
  TGerador Gerador;
  TReinfSchema schema{};

 protected:
  // Stores the finished document without the setter's signing (generation and signing paths).
  void SetXMLInterno(const std::string& Value) { FXML = Value; }

  // The generation skeleton shared by every event: VersaoDF from the configuration, Id from the
  // current time, nrInsc and Sequencial, root and event element, conteudo() for everything
  // inside the event element, closing tags, XML. Any error is re-raised as "ID: " + Id + CR LF +
  // " " + the original message. Returns true when XML is not empty.
  bool GerarEvento(const std::string& nrInsc, const std::function<void()>& conteudo);
  // The same skeleton without storing XML and without the error wrapping; returns the document.
  // R-9000 uses it to hand its document to the XML setter.
  std::string EscreverEvento(const std::string& nrInsc, const std::function<void()>& conteudo);

  // Writers shared by the event classes, each through Gerador.
  void AbrirRaizReinf(const std::string& nome);
  void FecharRaizReinf();
  void GerarIdeEventoSimples(const TIdeEvento& ideEvento, bool comGrupo = true);
  void GerarIdeEventoPeriodo(const TIdeEvento2& ideEvento2, bool comGrupo = true, bool comIndRetif = true);
  void GerarIdeContri(const TideContri& ideContri, bool comGrupo = true);
  // ideContri of the R-4010 and R-4020 (layout 2.x): the inscription and, when natJur is informed,
  // infoComplContri with the contributor's legal nature.
  void GerarIdeContriNatJur(const TideContri& ideContri, const std::string& natJur);
  void AbrirOperacao(TTipoOperacao modo);
  void FecharOperacao(TTipoOperacao modo);
  void GerarPeriodoValidade(const TidePeriodo& periodo, const std::string& nomeGrupo);

  // The configured taxpayer type is a public body or a person (full inscription written).
  bool InscricaoCompleta() const;
  // A process number as this layout writes it: layout 2.x takes digits only ([0-9]{1,21}), so the
  // punctuation of a formatted number ("5001234-56.2021.4.03.6100") is dropped; 1.x keeps it.
  std::string NumeroProcesso(const std::string& nrProc) const;
  // NumeroProcesso of this event as a function, for the shared group writers.
  std::function<std::string(const std::string&)> FormaProcesso() const {
    return [this](const std::string& nr) { return NumeroProcesso(nr); };
  }

 private:
  TReinfDono* FZIVuReinf;  // not owned
  TTipoEvento FTipoEvento;
  std::string FXML;
  std::string FNameSpace;
};
