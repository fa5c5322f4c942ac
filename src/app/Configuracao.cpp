/*
 * Scrambles and unscrambles stored passwords with a repeating key, reads the program's own INI
 * settings, and finds, reads and writes a company's certificate settings.
 * TConfiguracaoPrograma::Ler starts from the built-in defaults and lets the file override them.
 * TArquivoCertificado::Para picks the file, section and serial key that its Ler and Gravar then
 * use.
 */
#include "Configuracao.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "Utilitarios.h"
#include "ZIVuIniFile.h"

namespace app {

namespace {
constexpr char kChave[] = "T4v0#EfdR3inf!Ch4v3-S3nh4@2018*Mlo+Vlk$Prg%Cfg&Kx9";
static_assert(sizeof(kChave) - 1 == 50, "the scrambling key has 50 characters");

// Position of the key character for the i-th character of a text (0-based i): 1..50, then 2..50.
size_t PosicaoChave(size_t i, size_t tamanho) {
  // A key of 0 or 1 characters always uses its first character. With 50 characters, i=49 gives 50,
  // i=50 gives 2, i=98 gives 50, and i=99 gives 2 again.
  if (tamanho < 2) return 1;
  if (i < tamanho) return i + 1;
  return 2 + (i - tamanho) % (tamanho - 1);
}

std::string Transformar(const std::string& texto, const std::string& chave, int sinal) {
  const std::string bytes = UTF8ParaCP1252(texto);
  const std::string k = UTF8ParaCP1252(chave);
  // An empty key returns the text exactly as given, skipping the code page round trip.
  if (k.empty()) return texto;
  std::string r;
  r.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int c = static_cast<unsigned char>(bytes[i]);
    const int kb = static_cast<unsigned char>(k[PosicaoChave(i, k.size()) - 1]);
    // A sinal of +1 adds the key byte and -1 subtracts it. The double modulo keeps the result in
    // 0..255, so 10 minus 200 gives 66 instead of a negative value.
    r += static_cast<char>(((c + sinal * kb) % 256 + 256) % 256);
  }
  return CP1252ParaUTF8(r);
}
}  // namespace

const char* const ChaveSenhaPadrao = kChave;

std::string DecifraSenha(const std::string& texto, const std::string& chave) {
  return Transformar(texto, chave, -1);
}

// The bytes are checked in their Windows-1252 form, which is what lands in the file. The final
// unscrambling check rejects any password that the code page round trip does not give back.
bool CifraSenha(const std::string& senha, std::string& cifrada, const std::string& chave) {
  cifrada = Transformar(senha, chave, +1);
  const std::string bytes = UTF8ParaCP1252(cifrada);
  for (char c : bytes)
    if (c == '\0' || c == '\r' || c == '\n') return false;
  if (!bytes.empty() &&
      (static_cast<unsigned char>(bytes.front()) <= 32 || static_cast<unsigned char>(bytes.back()) <= 32))
    return false;
  return DecifraSenha(cifrada, chave) == senha;
}

TConfiguracaoPrograma TConfiguracaoPrograma::Ler() {
  TConfiguracaoPrograma c;
  const char* e = std::getenv("TAVO_REINF_INI");
  // A non-empty TAVO_REINF_INI wins; an empty one falls back to the file beside the program. An
  // empty CHAVE keeps the built-in key.
  c.Arquivo = e && *e ? e : PastaPrograma() + "/TavoReinf.ini";
  TMemIniFile ini;
  ini.LoadFromFile(c.Arquivo);
  const std::string chave = ini.ReadString("SENHA", "CHAVE", "");
  if (!chave.empty()) c.ChaveSenha = chave;
  c.ModuloPKCS11 = ini.ReadString("CERTIFICADO", "MODULOPKCS11", "");
  c.ParamsPKCS11 = ini.ReadString("CERTIFICADO", "PARAMSPKCS11", "");
  c.EsperaConsultaMs = ini.ReadInteger("ESPERA", "CONSULTAFECHAMENTO", c.EsperaConsultaMs);
  if (c.EsperaConsultaMs < 0) c.EsperaConsultaMs = 0;
  auto& lote = c.ConsultaLote;
  const std::pair<const char*, int*> esperasLote[] = {{"CONSULTALOTEINICIAL", &lote.PrimeiraEspera},
                                                      {"CONSULTALOTEMAXIMA", &lote.EsperaMaxima},
                                                      {"CONSULTALOTELIMITE", &lote.TempoMaximo}};
  // Negative waits, here and for CONSULTAFECHAMENTO, are raised to 0. A missing key keeps the
  // default already in the field.
  for (const auto& [chave, valor] : esperasLote)
    *valor = std::max(0, ini.ReadInteger("ESPERA", chave, *valor));
  c.ArquivoCA = ini.ReadString("SERVICO", "ARQUIVOCA", "");
  // A relative ARQUIVOCA is joined to the settings file's folder, so certs/ca.pem beside
  // /opt/t/TavoReinf.ini becomes /opt/t/certs/ca.pem.
  if (!c.ArquivoCA.empty() && std::filesystem::path(c.ArquivoCA).is_relative())
    c.ArquivoCA = (std::filesystem::path(c.Arquivo).parent_path() / c.ArquivoCA).lexically_normal().string();
  auto& sh = c.SoftwareHouse;
  sh.CNPJ = ini.ReadString("SOFTWAREHOUSE", "CNPJ", sh.CNPJ);
  sh.RazaoSocial = ini.ReadString("SOFTWAREHOUSE", "RAZAOSOCIAL", sh.RazaoSocial);
  sh.Contato = ini.ReadString("SOFTWAREHOUSE", "CONTATO", sh.Contato);
  sh.Telefone = ini.ReadString("SOFTWAREHOUSE", "TELEFONE", sh.Telefone);
  sh.Email = ini.ReadString("SOFTWAREHOUSE", "EMAIL", sh.Email);
  return c;
}

TArquivoCertificado TArquivoCertificado::Para(const TParametros& p) {
  TArquivoCertificado a;
  if (p.SistemaDados()) {
    a.Arquivo = p.PrefixoInstalacao() + "eSocial/TavoeSocial.ini";
    // With no installation prefix, the path is rooted at /eSocial instead of being left relative.
    if (p.PrefixoInstalacao().empty()) a.Arquivo = "/eSocial/TavoeSocial.ini";
    a.Secao = "CERTIFICADO_" + MaiusculoAscii(p.PastaEmpresa);
    a.ChaveSerie = "NOSERIE";
  } else {
    a.Arquivo = (std::filesystem::path(p.PastaEmpresa) / "ConfigTavo.ini").string();
    a.Secao = "CERTIFICADO";
    a.ChaveSerie = "SerieCertificado";
  }
  return a;
}

TCertificadoArmazenado TArquivoCertificado::Ler() const {
  TMemIniFile ini;
  ini.LoadFromFile(Arquivo);
  TCertificadoArmazenado c;
  c.Diretorio = ini.ReadString(Secao, "DIRETORIO", "");
  c.SenhaCifrada = ini.ReadString(Secao, "SENHA", "");
  c.Serie = ini.ReadString(Secao, ChaveSerie, "");
  c.Versao = ini.ReadString("EFD", "versaoDF", "");
  return c;
}

bool TArquivoCertificado::Gravar(const TCertificadoArmazenado& c, std::string& erro) const {
  TMemIniFile ini;
  // Loading the file first keeps every other section and key when it is saved again.
  ini.LoadFromFile(Arquivo);
  ini.WriteString(Secao, ChaveSerie, c.Serie);
  ini.WriteString(Secao, "DIRETORIO", c.Diretorio);
  ini.WriteString(Secao, "SENHA", c.SenhaCifrada);
  ini.WriteString("EFD", "versaoDF", c.Versao);
  std::error_code ec;
  const auto pasta = std::filesystem::path(Arquivo).parent_path();
  // A failure to create the folder is ignored here; only a failed SaveToFile returns false.
  if (!pasta.empty()) std::filesystem::create_directories(pasta, ec);
  if (!ini.SaveToFile(Arquivo)) {
    erro = "Não foi possível gravar as configurações em " + Arquivo + ".";
    return false;
  }
  return true;
}

}  // namespace app
