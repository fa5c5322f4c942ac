// Everything the window model shows to a person goes through this interface: the Qt window, the
// headless console and the tests each plug in their own. Texts are exact, "\r" and "\n" included;
// a front end shows them as line breaks.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace app {

// One certificate of the store as the selection dialog lists it.
struct TLinhaCertificado {
  std::string NumeroSerie, RazaoSocial, CNPJ, Validade, Certificadora;
};

// The dialog "Selecionar Certificado Digital": its grid, kept between openings.
struct TGradeCertificados {
  static constexpr int Larguras[5] = {220, 250, 120, 80, 150};
  static constexpr const char* Titulos[5] = {"Num.Série", "Razão Social", "CNPJ", "Validade",
                                             "Certificadora"};
  std::vector<TLinhaCertificado> Linhas;
  int LinhaAtual = -1;
};

enum class TNavegadorXML { Envio, Retorno };

class TInterfaceUsuario {
 public:
  virtual ~TInterfaceUsuario() = default;
  // Information box with one OK button; returns when confirmed.
  virtual void Informacao(const std::string& texto) = 0;
  // The standard error box of a workflow that raised an error.
  virtual void Erro(const std::string& texto) = 0;
  // Shows the wait window with the text; an empty text closes it.
  virtual void Aguarde(const std::string& texto) = 0;
  // The step a long work is at, shown under the wait window's text while it is open ("Lote 1 de 2:
  // consulta 3"); nothing by default.
  virtual void Progresso(const std::string& /*etapa*/) {}
  // Displays an XML file in one of the two views.
  virtual void MostrarXML(TNavegadorXML onde, const std::string& arquivo) = 0;
  // The certificate list dialog, modal: true on "&Confirmar" (grade.LinhaAtual chosen).
  virtual bool SelecionarCertificado(TGradeCertificados& grade) = 0;
  // A file dialog for "Arquivos PFX|*.pfx"; empty when cancelled.
  virtual std::string EscolherArquivoPFX() = 0;
  // A yes/no question; true for yes.
  virtual bool Confirmar(const std::string& pergunta) = 0;
  // A note for whoever reads the run's log, never a box: an unattended run must not wait for a
  // click. Standard error unless the front end keeps a log of its own.
  virtual void Nota(const std::string& texto);
};

// Thrown by the model to end the program; the front end unwinds to its loop and exits with Codigo.
class EEncerramento : public std::exception {
 public:
  explicit EEncerramento(int codigo) : Codigo(codigo) {}
  const char* what() const noexcept override { return "encerramento do programa"; }
  int Codigo;
};

// Exit codes of the program (also the headless runner's).
enum TCodigoSaida : int {
  csSucesso = 0,
  csInicio = 1,         // start-up or usage error
  csDados = 2,          // stopped for data or validation: nothing to send, missing company data
  csServico = 3,        // the service did not answer "SUCESSO", or the closing is still processing
  csTransmissao = 4,    // signing or transport error
  csGravacaoLocal = 5,  // a local write failed after the service accepted (kept for the next start)
  csPendente = 6        // the outcome of a post is not known yet: recorded, confirmed by the next start
};

}  // namespace app
