/*
 * Enveloped XML-DSig signing and checking with libxml2, plus XSD validation. Assinar strips line
 * breaks and settles the declaration, then reads the Id by text search and removes any old
 * Signature. It canonicalises the referenced element and inserts the template. It fills
 * DigestValue, then SignatureValue over the canonical SignedInfo, both through FpDFeSSL.CalcHash,
 * and finally the certificate. VerificarAssinatura repeats the same canonicalisation to compare
 * the digest and signature, with the embedded certificate loaded only for the call. Compiled
 * schemas are cached per normalised path in a process-wide map guarded by a mutex.
 */
#include "ZIVuDFeXsLibXml2.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include "ZIVuDFeException.h"

namespace {

// Used to recognise a Signature element and as the default namespace of the template.
const char* const kDSigNS = "http://www.w3.org/2000/09/xmldsig#";

// ---- library start and small RAII holders ----------------------------------------------------

void IniciarLibXml2() {
  // Runs once per process, on the first sign, validate or verify call.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Null when parsing fails. Callers turn that into their own parse-failure message.
DocPtr LerDocumento(const std::string& texto) {
  return DocPtr(
      xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, OpcoesParserSeguro()));
}

std::string Nome(const xmlNode* n) {
  // For an element, n->name is the local name without its prefix.
  return n && n->name ? reinterpret_cast<const char*>(n->name) : "";
}

// Example: "ns1:infNFe" becomes "infNFe". A name without a colon is returned unchanged.
std::string SemPrefixo(const std::string& s) {
  const auto p = s.find(':');
  return p == std::string::npos ? s : s.substr(p + 1);
}

std::string Minusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// First element named `nome` (local name) in document order below and including `no`.
xmlNode* AcharElemento(xmlNode* no, const std::string& nome) {
  // Depth-first pre-order over no and its following siblings, so an element's children are
  // searched before its next sibling.
  for (xmlNode* n = no; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      if (Nome(n) == nome) return n;
      if (xmlNode* f = AcharElemento(n->children, nome)) return f;
    }
  }
  return nullptr;
}

xmlNode* AcharElementoAbaixo(xmlNode* pai, const std::string& nome) {
  return pai ? AcharElemento(pai->children, nome) : nullptr;
}

// First element whose identifier attribute (IdAttr, or id/Id/ID) equals `id`.
xmlNode* AcharPorId(xmlNode* no, const std::string& attr, const std::string& id) {
  // Same traversal as AcharElemento. Within an element, attr is tried before id, Id and ID; an
  // empty attr is skipped.
  for (xmlNode* n = no; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    for (const char* a : {attr.c_str(), "id", "Id", "ID"}) {
      if (!*a) continue;
      xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
      const bool igual = v && id == reinterpret_cast<const char*>(v);
      xmlFree(v);
      if (igual) return n;
    }
    if (xmlNode* f = AcharPorId(n->children, attr, id)) return f;
  }
  return nullptr;
}

bool EhAssinatura(const xmlNode* n) {
  // The name alone is not enough: only the XML-DSig namespace counts, so an unrelated Signature
  // element is ignored.
  return n && n->type == XML_ELEMENT_NODE && Nome(n) == "Signature" && n->ns && n->ns->href &&
         std::string(reinterpret_cast<const char*>(n->ns->href)) == kDSigNS;
}

// The signature element of the document: among the children of the parent of infElement
// from the last one back to infElement, then after infElement, then the root's last child
// and the root's following siblings.
xmlNode* AcharAssinatura(xmlDoc* doc, const std::string& infElement) {
  xmlNode* raiz = xmlDocGetRootElement(doc);
  xmlNode* inf = infElement.empty() ? nullptr : AcharElemento(raiz, infElement);
  if (inf && inf->parent) {
    for (xmlNode* n = inf->parent->last; n && n != inf; n = n->prev)
      if (EhAssinatura(n)) return n;
    for (xmlNode* n = inf->next; n; n = n->next)
      if (EhAssinatura(n)) return n;
  }
  if (raiz) {
    // Covers a signature appended to the root, as Assinar does when docElement is empty or names
    // the root.
    if (EhAssinatura(raiz->last)) return raiz->last;
    for (xmlNode* n = raiz->next; n; n = n->next)
      if (EhAssinatura(n)) return n;
  }
  return nullptr;
}

std::string C14NDocumento(xmlDoc* doc) {
  xmlChar* out = nullptr;
  // Inclusive C14N 1.0 of the whole document, with comments dropped.
  const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
  if (n < 0 || !out) {
    if (out) xmlFree(out);
    throw EZIVuDFeException("Erro ao aplicar transformação C14N");
  }
  std::string s(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  xmlFree(out);
  return s;
}

// Canonical form of one element: the whole document when it is the root; otherwise a copy
// of the element as the root of a new document, with the namespaces of the original root
// declared on it (a prefix the copy already declares keeps the copy's own declaration).
std::string C14NElemento(xmlDoc* doc, xmlNode* no) {
  xmlNode* raiz = xmlDocGetRootElement(doc);
  // A missing target throws a selection error rather than canonicalising nothing.
  if (!no) throw EZIVuDFeException("Erro ao selecionar os elementos do XML.");
  if (no == raiz) return C14NDocumento(doc);
  DocPtr novo(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  // A deep copy owned by novo and freed with it.
  xmlNode* copia = xmlDocCopyNode(no, novo.get(), 1);
  if (!copia) throw EZIVuDFeException("Erro ao selecionar os elementos do XML.");
  xmlDocSetRootElement(novo.get(), copia);
  for (xmlNs* ns = raiz ? raiz->nsDef : nullptr; ns; ns = ns->next) {
    bool declarado = false;
    for (xmlNs* d = copia->nsDef; d; d = d->next)
      if (xmlStrEqual(d->prefix, ns->prefix)) declarado = true;
    // Each root prefix the copy lacks is declared on it, so the canonical form carries the
    // namespaces the element inherits from the root.
    if (!declarado) xmlNewNs(copia, ns->href, ns->prefix);
  }
  return C14NDocumento(novo.get());
}

std::string ConteudoNo(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  // The concatenated text of all descendants, or "" when there is none.
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

std::string RemoverQuebras(std::string s) {
  // Removes every CR and LF, including those inside text content.
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
  return s;
}

// Serialises without formatting and without empty-element tags.
std::string Serializar(xmlDoc* doc) {
  xmlBuffer* buf = xmlBufferCreate();
  // XML_SAVE_NO_EMPTY writes <a></a> rather than <a/>. Assinar checks afterwards for a leading
  // declaration.
  xmlSaveCtxt* ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_EMPTY);
  xmlSaveDoc(ctx, doc);
  xmlSaveClose(ctx);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return s;
}

std::string SerializarNo(xmlDoc* doc, xmlNode* no) {
  xmlBuffer* buf = xmlBufferCreate();
  // Level 0 and format 0, so no indentation is added.
  xmlNodeDump(buf, doc, no, 0, 0);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return s;
}

// Digest actually used for a signature: the layout only names SHA-1, SHA-256 and SHA-512, so
// any other choice signs (and says) SHA-1.
TSSLDgst DigestEfetivo(TSSLDgst d) {
  // Example: dgstMD5 becomes dgstSHA1, while dgstSHA256 stays as it is.
  return d == dgstSHA256 || d == dgstSHA512 ? d : dgstSHA1;
}

// idSignature is pasted unchanged right after the xmlns attribute, so it must be "" or whole
// attributes with a leading space, e.g. ' Id="Sig1"'. An empty uri gives URI="" for the whole
// document; otherwise the URI is "#" plus the id. The empty value elements are filled in later by
// Assinar.
std::string Modelo(TSSLDgst d, const std::string& uri, const std::string& idSignature) {
  std::string metodo, digest;
  if (d == dgstSHA256) {
    metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
    digest = "http://www.w3.org/2001/04/xmlenc#sha256";
  } else if (d == dgstSHA512) {
    metodo = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
    digest = "http://www.w3.org/2001/04/xmlenc#sha512";
  } else {
    metodo = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    digest = "http://www.w3.org/2000/09/xmldsig#sha1";
  }
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  return std::string("<Signature xmlns=\"") + kDSigNS + "\"" + idSignature + "><SignedInfo>" +
         "<CanonicalizationMethod Algorithm=\"" + c14n + "\"/>" + "<SignatureMethod Algorithm=\"" + metodo +
         "\"/>" + "<Reference URI=\"" + (uri.empty() ? "" : "#" + uri) + "\"><Transforms>" +
         "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>" +
         "<Transform Algorithm=\"" + c14n + "\"/></Transforms>" + "<DigestMethod Algorithm=\"" + digest +
         "\"/><DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>" +
         "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>";
}

// ---- schema cache -----------------------------------------------------------------------------

struct SchemaFree {
  void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};

// Function-local statics, created on first use and shared by every instance and thread.
std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::shared_ptr<xmlSchema>>& Cache() {
  static std::map<std::string, std::shared_ptr<xmlSchema>> c;
  return c;
}

// Discards schema-parse errors so nothing is printed. CompilarSchema reports a fixed message
// instead.
void IgnorarErro(void*, xmlError*) {}

// Compiles a schema file; on failure returns null with the message.
std::shared_ptr<xmlSchema> CompilarSchema(const std::string& arq, std::string& msg) {
  xmlSchemaParserCtxt* pctx = xmlSchemaNewParserCtxt(arq.c_str());
  if (!pctx) {
    msg = "Error: não foi possivel criar um contexto de validação para o Schema";
    return nullptr;
  }
  xmlSchemaSetParserStructuredErrors(pctx, IgnorarErro, nullptr);
  xmlSchema* schema = xmlSchemaParse(pctx);
  xmlSchemaFreeParserCtxt(pctx);
  if (!schema) {
    msg = "Erro: Schema inválido";
    return nullptr;
  }
  return std::shared_ptr<xmlSchema>(schema, SchemaFree());
}

// Example: "./xsd/a.xsd" and "xsd/a.xsd" from the same working directory share one key. If
// absolute fails, the raw path is the key.
std::string ChaveCache(const std::string& arq) {
  std::error_code ec;
  const auto abs = std::filesystem::absolute(arq, ec);
  return ec ? arq : abs.lexically_normal().string();
}

std::shared_ptr<xmlSchema> SchemaDoCache(const std::string& arq, std::string& msg) {
  const std::string chave = ChaveCache(arq);
  // Compilation happens under the lock, so concurrent first requests compile a file once. A failed
  // compile is not stored and is retried on the next call.
  std::lock_guard<std::mutex> lock(CacheMutex());
  auto it = Cache().find(chave);
  if (it != Cache().end()) return it->second;
  auto s = CompilarSchema(arq, msg);
  if (s) Cache().emplace(chave, s);
  return s;
}

struct UltimoErro {
  bool tem = false;
  int codigo = 0;
  std::string mensagem;
};

// Keeps only the last error reported. Example: "Element 'x': missing.\n" is stored without its
// trailing newline.
void GuardarErro(void* ctx, xmlError* e) {
  auto* u = static_cast<UltimoErro*>(ctx);
  if (!e) return;
  u->tem = true;
  u->codigo = e->code;
  u->mensagem = e->message ? e->message : "";
  while (!u->mensagem.empty() && (u->mensagem.back() == '\n' || u->mensagem.back() == '\r'))
    u->mensagem.pop_back();
}

bool ValidarCom(xmlSchema* schema, const std::string& xml, std::string& MsgErro) {
  DocPtr doc = LerDocumento(xml);
  if (!doc || !xmlDocGetRootElement(doc.get())) {
    MsgErro = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";
    return false;
  }
  xmlSchemaValidCtxt* vctx = xmlSchemaNewValidCtxt(schema);
  if (!vctx) {
    MsgErro = "Erro: Não foi possivel criar um contexto para o Schema";
    return false;
  }
  UltimoErro erro;
  xmlSchemaSetValidStructuredErrors(vctx, GuardarErro, &erro);
  // 0 means valid, a positive value means invalid and a negative value means an internal error.
  // Only 0 counts as success.
  const int r = xmlSchemaValidateDoc(vctx, doc.get());
  xmlSchemaFreeValidCtxt(vctx);
  if (r == 0) {
    MsgErro.clear();
    return true;
  }
  // Example: error code 42 with message "bad" gives "42 - bad".
  if (erro.tem)
    MsgErro = std::to_string(erro.codigo) + " - " + erro.mensagem;
  else
    MsgErro = "Erro indefinido, ao validar o Documento com o Schema";
  return false;
}

}  // namespace

int OpcoesParserSeguro() {
  // XML_PARSE_NOENT, XML_PARSE_DTDLOAD and XML_PARSE_DTDATTR stay off: entity references and
  // external subsets are never loaded. Errors go to the caller, not to standard error.
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ssl) : TDFeSSLXmlSignClass(ssl) {}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& ConteudoXML, const TDFeAssinaturaParams& p) {
  IniciarLibXml2();
  // Prefixes are dropped because elements are matched by local name.
  const std::string docElement = SemPrefixo(p.docElement);
  const std::string infElement = SemPrefixo(p.infElement);
  const std::string idAttr = p.IdAttr.empty() ? "Id" : p.IdAttr;

  // Line breaks are removed before the digest: the signed output holds none, and removing them
  // afterwards would change what was signed.
  std::string xml = RemoverQuebras(ConteudoXML);
  // Only the first 50 characters are checked, lower-cased, for "encoding" followed somewhere later
  // by "utf-8". Example: '<?xml version="1.0" encoding="UTF-8"?>' passes, while '<?xml
  // version="1.0"?>' does not.
  const std::string inicio = Minusculo(xml.substr(0, 50));
  const auto posEnc = inicio.find("encoding");
  const bool temDeclUTF8 = posEnc != std::string::npos && inicio.find("utf-8", posEnc) != std::string::npos;
  // A missing or different declaration is replaced by a UTF-8 one. temDeclUTF8 later tells the
  // serialiser step to drop it again.
  if (!temDeclUTF8) {
    if (xml.compare(0, 5, "<?xml") == 0) {
      const auto fim = xml.find("?>");
      if (fim != std::string::npos) xml.erase(0, fim + 2);
    }
    xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml;
  }

  // Identifier: after "<docElement", the value of IdAttr="...".
  std::string id;
  {
    // A text search, not a parse: find the first "<docElement", or the start when it is absent,
    // then the first "IdAttr=" after it. Example: '<NFe><infNFe Id="abc">' with IdAttr "Id" gives
    // id "abc".
    std::size_t pos = docElement.empty() ? 0 : xml.find("<" + docElement);
    if (pos == std::string::npos) pos = 0;
    const auto a = xml.find(idAttr + "=", pos);
    if (a != std::string::npos) {
      // Only double-quoted values are read. The search starts right after the "=".
      const auto q1 = xml.find('"', a + idAttr.size() + 1);
      if (q1 == std::string::npos) throw EZIVuDFeException("Não encontrei inicio do URI: aspas inicial");
      const auto q2 = xml.find('"', q1 + 1);
      if (q2 == std::string::npos) throw EZIVuDFeException("Não encontrei inicio do URI: aspas final");
      id = xml.substr(q1 + 1, q2 - q1 - 1);
    }
  }

  DocPtr doc = LerDocumento(xml);
  if (!doc) throw EZIVuDFeException("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  if (!raiz) throw EZIVuDFeException("Erro: Falha ao localizar o nó Raiz");

  // The old signature is removed before canonicalising, so re-signing never digests it.
  if (xmlNode* antiga = AcharAssinatura(doc.get(), infElement)) {
    xmlUnlinkNode(antiga);
    xmlFreeNode(antiga);
  }

  std::string canonico;
  // With an id, infElement is digested to match URI="#id". Without one, the whole document is
  // digested to match URI="".
  if (!id.empty()) {
    xmlNode* inf = AcharElemento(raiz, infElement);
    if (!inf) throw EZIVuDFeException("Erro: Falha ao localizar o nó de Assinatura");
    canonico = C14NElemento(doc.get(), inf);
  } else {
    canonico = C14NDocumento(doc.get());
  }

  const TSSLDgst dgst = DigestEfetivo(FpDFeSSL.SSLDgst);
  {
    // Wrapping the template in <a> gives it a root whose children can be copied into doc.
    DocPtr modelo = LerDocumento("<a>" + Modelo(dgst, id, p.IdSignature) + "</a>");
    if (!modelo) throw EZIVuDFeException("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
    // With an empty docElement the signature becomes the root's last child.
    xmlNode* destino = docElement.empty() ? raiz : AcharElemento(raiz, docElement);
    if (!destino) throw EZIVuDFeException("Nenhum elemento encontrado");
    // The template is copied into doc and appended after destino's existing children. modelo is
    // freed when the block ends.
    xmlNode* lista = xmlDocCopyNodeList(doc.get(), xmlDocGetRootElement(modelo.get())->children);
    xmlAddChildList(destino, lista);
  }
  // Found again with the same search that verification uses. As a fallback, the first Signature by
  // local name is taken.
  xmlNode* assinatura = AcharAssinatura(doc.get(), infElement);
  if (!assinatura) assinatura = AcharElemento(raiz, "Signature");

  xmlNode* digestValue = AcharElementoAbaixo(assinatura, "DigestValue");
  if (!digestValue) throw EZIVuDFeException("Node DigestValue não encontrado");
  // The Base64 digest of the reference target. It must be set before SignedInfo is canonicalised,
  // because DigestValue lies inside SignedInfo.
  xmlNodeSetContent(digestValue, reinterpret_cast<const xmlChar*>(
                                     FpDFeSSL.CalcHash(canonico, dgst, outBase64, false).c_str()));

  xmlNode* signedInfo = AcharElementoAbaixo(assinatura, "SignedInfo");
  if (!signedInfo) throw EZIVuDFeException("Node SignedInfo não encontrado");
  xmlNode* signatureValue = AcharElementoAbaixo(assinatura, "SignatureValue");
  if (!signatureValue) throw EZIVuDFeException("Node SignatureValue não encontrado");
  // The certificate must be loaded both to sign and for DERBase64 below.
  FpDFeSSL.CarregarCertificadoSeNecessario();
  // The canonical SignedInfo is signed through CalcHash with signing on. outBase64 yields the text
  // placed in SignatureValue.
  const std::string assinado = FpDFeSSL.CalcHash(C14NElemento(doc.get(), signedInfo), dgst, outBase64, true);
  xmlNodeSetContent(signatureValue, reinterpret_cast<const xmlChar*>(assinado.c_str()));

  xmlNode* x509 = AcharElementoAbaixo(assinatura, "X509Certificate");
  if (!x509) throw EZIVuDFeException("Node X509Certificate não encontrado");
  xmlNodeSetContent(x509, reinterpret_cast<const xmlChar*>(FpDFeSSL.DadosCertificado().DERBase64.c_str()));

  std::string saida = Serializar(doc.get());
  // Only the declaration added earlier is stripped. Input that already had a UTF-8 declaration
  // keeps it.
  if (!temDeclUTF8 && saida.compare(0, 5, "<?xml") == 0) {
    const auto fim = saida.find("?>");
    if (fim != std::string::npos) saida.erase(0, fim + 2);
  }
  // Breaks added by serialisation are removed so the output carries none, like the text that was
  // digested.
  return RemoverQuebras(saida);
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
  IniciarLibXml2();
  MsgErro.clear();
  // MsgErro is cleared first, so success leaves it empty. Compilation errors come back through it.
  auto schema = SchemaDoCache(ArqSchema, MsgErro);
  if (!schema) return false;
  return ValidarCom(schema.get(), ConteudoXML, MsgErro);
}

bool TDFeSSLXmlSignLibXml2::ValidarSemCache(const std::string& ConteudoXML, const std::string& ArqSchema,
                                            std::string& MsgErro) {
  IniciarLibXml2();
  // Compiles the schema on every call and never reads or fills the cache.
  auto schema = CompilarSchema(ArqSchema, MsgErro);
  if (!schema) return false;
  return ValidarCom(schema.get(), ConteudoXML, MsgErro);
}

std::size_t TDFeSSLXmlSignLibXml2::SchemasEmCache() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  return Cache().size();
}

void TDFeSSLXmlSignLibXml2::LimparCacheSchemas() {
  std::lock_guard<std::mutex> lock(CacheMutex());
  // Entries are shared_ptrs, so a validation still holding one keeps its schema alive until it
  // finishes.
  Cache().clear();
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                                const TDFeAssinaturaParams& p) {
  IniciarLibXml2();
  // Guard that unloads the certificate on every return path, including early errors. Any
  // certificate loaded before the call ends up unloaded too.
  struct Descarregar {
    TDFeSSL& ssl;
    ~Descarregar() { ssl.DescarregarCertificado(); }
  } descarregar{FpDFeSSL};

  std::string infElement = SemPrefixo(p.infElement);
  DocPtr doc = LerDocumento(ConteudoXML);
  if (!doc) {
    MsgErro = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";
    return false;
  }
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  if (!raiz) {
    MsgErro = "Erro: Falha ao localizar o nó Raiz";
    return false;
  }
  xmlNode* assinatura = AcharAssinatura(doc.get(), infElement);
  if (!assinatura) {
    MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }

  // The URI is found by a text search over the serialised signature. If it is missing or
  // unterminated, the URI stays empty and the whole-document branch below is taken.
  const std::string texto = SerializarNo(doc.get(), assinatura);
  std::string uri;
  {
    const std::string marca = "<Reference URI=\"";
    const auto a = texto.find(marca);
    if (a != std::string::npos) {
      const auto b = texto.find("\">", a + marca.size());
      if (b != std::string::npos) uri = texto.substr(a + marca.size(), b - a - marca.size());
    }
  }
  xmlNode* dv = AcharElementoAbaixo(assinatura, "DigestValue");
  // A missing DigestValue becomes "", which cannot match the digest below.
  const std::string digestValue = dv ? ConteudoNo(dv) : "";

  xmlNode* sm = AcharElementoAbaixo(assinatura, "SignatureMethod");
  xmlChar* alg = sm ? xmlGetProp(sm, reinterpret_cast<const xmlChar*>("Algorithm")) : nullptr;
  if (!alg) {
    MsgErro = "Não foi possivel recuperar o \"Digest Algorithm\" do XML";
    return false;
  }
  std::string algoritmo = reinterpret_cast<const char*>(alg);
  xmlFree(alg);
  const auto h = algoritmo.rfind('#');
  // The text after the last '#' is lower-cased: ".../xmldsig-more#rsa-sha256" gives "rsa-sha256",
  // which maps to dgstSHA256. The same digest serves for the reference check, and DigestMethod is
  // not read.
  const std::string nomeAlg = Minusculo(h == std::string::npos ? algoritmo : algoritmo.substr(h + 1));
  TSSLDgst dgst;
  if (nomeAlg == "rsa-sha1")
    dgst = dgstSHA1;
  else if (nomeAlg == "rsa-sha256")
    dgst = dgstSHA256;
  else if (nomeAlg == "rsa-sha512")
    dgst = dgstSHA512;
  else {
    MsgErro = "Digest Algorithm, \"" + nomeAlg + "\" não suportado";
    return false;
  }

  std::string canonico;
  try {
    if (!uri.empty()) {
      // Example: "#abc" becomes "abc".
      const std::string id = uri[0] == '#' ? uri.substr(1) : uri;
      // The element verified is the one the reference names; a given infElement must be it.
      xmlNode* alvo = AcharPorId(raiz, p.IdAttr, id);
      // When infElement is given, the referenced element must carry that name.
      if (!alvo || (!infElement.empty() && Nome(alvo) != infElement)) {
        MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
        return false;
      }
      if (infElement.empty()) infElement = Nome(alvo);
      canonico = C14NElemento(doc.get(), alvo);
    } else {
      // Without a URI the whole document minus the signature is digested. The signature is
      // unlinked, and afterwards put back at its old place because the later steps read its
      // children.
      xmlNode* pai = assinatura->parent;
      xmlNode* proximo = assinatura->next;
      xmlUnlinkNode(assinatura);
      canonico = C14NDocumento(doc.get());
      if (proximo)
        xmlAddPrevSibling(proximo, assinatura);
      else
        xmlAddChild(pai, assinatura);
      if (infElement.empty()) infElement = Nome(raiz);
    }
  } catch (const EZIVuDFeException& e) {
    MsgErro = e.what();
    return false;
  }

  // The digest is compared as raw bytes against the decoded DigestValue.
  if (FpDFeSSL.CalcHash(canonico, dgst, outBinary, false) != DecodeBase64(digestValue)) {
    char buf[512];
    // The message is truncated to fit 512 bytes when infElement is long.
    std::snprintf(buf, sizeof buf, "DigestValue não confere. Conteúdo de \"%s\" foi alterado",
                  infElement.c_str());
    MsgErro = buf;
    return false;
  }

  xmlNode* x509 = AcharElementoAbaixo(assinatura, "X509Certificate");
  xmlNode* signedInfo = AcharElementoAbaixo(assinatura, "SignedInfo");
  xmlNode* sv = AcharElementoAbaixo(assinatura, "SignatureValue");
  // Replaces any loaded certificate with the embedded one. This fails on missing nodes or a
  // certificate that cannot be decoded.
  if (!x509 || !signedInfo || !sv || !FpDFeSSL.CarregarCertificadoPublico(ConteudoNo(x509))) {
    MsgErro = "Erro ao ler o Certificado da Assinatura";
    return false;
  }
  // Canonicalised exactly as Assinar did before signing, so the same bytes are verified.
  const std::string si = C14NElemento(doc.get(), signedInfo);
  if (!FpDFeSSL.ValidarHash(si, dgst, DecodeBase64(ConteudoNo(sv)), true)) {
    MsgErro = "SignatureValue não confere";
    return false;
  }
  return true;
}
