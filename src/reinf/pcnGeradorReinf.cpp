/*
 * Builds the text of Reinf event documents, signs them, checks them against schema files and saves
 * them, and finds schema files either from a schema kind or from the namespace inside a document.
 * An event's GerarEvento or EscreverEvento takes VersaoDF from the owner, forms the Id, writes the
 * root and the event element through Gerador, runs the caller's lambda for the content, then
 * closes both and keeps the text. SetXML takes text from outside and, when it has no signature,
 * runs Assinar and then Validar; Validar reads XMLAssinado, so it needs Assinar to have run first.
 * State shared across events: the owner's SSL facade, whose NameSpaceURI is written under a static
 * lock, and a process-wide record of drawn sequence numbers, guarded by its own mutex.
 */
#include "pcnGeradorReinf.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string_view>

#include "ZIVuDFeException.h"
#include "ZIVuIniFile.h"
#include "pcnTexto.h"

namespace {

// The single declaration that ComDeclaracaoUTF8 puts in front of the body, after it has cut off
// whatever declaration came in.
const char* const kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Lowers ASCII letters only; each byte is cast to unsigned char first, so bytes above 127 never
// reach tolower as negative values.
std::string Minusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Whether the document holds a signature element ("<signature" in any letter case), searched in
// place: the setter runs for every event signed, and a lowered copy of each would cost more than
// the search.
bool TemAssinatura(const std::string& xml) {
  static constexpr std::string_view alvo = "<signature";
  // alvo is already lower case, so only the document's byte is lowered in the comparison.
  return std::search(xml.begin(), xml.end(), alvo.begin(), alvo.end(), [](char a, char b) {
           return static_cast<char>(std::tolower(static_cast<unsigned char>(a))) == b;
         }) != xml.end();
}

// Removes every occurrence of what from s.
void RemoverTodos(std::string& s, const std::string& what) {
  // The search resumes at the erase point, so text already passed is not scanned again; for
  // example, removing "x" from "axbx" gives "ab".
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p)) s.erase(p, what.size());
}

// The document as UTF-8 text under the UTF-8 declaration, whatever declaration it came with (none,
// a bare "<?xml version="1.0"?>", single quotes, a byte-order mark): the signer needs exactly one.
// Text declared as ISO-8859-1 or Windows-1252 is converted; other encodings are refused.
std::string ComDeclaracaoUTF8(const std::string& xml) {
  // Skips a leading byte-order mark and then blanks, so that a declaration behind them is still
  // found and is not left inside the body.
  std::size_t ini = xml.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (ini < xml.size() && std::isspace(static_cast<unsigned char>(xml[ini]))) ++ini;
  std::string declaracao;
  // compare with a count of 5 on a shorter tail compares only what is there and gives non-zero, so
  // a short document without a declaration goes straight to the body.
  if (xml.compare(ini, 5, "<?xml") == 0) {
    const auto fim = xml.find("?>", ini);
    if (fim == std::string::npos) throw EZIVuReinfException("Declaração XML sem fim no início do documento");
    // Lowered only for the checks below, so "ENCODING" and "ISO-8859-1" match; the declaration
    // itself is thrown away and never written back.
    declaracao = Minusculo(xml.substr(ini, fim + 2 - ini));
    ini = fim + 2;
  }
  std::string corpo = xml.substr(ini);
  std::string codificacao = "utf-8";
  // Takes the first quote of either kind after "encoding" and the next quote of the same kind;
  // encoding='ISO-8859-1' gives "iso-8859-1". With no quote pair, the default "utf-8" stands.
  if (const auto p = declaracao.find("encoding"); p != std::string::npos) {
    const auto aspa = declaracao.find_first_of("\"'", p);
    const auto fecha = aspa == std::string::npos ? aspa : declaracao.find(declaracao[aspa], aspa + 1);
    if (fecha != std::string::npos) codificacao = declaracao.substr(aspa + 1, fecha - aspa - 1);
  }
  // All three names go through the Windows-1252 conversion; us-ascii passes unchanged, since ASCII
  // text is already valid UTF-8.
  if (codificacao == "iso-8859-1" || codificacao == "latin1" || codificacao == "windows-1252")
    corpo = CP1252ParaUTF8(corpo);
  else if (codificacao != "utf-8" && codificacao != "utf8" && codificacao != "us-ascii")
    throw EZIVuReinfException("Codificação \"" + codificacao + "\" do documento não suportada; use UTF-8");
  // Nothing separates the declaration from the body; a body "<Reinf/>" becomes the declaration
  // immediately followed by "<Reinf/>".
  return kDeclaracaoUTF8 + corpo;
}

// Adds "/" only when the folder does not already end in a separator: ("schemas", "a.xsd") gives
// "schemas/a.xsd", ("c:\\s\\", "a.xsd") gives "c:\\s\\a.xsd". An empty folder gives the bare name.
std::string JuntarCaminho(const std::string& pasta, const std::string& nome) {
  if (pasta.empty()) return nome;
  const char ult = pasta.back();
  if (ult == '/' || ult == '\\') return pasta + nome;
  return pasta + "/" + nome;
}

// A sequence number from 0 to 99998 when the caller left Sequencial at 0.
// A pseudo-random sequence number (0 to 99998) not yet drawn in this process for the same Id prefix
// (inscription and second of emission). Events generated in the same second would otherwise share
// an Id now and then (about one batch in twenty at 100 events), and the service refuses a batch
// whose event Ids repeat. Prefixes of earlier seconds are forgotten as time moves on.
int32_t SequencialAleatorio(const std::string& prefixo) {
  static std::mutex trava;
  // Seeded once per process from random_device. All three statics are touched only while trava is
  // held, so concurrent event generation draws from one sequence.
  static std::mt19937 gerador{std::random_device{}()};
  static std::map<std::string, std::set<int32_t>> sorteados;
  std::lock_guard<std::mutex> guarda(trava);
  // The prefix ends with the emission's yyyymmddhhnnss: drop the prefixes of other seconds.
  const std::string segundo = prefixo.substr(prefixo.size() >= 14 ? prefixo.size() - 14 : 0);
  std::erase_if(sorteados, [&](const auto& p) { return !p.first.ends_with(segundo); });
  // operator[] creates an empty set the first time a prefix is seen.
  std::set<int32_t>& usados = sorteados[prefixo];
  // 0 to 99998 inclusive, 99,999 values, each fitting the five digits GerarChaveReinf keeps.
  std::uniform_int_distribution<int32_t> faixa(0, 99998);
  int32_t n = faixa(gerador);
  // Every number of the second taken (99,999 events in one second): fall back to plain draws.
  for (int tentativas = 0; usados.count(n) && tentativas < 1000000; ++tentativas) n = faixa(gerador);
  usados.insert(n);
  return n;
}

// The value of the first id= attribute of a document, between its quotes; empty when none.
std::string PrimeiroAtributoId(const std::string& xml) {
  // The search is case-sensitive. The p + 3 guard makes sure a quote character can follow;
  // id="ABC" gives ABC, and an unquoted or unclosed value gives an empty string.
  const auto p = xml.find("id=");
  if (p == std::string::npos || p + 3 >= xml.size()) return {};
  const char aspas = xml[p + 3];
  if (aspas != '"' && aspas != '\'') return {};
  const auto fim = xml.find(aspas, p + 4);
  if (fim == std::string::npos) return {};
  return xml.substr(p + 4, fim - p - 4);
}

}  // namespace

std::string NameSpaceReinf(const std::string& nome, TVersaoReinf versao) {
  return std::string(kReinfSchemaBase) + "/schemas/" + nome + "/v" + VersaoReinfToStr(versao);
}

// ArquivoSchemaDocumento maps namespaces back to event kinds through this same function, so
// renaming an entry changes which documents are recognised as events and which schema file they
// get.
std::string NomeNameSpaceEvento(TTipoEvento tipo) {
  switch (tipo) {
    case teR1000:
      return "evtInfoContribuinte";
    case teR2099:
      return "evtFechamento";
    case teR1070:
      return "evtTabProcesso";
    case teR2010:
      return "evtTomadorServicos";
    case teR2020:
      return "evtPrestadorServicos";
    case teR2030:
      return "evtRecursoRecebidoAssociacao";
    case teR2040:
      return "evtRecursoRepassadoAssociacao";
    case teR2050:
      return "evtInfoProdRural";
    case teR2055:
      return "evt2055AquisicaoProdRural";
    case teR2060:
      return "evtInfoCPRB";
    case teR2070:
      return "evtPgtosDivs";
    case teR2098:
      return "evtReabreEvPer";
    case teR3010:
      return "evtEspDesportivo";
    case teR9000:
      return "evtExclusao";
    case teR1050:
      return "evt1050TabLig";
    case teR4010:
      return "evt4010PagtoBeneficiarioPF";
    case teR4020:
      return "evt4020PagtoBeneficiarioPJ";
    case teR4040:
      return "evt4040PagtoBenefNaoIdentificado";
    case teR4080:
      return "evt4080RetencaoRecebimento";
    case teR4099:
      return "evt4099FechamentoDirf";
    default:
      return {};
  }
}

std::string ArquivoSchemaEvento(const std::string& PathSchemas, TReinfSchema schema, TVersaoReinf versao,
                                std::string* NomeSchema) {
  const std::string sufixo = "-v" + VersaoReinfToStr(versao);
  const std::string nome = SchemaReinfToStr(schema) + sufixo;
  if (NomeSchema) *NomeSchema = nome;
  std::string arquivo = JuntarCaminho(PathSchemas, nome + ".xsd");
  std::error_code ec;
  // The error_code overload turns a filesystem error into "not found" instead of an exception.
  if (std::filesystem::exists(arquivo, ec)) return arquivo;
  // The package names some schemas after the event namespace (R-2055).
  for (int t = 0; t <= static_cast<int>(UltimoTipoEvento); ++t) {
    const auto tipo = static_cast<TTipoEvento>(t);
    if (TipoEventoToSchemaReinf(tipo) != schema) continue;
    const std::string ns = NomeNameSpaceEvento(tipo);
    if (ns.empty() || ns == SchemaReinfToStr(schema)) break;
    const std::string alternativo = JuntarCaminho(PathSchemas, ns + sufixo + ".xsd");
    if (std::filesystem::exists(alternativo, ec)) return alternativo;
    break;
  }
  // Returned even when the file does not exist, so the validator receives a path and not an empty
  // string.
  return arquivo;
}

std::string ArquivoSchemaDocumento(const std::string& PathSchemas, const std::string& xml,
                                   std::string& erro) {
  // Each find runs only if the previous one succeeded, so the single npos check below covers a
  // missing root, a missing namespace and a missing closing quote alike.
  const std::string prefixo = std::string(kReinfSchemaBase) + "/schemas/";
  const auto raiz = xml.find("<Reinf");
  const auto ns = raiz == std::string::npos ? raiz : xml.find(prefixo, raiz);
  const auto fimNs = ns == std::string::npos ? ns : xml.find_first_of("\"'", ns);
  if (fimNs == std::string::npos) {
    erro = "documento sem o namespace Reinf (" + prefixo + "...)";
    return {};
  }
  // The text between the namespace base and its closing quote, "<name>/v<version>".
  const std::string caminho = xml.substr(ns + prefixo.size(), fimNs - ns - prefixo.size());
  const auto barra = caminho.find("/v");
  bool ok = false;
  const TVersaoReinf versao =
      barra == std::string::npos ? v1_02_00 : StrToVersaoReinf(ok, caminho.substr(barra + 2));
  // The documents of the asynchronous batch (layout 2.x) carry a version of their own ("v1_00_00").
  const std::string textoVersao = barra == std::string::npos ? std::string() : caminho.substr(barra + 2);
  // Accepted only when the normal version parse failed, the path names an asynchronous batch and
  // the version text holds only digits and underscores, as in
  // "envioLoteEventosAssincrono/v1_00_00".
  const bool versaoPropria = !ok && caminho.find("LoteEventosAssincrono/") != std::string::npos &&
                             !textoVersao.empty() &&
                             textoVersao.find_first_not_of("0123456789_") == std::string::npos;
  // A further "/" after the version, as in "evtX/v1_05_00/extra", is also refused.
  if ((!ok && !versaoPropria) || caminho.find('/', barra + 1) != std::string::npos) {
    erro = "namespace sem versão de leiaute conhecida: " + prefixo + caminho;
    return {};
  }
  const std::string nome = caminho.substr(0, barra);
  if (versaoPropria) return JuntarCaminho(PathSchemas, nome + "-v" + textoVersao + ".xsd");
  // Event namespaces are routed through ArquivoSchemaEvento so the alternative R-2055 file name
  // applies; the empty check keeps kinds with no namespace name from matching.
  for (int t = 0; t <= static_cast<int>(UltimoTipoEvento); ++t) {
    const auto tipo = static_cast<TTipoEvento>(t);
    if (!nome.empty() && NomeNameSpaceEvento(tipo) == nome)
      return ArquivoSchemaEvento(PathSchemas, TipoEventoToSchemaReinf(tipo), versao);
  }
  // Only names made of letters and digits reach a file name.
  if (nome.empty() ||
      nome.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") !=
          std::string::npos) {
    erro = "namespace Reinf inválido: " + prefixo + caminho;
    return {};
  }
  return JuntarCaminho(PathSchemas, nome + "-v" + VersaoReinfToStr(versao) + ".xsd");
}

// Every field written by this event uses a decimal comma and has spaces trimmed. The null check
// sits in the body, after the members are initialised, but nothing uses the pointer before the
// throw.
TReinfEvento::TReinfEvento(TReinfDono* AZIVuReinf, TTipoEvento tipo)
    : FZIVuReinf(AZIVuReinf), FTipoEvento(tipo) {
  if (!AZIVuReinf) throw EZIVuReinfException("Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.");
  Gerador.Opcoes.DecimalChar = ',';
  Gerador.Opcoes.RetirarEspacos = true;
  schema = TipoEventoToSchemaReinf(tipo);
}

TReinfEvento::~TReinfEvento() = default;

// Any other taxpayer type writes only the 8-digit CNPJ root, both in the Id and in ideContri.
bool TReinfEvento::InscricaoCompleta() const {
  const TContribuinte t = FZIVuReinf->TipoContribuinte();
  return t == tcOrgaoPublico || t == tcPessoaFisica;
}

std::string TReinfEvento::NumeroProcesso(const std::string& nrProc) const {
  // Depends on VersaoDF, which EscreverEvento and SetXML set; before either runs it holds the
  // value from the member initialiser.
  return LeiauteAssincrono(VersaoDF) ? SomenteDigitos(nrProc) : nrProc;
}

std::string TReinfEvento::GerarChaveReinf(TDateTime emissao, const std::string& CNPJF, int32_t sequencial) {
  // 2 + 1 + 14 + 14 + 5 = 36 characters. A complete Id is kept, so writing the same object again
  // reuses it; an Id of any other length is rebuilt.
  if (Id.size() == 36) return Id;
  std::string numero;
  // Digits of the whole inscription, or of its first 8 characters, are padded with zeros and then
  // cut to 14: a root "12345678" becomes "12345678000000".
  if (InscricaoCompleta())
    numero = SomenteDigitos(CNPJF);
  else
    numero = SomenteDigitos(CNPJF.substr(0, 8));
  numero.append(14, '0');
  numero.resize(14);
  // The type digit depends on the raw length of CNPJF: exactly 14 characters gives "1", anything
  // else gives "2".
  const std::string prefixo = std::string("ID") + (CNPJF.size() == 14 ? "1" : "2") + numero +
                              FormatDateTime("yyyymmddhhnnss", emissao);
  // A random draw happens only for 0, and that draw is unique for this prefix within the process.
  if (sequencial == 0) sequencial = SequencialAleatorio(prefixo);

  // A negative number is written as its absolute value, widened to 64 bits so INT32_MIN cannot
  // overflow. The last five digits are kept, or zeros pad on the left: 7 gives "00007", 123456
  // gives "23456".
  const std::string seq = std::to_string(sequencial < 0 ? -static_cast<int64_t>(sequencial) : sequencial);
  const std::string seq5 =
      seq.size() >= 5 ? seq.substr(seq.size() - 5) : std::string(5 - seq.size(), '0') + seq;

  Id = prefixo + seq5;
  return Id;
}

void TReinfEvento::AbrirRaizReinf(const std::string& nome) {
  const std::string ns = NameSpaceReinf(nome, VersaoDF);
  // Kept on the event too, so NameSpace() reports this document's namespace even when another
  // thread has since changed the facade's value.
  FNameSpace = ns;
  {
    // The events of a list may be written on several threads at once (TReinfEventos::Gerar),
    // all with the one facade: its namespace is set under a lock, and the list leaves it as the
    // last event in list order set it.
    static std::mutex trava;
    std::lock_guard<std::mutex> lock(trava);
    FZIVuReinf->SSL().NameSpaceURI = ns;
  }
  Gerador.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
  Gerador.wGrupo("Reinf xmlns=\"" + ns + "\"");
}

void TReinfEvento::FecharRaizReinf() {
  Gerador.wGrupo("/Reinf");
}

void TReinfEvento::GerarIdeEventoSimples(const TIdeEvento& ideEvento, bool comGrupo) {
  if (comGrupo) Gerador.wGrupo("ideEvento");
  // tpAmb comes from the owner's configured environment, not from ideEvento.
  Gerador.wCampo(tcStr, "", "tpAmb", 1, 1, 1, TpAmbToStr(FZIVuReinf->Ambiente()));
  Gerador.wCampo(tcStr, "", "procEmi", 1, 1, 1, ProcEmiToStr(ideEvento.ProcEmi));
  Gerador.wCampo(tcStr, "", "verProc", 1, 20, 1, ideEvento.VerProc);
  if (comGrupo) Gerador.wGrupo("/ideEvento");
}

void TReinfEvento::GerarIdeEventoPeriodo(const TIdeEvento2& ideEvento2, bool comGrupo, bool comIndRetif) {
  if (comGrupo) Gerador.wGrupo("ideEvento");
  if (comIndRetif) Gerador.wCampo(tcStr, "", "indRetif", 1, 1, 1, IndRetificacaoToStr(ideEvento2.indRetif));
  // nrRecibo is written for a retification even when comIndRetif leaves out indRetif itself.
  if (ideEvento2.indRetif == trRetificacao)
    Gerador.wCampo(tcStr, "", "nrRecibo", 1, 40, 0, ideEvento2.NrRecibo);
  Gerador.wCampo(tcStr, "", "perApur", 7, 7, 1, ideEvento2.perApur);
  // tpAmb, procEmi and verProc go inside the same ideEvento group, after perApur.
  GerarIdeEventoSimples(ideEvento2, false);
  if (comGrupo) Gerador.wGrupo("/ideEvento");
}

void TReinfEvento::GerarIdeContri(const TideContri& ideContri, bool comGrupo) {
  if (comGrupo) Gerador.wGrupo("ideContri");
  Gerador.wCampo(tcStr, "", "tpInsc", 1, 1, 1, TpInscToStr(ideContri.TpInsc));
  // The configured taxpayer type is checked before TpInsc: a full inscription writes 14 characters
  // whatever TpInsc says, a CPF writes 11, and anything else writes the first 8.
  if (InscricaoCompleta())
    Gerador.wCampo(tcStr, "", "nrInsc", 14, 14, 1, ideContri.NrInsc);
  else if (ideContri.TpInsc == tiCPF)
    Gerador.wCampo(tcStr, "", "nrInsc", 11, 11, 1, ideContri.NrInsc);
  else
    Gerador.wCampo(tcStr, "", "nrInsc", 8, 8, 1, ideContri.NrInsc.substr(0, 8));
  if (comGrupo) Gerador.wGrupo("/ideContri");
}

void TReinfEvento::GerarIdeContriNatJur(const TideContri& ideContri, const std::string& natJur) {
  Gerador.wGrupo("ideContri");
  GerarIdeContri(ideContri, false);
  // An empty natJur leaves infoComplContri out entirely.
  if (!natJur.empty()) {
    Gerador.wGrupo("infoComplContri");
    Gerador.wCampo(tcStr, "", "natJur", 4, 4, 1, natJur);
    Gerador.wGrupo("/infoComplContri");
  }
  Gerador.wGrupo("/ideContri");
}

// The group is named after the operation; FecharOperacao must receive the same modo to close it.
void TReinfEvento::AbrirOperacao(TTipoOperacao modo) {
  Gerador.wGrupo(TipoOperacaoToStr(modo));
}

void TReinfEvento::FecharOperacao(TTipoOperacao modo) {
  Gerador.wGrupo("/" + TipoOperacaoToStr(modo));
}

void TReinfEvento::GerarPeriodoValidade(const TidePeriodo& periodo, const std::string& nomeGrupo) {
  Gerador.wGrupo(nomeGrupo);
  Gerador.wCampo(tcStr, "", "iniValid", 7, 7, 1, periodo.IniValid);
  Gerador.wCampo(tcStr, "", "fimValid", 7, 7, 0, periodo.FimValid);
  Gerador.wGrupo("/" + nomeGrupo);
}

std::string TReinfEvento::EscreverEvento(const std::string& nrInsc, const std::function<void()>& conteudo) {
  // Read on every write, so a change of configuration applies to the next document generated.
  VersaoDF = FZIVuReinf->VersaoDF();
  // The emission time is the current time, unless Id already holds 36 characters, in which case it
  // is kept.
  GerarChaveReinf(Now(), nrInsc, Sequencial);
  const std::string elemento = TipoEventoToStrEvento(FTipoEvento);
  AbrirRaizReinf(NomeNameSpaceEvento(FTipoEvento));
  // The signer locates this element through its id attribute (IdAttr "id" in Assinar).
  Gerador.wGrupo(elemento + " id=\"" + Id + "\"");
  conteudo();
  Gerador.wGrupo("/" + elemento);
  FecharRaizReinf();
  return Gerador.ArquivoFormatoXML;
}

bool TReinfEvento::GerarEvento(const std::string& nrInsc, const std::function<void()>& conteudo) {
  try {
    FXML = EscreverEvento(nrInsc, conteudo);
  } catch (const std::exception& e) {
    // Any std::exception is rethrown with the Id as it stands at that moment; exceptions of other
    // types pass through unchanged.
    throw EZIVuReinfException("ID: " + Id + "\r\n " + e.what());
  }
  return !FXML.empty();
}

std::string TReinfEvento::Assinar(const std::string& XMLEvento, const std::string& NomeEvento) {
  // The signer works on UTF-8 text with its declaration.
  const std::string xml = ComDeclaracaoUTF8(XMLEvento);
  // Set before signing, so if signing throws it holds the prepared unsigned text; after a
  // successful signature it is replaced by the signed one.
  XMLOriginal = xml;

  TDFeSSL& ssl = FZIVuReinf->SSL();
  // Both library choices are checked before anything is signed; any other value throws without
  // signing.
  if (ssl.SSLCryptLib() != cryOpenSSL && ssl.SSLCryptLib() != cryWinCrypt)
    throw EZIVuReinfException(
        "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade "
        "SSLCryptLib.");
  if (ssl.SSLXmlSignLib() != xsXmlSec && ssl.SSLXmlSignLib() != xsLibXml2)
    throw EZIVuReinfException(
        "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib.");
  std::string assinado = ssl.Assinar(xml, "Reinf", NomeEvento, "", "", "", "id");
  // Only these two exact declaration forms are stripped, wherever they occur in the signed text.
  RemoverTodos(assinado, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  RemoverTodos(assinado, "<?xml version=\"1.0\"?>");
  XMLAssinado = assinado;
  XMLOriginal = assinado;
  return assinado;
}

void TReinfEvento::Validar(TReinfSchema Schema) {
  Validar(Schema, FZIVuReinf->PathSchemas());
}

void TReinfEvento::Validar(TReinfSchema Schema, const std::string& PathSchemas) {
  std::string nomeSchema;
  // The file comes from this event's VersaoDF, which must already be set by generation or by
  // SetXML.
  const std::string arquivo = ArquivoSchemaEvento(PathSchemas, Schema, VersaoDF, &nomeSchema);
  std::string msgErro;
  // Validates XMLAssinado, not XML(), so an event that was never signed is validated as empty
  // text.
  if (FZIVuReinf->SSL().Validar(XMLAssinado, arquivo, msgErro)) return;
  ErroValidacao = "Falha na validação dos dados do evento: " + nomeSchema + "\r\n" + Alertas;
  ErroValidacaoCompleto = ErroValidacao + "\r\n" + msgErro;
  // Both messages are stored either way; the owner's ExibirErroSchema only chooses which one the
  // exception carries.
  throw EZIVuReinfException(FZIVuReinf->ExibirErroSchema() ? ErroValidacaoCompleto : ErroValidacao);
}

void TReinfEvento::SaveToFile(const std::string& CaminhoArquivo) const {
  // Binary mode keeps the trailing "\n" from becoming CR LF on Windows; trunc replaces any
  // previous file.
  std::ofstream out(CaminhoArquivo, std::ios::binary | std::ios::trunc);
  if (!out) throw EZIVuDFeException("Erro ao salvar o arquivo: " + CaminhoArquivo);
  out << FXML << "\n";
  out.close();
  // close flushes the buffer, so checking afterwards also catches write errors.
  if (!out) throw EZIVuDFeException("Erro ao salvar o arquivo: " + CaminhoArquivo);
}

void TReinfEvento::SetXML(const std::string& Value) {
  FXML = Value;
  // A signed document is stored as given; Id, VersaoDF and validation are left untouched.
  if (TemAssinatura(Value)) return;

  bool ok = false;
  // ok is not checked; the kind returned is used as is.
  const TTipoEvento tipo = StringXMLToTipoEvento(ok, Value);
  // Set before Assinar and Validar, because Validar picks the schema file from it.
  VersaoDF = FZIVuReinf->VersaoDF();
  FXML = Assinar(Value, TipoEventoToStrEvento(tipo));
  // Read from the signed text, so Id matches the document that is stored.
  Id = PrimeiroAtributoId(FXML);
  // On a schema failure this throws with XML() already holding the signed document.
  Validar(TipoEventoToSchemaReinf(tipo));
}
