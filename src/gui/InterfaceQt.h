// What the window model shows to a person, as Qt windows: information and error boxes with the exact
// texts ("\r" as line breaks), the wait window, the two XML views, the certificate list dialog, the
// PFX file dialog and yes/no questions. Every dialog is modal over the main window and tells it when
// it closes (the main window's activation runs then, as it does when a dialog of the program closes).
// The model may call from its worker thread: every call is carried out on the GUI thread.
#pragma once

#include <QPointer>
#include <QString>

#include "InterfaceUsuario.h"

class QWidget;

namespace gui {

class TJanelaPrincipal;
class TfrmAguarde;
class TfrSelecionarCertificado;

class TInterfaceQt : public app::TInterfaceUsuario {
 public:
  TInterfaceQt();
  ~TInterfaceQt() override;
  void SetJanela(TJanelaPrincipal* janela);

  void Informacao(const std::string& texto) override;
  void Erro(const std::string& texto) override;
  void Aguarde(const std::string& texto) override;
  void Progresso(const std::string& etapa) override;
  void MostrarXML(app::TNavegadorXML onde, const std::string& arquivo) override;
  bool SelecionarCertificado(app::TGradeCertificados& grade) override;
  std::string EscolherArquivoPFX() override;
  bool Confirmar(const std::string& pergunta) override;

  // The box title: the program's name.
  static QString Titulo();
  // The text of a box: "\r\n" and a lone "\r" become line breaks.
  static QString TextoCaixa(const std::string& texto);

  TfrmAguarde* JanelaAguarde() const;
  TfrSelecionarCertificado* DialogoCertificados() const;

 private:
  // Runs a modal dialog between the main window's InicioModal and FimModal.
  template <class F>
  auto Modal(F&& abrir);
  // Runs `mostrar` on the GUI thread. Called from the worker, the window first mirrors the model
  // (which stands still until `mostrar` returns), so what is shown comes with the model's state.
  template <class F>
  auto NaJanela(F&& mostrar);
  QWidget* Pai() const;
  void MostrarAguarde(const std::string& texto);
  TJanelaPrincipal* janela_ = nullptr;
  // Both are children of the main window once it exists (it may go first at the end).
  QPointer<TfrmAguarde> aguarde_;
  QPointer<TfrSelecionarCertificado> certificados_;
  bool cursorOcupado_ = false;
};

}  // namespace gui
