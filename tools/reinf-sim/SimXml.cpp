/*
 * Wraps libxml2 for the simulator: parsing outside text into an owned Doc, walking elements by
 * local name whatever their namespace, copying and serializing documents, writing an element's
 * canonical form, and validating against schema files found on disk. Every parse and schema error
 * flows through CollectErrorMutable into one capped text. SchemaRegistry indexes files by target
 * namespace once at construction and compiles each schema on first use under a mutex, keeping the
 * result, or the failure, for every later call.
 */
#include "SimXml.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace sim {

namespace {
// Each message is appended to the string given as context, joined by "; ", with trailing newlines
// and spaces stripped and "linha N: " in front when a line is known. Once the text passes 900
// characters further messages are dropped, so a document with many errors still yields a bounded
// text.
void CollectErrorMutable(void* ctx, xmlError* err) {
  auto* out = static_cast<std::string*>(ctx);
  if (!err || !err->message || out->size() > 900) return;
  if (!out->empty()) *out += "; ";
  std::string m = err->message;
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  if (err->line > 0) *out += "linha " + std::to_string(err->line) + ": ";
  *out += m;
}
}  // namespace

namespace {
// Whether a node of the document (a namespace or attribute node by its element) lies in the subtree.
int InSubtree(void* top, xmlNodePtr node, xmlNodePtr parent) {
  // Namespace and attribute nodes are judged by the element passed as parent; any other node by
  // itself. A node is inside when its parent links reach top, the element given to Canonical, so
  // top itself counts as inside.
  xmlNode* n = node && node->type != XML_NAMESPACE_DECL && node->type != XML_ATTRIBUTE_NODE ? node : parent;
  for (; n; n = n->parent)
    if (n == top) return 1;
  return 0;
}
// Output callback of the C14N buffer; returning len reports every byte as written.
int WriteTo(void* out, const char* buffer, int len) {
  static_cast<std::string*>(out)->append(buffer, static_cast<std::size_t>(len));
  return len;
}
}  // namespace

std::string Canonical(xmlDoc* doc, xmlNode* element) {
  if (!doc || !element) return "";
  std::string out;
  xmlOutputBufferPtr buf = xmlOutputBufferCreateIO(WriteTo, nullptr, &out, nullptr);
  if (!buf) return "";
  // Mode XML_C14N_1_0 with the comments flag 0 and no prefix list: inclusive C14N 1.0 without
  // comments, limited by InSubtree to the element's subtree.
  const int rc = xmlC14NExecute(doc, InSubtree, element, XML_C14N_1_0, nullptr, 0, buf);
  // Closing the buffer flushes what is left into out, so out is read only after this; a failed run
  // gives "" instead of partial text.
  xmlOutputBufferClose(buf);
  return rc < 0 ? "" : out;
}

Doc ParseOutside(const std::string& text, std::string* error) {
  std::string errors;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    if (error) *error = "sem memória";
    return nullptr;
  }
  // The handler points at the local errors string, so it is installed only around the parse and
  // removed right after.
  xmlSetStructuredErrorFunc(&errors, CollectErrorMutable);
  xmlDoc* d =
      xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "request.xml", "UTF-8",
                        XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_NOCDATA);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlFreeParserCtxt(ctxt);
  Doc doc(d);
  if (!doc) {
    // A generic message when the parser gave none.
    if (error) *error = errors.empty() ? "XML mal formado" : errors;
    return nullptr;
  }
  // A document that declares an internal or external DTD subset is refused even though it parsed.
  if (doc->intSubset || doc->extSubset) {
    if (error) *error = "documento com DTD não é aceito";
    return nullptr;
  }
  return doc;
}

std::string Local(xmlNode* node) {
  return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

// "" when the node has no namespace, so callers compare without null checks.
std::string NsHref(xmlNode* node) {
  return node && node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : "";
}

xmlNode* FirstElement(xmlNode* parent) {
  if (!parent) return nullptr;
  for (xmlNode* c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

// Only direct element children are compared, by exact local name; the first in document order
// wins.
xmlNode* Child(xmlNode* parent, const char* local) {
  if (!parent) return nullptr;
  for (xmlNode* c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), local) == 0)
      return c;
  return nullptr;
}

std::vector<xmlNode*> Children(xmlNode* parent, const char* local) {
  std::vector<xmlNode*> r;
  if (!parent) return r;
  for (xmlNode* c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), local) == 0)
      r.push_back(c);
  return r;
}

// Pre-order, depth first: a child's whole subtree is searched before its next sibling, so in
// <a><b><x/></b><x/></a> Find(a, "x") returns the x inside b.
xmlNode* Find(xmlNode* node, const char* local) {
  if (!node) return nullptr;
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (std::strcmp(reinterpret_cast<const char*>(c->name), local) == 0) return c;
    if (xmlNode* f = Find(c, local)) return f;
  }
  return nullptr;
}

// xmlNodeGetContent concatenates all text below the node; the returned copy is freed here.
std::string Content(xmlNode* node) {
  if (!node) return "";
  xmlChar* c = xmlNodeGetContent(node);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

// Each '/'-separated part goes one Child level down: "ideContri/nrInsc" takes Child(node,
// "ideContri"), then its "nrInsc". A missing step leaves node null and Content gives ""; an empty
// part, as after a trailing slash, matches no element.
std::string Text(xmlNode* node, const char* path) {
  std::string p = path;
  std::size_t start = 0;
  while (node && start <= p.size()) {
    auto slash = p.find('/', start);
    std::string part = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    node = Child(node, part.c_str());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return Content(node);
}

// An absent attribute gives "", the same as an empty one.
std::string Attr(xmlNode* node, const char* name) {
  if (!node) return "";
  xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

Doc CopyAsDocument(xmlNode* node) {
  Doc doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  // Third argument 1 asks for a deep copy; if it fails, the new document is freed when the null
  // return replaces doc.
  xmlNode* copy = xmlDocCopyNode(node, doc.get(), 1);
  if (!copy) return nullptr;
  xmlDocSetRootElement(doc.get(), copy);
  return doc;
}

std::string Serialize(xmlDoc* doc, bool declaration) {
  xmlBufferPtr buf = xmlBufferCreate();
  int opts = XML_SAVE_AS_XML | (declaration ? 0 : XML_SAVE_NO_DECL);
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", opts);
  xmlSaveDoc(save, doc);
  // xmlSaveClose flushes into buf, so its content is read only after it.
  xmlSaveClose(save);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return r;
}

// Owns the compiled schema and frees it; error keeps the message of a failed compile so later
// calls report it without parsing the file again.
struct SchemaRegistry::Compiled {
  xmlSchemaPtr schema = nullptr;
  std::string error;
  ~Compiled() {
    if (schema) xmlSchemaFree(schema);
  }
};

SchemaRegistry::SchemaRegistry(std::string dir) : dir_(std::move(dir)) {
  namespace fs = std::filesystem;
  std::error_code ec;
  static const std::regex tns("targetNamespace=\"([^\"]+)\"");
  std::vector<fs::path> paths;
  // Iteration stops quietly at the first filesystem error, a missing folder included, leaving
  // fewer files or none; main refuses to start with none.
  for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".xsd") paths.push_back(it->path());
  }
  // Sorted so that which file wins a shared namespace does not depend on directory order.
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path);
    // Only the first 4096 bytes of each file are searched for targetNamespace; a file without it
    // there is skipped.
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::smatch m;
    if (!std::regex_search(head, m, tns)) continue;
    std::string ns = m[1];
    // Two files may share a namespace (an alias of the same schema); keep the one named after it.
    std::string stem = path.stem().string();
    // seg is the next-to-last path segment of the namespace: one ending in ".../evtTotal/v1_05_01"
    // gives "evtTotal". The first file seen for a namespace is kept unless a later one's stem
    // starts with seg; among several such, the last in sorted order wins.
    auto seg = ns.substr(0, ns.rfind('/'));
    seg = seg.substr(seg.rfind('/') + 1);
    auto found = files_.find(ns);
    if (found == files_.end() || stem.rfind(seg, 0) == 0) files_[ns] = path.string();
  }
}

// A root without namespace, or no root, looks up "" and fails as an unknown namespace.
bool SchemaRegistry::Validate(xmlDoc* doc, std::string* error) {
  return ValidateAs(doc, NsHref(xmlDocGetRootElement(doc)), error);
}

bool SchemaRegistry::ValidateAs(xmlDoc* doc, const std::string& ns, std::string* error) {
  std::shared_ptr<Compiled> c;
  {
    // Lookup and compile run under the lock so each namespace is compiled once; a missing file or
    // a failed compile is stored as well.
    std::lock_guard<std::mutex> lock(mu_);
    auto it = compiled_.find(ns);
    if (it != compiled_.end()) {
      c = it->second;
    } else {
      c = std::make_shared<Compiled>();
      auto f = files_.find(ns);
      if (f == files_.end()) {
        c->error = "esquema não encontrado para o namespace " + ns;
      } else {
        xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewParserCtxt(f->second.c_str());
        xmlSchemaSetParserStructuredErrors(pctxt, CollectErrorMutable, &c->error);
        c->schema = xmlSchemaParse(pctxt);
        xmlSchemaFreeParserCtxt(pctxt);
        if (!c->schema && c->error.empty()) c->error = "esquema inválido: " + f->second;
      }
      compiled_[ns] = c;
    }
  }
  // The shared_ptr copy keeps the compiled schema alive while validation runs outside the lock,
  // each call with its own context.
  if (!c->schema) {
    if (error) *error = c->error;
    return false;
  }
  std::string errors;
  xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(c->schema);
  xmlSchemaSetValidStructuredErrors(v, CollectErrorMutable, &errors);
  int rc = xmlSchemaValidateDoc(v, doc);
  xmlSchemaFreeValidCtxt(v);
  // xmlSchemaValidateDoc gives 0 when valid, a positive value when invalid and a negative one on
  // internal error; both of the latter give false.
  if (rc != 0) {
    if (error) *error = errors.empty() ? "documento inválido" : errors;
    return false;
  }
  return true;
}

}  // namespace sim
