/*
 * Holds the component base: helpers for the UTF-8 declaration and for checking outside names,
 * construction of the security facade and configuration, log-first error handling and file
 * writing. Gravar resolves a folder, cleans the content, adds the declaration when missing and
 * writes the file, sending any failure through GerarException, which asks the OnGerarLog hook
 * before throwing.
 */
#include "ZIVuDFe.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

bool XMLDeclaraUTF8(const std::string& xml) {
  // Only the first 50 characters are searched, after lower-casing, so encoding="UTF-8" passes.
  std::string inicio = xml.substr(0, 50);
  std::transform(inicio.begin(), inicio.end(), inicio.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p + 8) != std::string::npos;
}

std::string ConverteXMLtoUTF8(const std::string& xml) {
  if (XMLDeclaraUTF8(xml)) return xml;
  return CUTF8DeclaracaoXML + xml;
}

bool NomeArquivoExternoValido(const std::string& nome) {
  if (nome.empty() || nome.size() > 200) return false;
  // Together with the character set below, this keeps out "/" and "\", so no path separator
  // passes.
  if (nome.find("..") != std::string::npos) return false;
  return std::all_of(nome.begin(), nome.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

// FSSL is made in the initializer list before the configuration, so a factory given *this can
// already reach SSL().
TZIVuDFe::TZIVuDFe(const TCriarConfiguracoes& CriarConfiguracoes) : FSSL(std::make_unique<TDFeSSL>()) {
  FConfiguracoes = CriarConfiguracoes ? CriarConfiguracoes(*this) : std::make_unique<TConfiguracoes>(this);
}

TZIVuDFe::~TZIVuDFe() = default;

void TZIVuDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  Tratado = false;
  if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

void TZIVuDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string mensagem = Msg;
  // The hook sees the "ERRO: " prefix; the thrown message does not carry it.
  if (E) mensagem += "\r\n" + std::string(E->what());
  bool Tratado = false;
  FazerLog("ERRO: " + mensagem, Tratado);
  if (!Tratado) throw EZIVuDFeException(mensagem);
}

void TZIVuDFe::ExibirMensagem(const std::string& Msg) {
  std::cerr << Msg << '\n';
}

bool TZIVuDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML,
                      const std::string& aPath, bool ConteudoEhUTF8) {
  try {
    const fs::path nome(NomeArquivo);
    if (nome.filename().empty()) throw EZIVuDFeException("Nome de arquivo não informado");

    fs::path pasta = nome.parent_path();
    // Folder order: the name's own folder, then aPath, then the configuration's save path; with
    // all empty the file goes to the current directory.
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = FConfiguracoes->Arquivos().PathSalvar();

    std::string conteudo = ConteudoXML;
    // The search resumes at the erase point, so adjacent markers are all removed.
    for (auto p = conteudo.find("<-><->"); p != std::string::npos; p = conteudo.find("<-><->", p))
      conteudo.erase(p, 6);

    // Texts are UTF-8 inside the program, so a content not marked as UTF-8 needs no conversion
    // of its bytes either: only the declaration is added.
    (void)ConteudoEhUTF8;
    conteudo = ConverteXMLtoUTF8(conteudo);

    if (!pasta.empty()) fs::create_directories(pasta);
    const fs::path destino = pasta.empty() ? nome.filename() : pasta / nome.filename();
    std::ofstream arq(destino, std::ios::binary | std::ios::trunc);
    if (!arq) throw EZIVuDFeException("Não foi possível criar o arquivo " + destino.string());
    arq.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    arq.close();
    // close() flushes the stream, so a failed write can first surface here.
    if (!arq) throw EZIVuDFeException("Falha ao gravar o arquivo " + destino.string());
    return true;
  } catch (const std::exception& E) {
    GerarException("Erro ao salvar.", &E);
    return false;
  }
}
