// TZIVuDFe: the component base. It owns its configuration and the security facade (which reads
// the configuration's certificate and transport settings), writes XML files (Gravar), turns
// every failure into one exception class with an optional log hook (FazerLog, GerarException)
// and carries the hooks its web services call around a transmission.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "ZIVuDFeConfiguracoes.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeSSL.h"

class TZIVuDFe;

// Log hook: sees each log line (errors prefixed "ERRO: ") first; setting Tratado keeps the
// component from raising or showing it.
using TDFeGerarLogEvent = std::function<void(const std::string& ALogLine, bool& Tratado)>;
// Transmission hook: when set, it does the transmission in place of the facade. It returns the
// answer body in Resposta; a non-zero InternalErrorCode counts as a failed transmission.
using TDFeTransmitEvent = std::function<void(
    const std::string& Dados, const std::string& URL, const std::string& SoapAction,
    const std::string& MimeType, std::string& Resposta, int& HTTPResultCode, int& InternalErrorCode)>;
// Called on a failed transmission: Retentar sends again, Tratado goes on without an answer.
using TDFeTransmitErrorEvent = std::function<void(
    int HttpError, int InternalError, const std::string& URL, const std::string& DadosEnviados,
    const std::string& SoapAction, bool& Retentar, bool& Tratado)>;
using TDFeStatusChangeEvent = std::function<void(TZIVuDFe& Sender)>;

// The UTF-8 declaration every written or sent document starts with.
inline constexpr const char* CUTF8DeclaracaoXML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// True when the first 50 characters of the text, lower-cased, hold "encoding" followed later by
// "utf-8".
bool XMLDeclaraUTF8(const std::string& xml);
// The text as a UTF-8 document: unchanged when it already declares UTF-8, otherwise preceded by
// the UTF-8 declaration. Texts are held in UTF-8 throughout, so no byte changes.
std::string ConverteXMLtoUTF8(const std::string& xml);

// Text from outside (an event Id, a receipt, a protocol read from an answer) may become part of a
// file or folder name only when it is not empty, holds no separator and no "..", and only the
// characters such numbers use: ASCII letters, digits, "-", "_" and ".".
bool NomeArquivoExternoValido(const std::string& nome);

class TZIVuDFe : public TZIVuDFeOwner {
 public:
  // A factory of the configuration: the component creates its configuration through it once,
  // with itself as the owner (the Reinf component gives TConfiguracoesReinf).
  using TCriarConfiguracoes = std::function<std::unique_ptr<TConfiguracoes>(TZIVuDFe& Owner)>;

  // With no factory the configuration is a base TConfiguracoes.
  explicit TZIVuDFe(const TCriarConfiguracoes& CriarConfiguracoes = nullptr);
  ~TZIVuDFe() override;
  TZIVuDFe(const TZIVuDFe&) = delete;
  TZIVuDFe& operator=(const TZIVuDFe&) = delete;

  virtual std::string ClassName() const { return "TZIVuDFe"; }
  // Model name and document namespace; empty in the base.
  std::string GetNomeModeloDFe() const override { return {}; }
  virtual std::string GetNameSpaceURI() const { return {}; }

  TDFeSSL& SSL() override { return *FSSL; }
  TConfiguracoes& Configuracoes() { return *FConfiguracoes; }

  // Writes an XML file (see ZIVuDFe.cpp for the rules). Failures go through GerarException with
  // "Erro ao salvar."; the result is false only when the log hook handled the failure.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "",
              bool ConteudoEhUTF8 = true);

  // Passes Msg to OnGerarLog (when both are present); Tratado starts false.
  void FazerLog(const std::string& Msg, bool& Tratado);
  // Logs "ERRO: " + message and, unless the log hook handled it, raises EZIVuDFeException with
  // Msg followed, when E is given, by "\r\n" and E's message.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);

  // A log line marked for display that no hook handled, with WebServices.Visualizar on. Written
  // to standard error here; a window shows it in a message box.
  virtual void ExibirMensagem(const std::string& Msg);

  TDFeGerarLogEvent OnGerarLog;
  TDFeTransmitEvent OnTransmit;
  TDFeTransmitErrorEvent OnTransmitError;
  TDFeStatusChangeEvent OnStatusChange;

 private:
  // The facade first: the configuration, made next, hands it its settings, and ends first.
  std::unique_ptr<TDFeSSL> FSSL;
  std::unique_ptr<TConfiguracoes> FConfiguracoes;
};
