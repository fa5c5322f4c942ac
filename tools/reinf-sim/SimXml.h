// libxml2 helpers of the simulator: safe parsing of outside XML, element lookup by local name, and the
// registry of the official schemas (found by target namespace in the --schemas folder).
#pragma once

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Parses text from outside: no network, no external entities or DTD loading, no entity substitution.
// A document that carries a DTD is refused. Returns null and an error text on failure.
Doc ParseOutside(const std::string& text, std::string* error);

// Element children and descendants by local name (namespace ignored).
xmlNode* Child(xmlNode* parent, const char* local);
std::vector<xmlNode*> Children(xmlNode* parent, const char* local);
xmlNode* FirstElement(xmlNode* parent);
// First descendant (depth first, the node itself excluded) with that local name.
xmlNode* Find(xmlNode* node, const char* local);
// Text of a path of local names below node ("ideContri/nrInsc"); empty when absent.
std::string Text(xmlNode* node, const char* path);
std::string Content(xmlNode* node);
std::string Attr(xmlNode* node, const char* name);
std::string NsHref(xmlNode* node);
std::string Local(xmlNode* node);

// A copy of the node as the root of a document of its own (namespace declarations it uses come along,
// the ancestors' unused ones do not), as the service treats each event of a batch.
Doc CopyAsDocument(xmlNode* node);
std::string Serialize(xmlDoc* doc, bool declaration = true);
// The element (in a document) in canonical XML 1.0 form, without comments: what an enveloped signature
// referring to it digests. Equal texts mean equal content whatever the spacing of attributes, the quotes
// or the signature beside it. Empty when it cannot be written.
std::string Canonical(xmlDoc* doc, xmlNode* element);

// The official schemas under DIR (one folder per layout version plus comunicacao/), indexed by target
// namespace; a schema is compiled on first use and kept.
class SchemaRegistry {
 public:
  explicit SchemaRegistry(std::string dir);
  // Number of schema files indexed.
  std::size_t Count() const { return files_.size(); }
  bool Knows(const std::string& ns) const { return files_.count(ns) != 0; }
  // Validates doc against the schema of its root's namespace. False with the first errors in *error.
  bool Validate(xmlDoc* doc, std::string* error);
  bool ValidateAs(xmlDoc* doc, const std::string& ns, std::string* error);

 private:
  struct Compiled;
  std::string dir_;
  std::map<std::string, std::string> files_;  // namespace -> file
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Compiled>> compiled_;
};

}  // namespace sim
