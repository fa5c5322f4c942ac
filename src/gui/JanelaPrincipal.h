// The main window "Tavo EFD-REINF" as Qt widgets over the window model TfrmPrincipal. The widgets
// only mirror the model (every widget's objectName is its control's name) and forward what the user
// does to the model's setters and handlers; the window's life cycle follows the model's: creation,
// display, activation each time the window becomes active (also when one of the program's dialogs
// closes), and the end of the program when the model throws EEncerramento.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Espelho.h"
#include "InterfaceUsuario.h"
#include "sPrincipal.h"

class QKeyEvent;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace gui {

class TTecladoEnter;
class TVisualizadorXML;

class TJanelaPrincipal : public QWidget {
  Q_OBJECT
 public:
  explicit TJanelaPrincipal(app::TfrmPrincipal& modelo);
  ~TJanelaPrincipal() override;

  // Creation, display and the event loop; returns the program's exit code.
  int Executar();
  // FormCreate (the skin is applied after it); false when the program ended there.
  bool Criar();

  // Runs a model call for the user, on a worker thread while the window keeps painting (the user's
  // input to the window is dropped meanwhile): refused while a workflow runs or after the end; a call
  // that arrives while another one runs (an activation, a field's validation) waits for its end. An
  // end of the program stops the window, any other error shows the standard error box; then the
  // widgets mirror the model and the focus goes where the model put it.
  void Encaminhar(const std::function<void()>& acao);
  // The widgets mirror the model now. Only where the model stands still: between calls, or while the
  // worker waits for something it asked the window to show.
  void Espelhar();
  // A model call is running on the worker.
  bool Trabalhando() const { return trabalhando_; }
  // Close box, Escape and "&Fechar".
  void Fechar();

  // What runs once, after the first activation (the command line's actions).
  std::function<void()> AposPrimeiraAtivacao;
  // How the end of the program is carried out; by default the event loop ends with the code.
  std::function<void(int)> AoEncerrar;
  bool Encerrado() const { return encerrado_; }
  int CodigoSaida() const { return codigo_; }

  // The program's dialogs are modal: the window is not deactivated by them, and the activation their
  // closing brings runs as soon as they close, before the handler that opened them goes on.
  void InicioModal() { ++modais_; }
  void FimModal();

  void MostrarXML(app::TNavegadorXML onde, const QString& arquivo);
  TVisualizadorXML* XMLEnvio() const { return mmoXMLEnv_; }
  TVisualizadorXML* XMLRetorno() const { return mmoXMLRet_; }
  app::TfrmPrincipal& Modelo() { return f_; }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  // Building the widgets, one part each.
  QWidget* CriarAbaEventos();
  QWidget* CriarAbaFechamento();
  QWidget* CriarAbaConfiguracoes();
  void CriarRodape(QVBoxLayout* layout);
  void DefinirOrdemTab();

  void Ativar();
  // Runs the model call on the worker, then mirrors; the calls that waited for it follow.
  void Executar(const std::function<void()>& acao);
  void Encerrar(int codigo);
  void AplicarFoco();
  void SaidaCampo(bool (app::TfrmPrincipal::*saida)());
  void ValidarSaida(bool (app::TfrmPrincipal::*saida)());
  bool TeclaPeriodo(QLineEdit* campo, app::TEdit& modelo, void (app::TfrmPrincipal::*filtro)(char&),
                    QKeyEvent* k);

  app::TfrmPrincipal& f_;
  TEspelho espelho_;
  QTabWidget* pagePrincipal_ = nullptr;
  TVisualizadorXML* mmoXMLEnv_ = nullptr;
  TVisualizadorXML* mmoXMLRet_ = nullptr;
  QLineEdit* edtCompFechamento_ = nullptr;
  QLineEdit* edtPrimeiraComp_ = nullptr;
  QLineEdit* edtCertDigital_ = nullptr;
  TTecladoEnter* teclado_ = nullptr;
  int modais_ = 0;
  bool ativa_ = false;             // the window is the active one (the program's dialogs aside)
  bool ativando_ = false;          // the model's activation is running
  bool primeiraAtivacao_ = false;  // the first activation has run
  bool mostrada_ = false;
  bool focoDoModelo_ = false;  // the focus is being moved by the model, not by the user
  bool encerrado_ = false;
  bool trabalhando_ = false;
  std::vector<std::function<void()>> adiadas_;  // calls that arrived while one ran
  int codigo_ = 0;
};

}  // namespace gui
