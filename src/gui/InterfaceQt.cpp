/*
 * Carries out the model's user-interface calls on the GUI thread. `NaJanela` hops to that thread
 * and, when the caller was elsewhere, first mirrors the model into the window. `Modal` also
 * brackets a dialog with the main window's `InicioModal` and `FimModal`, and `FimModal` may run
 * the model's activation. The certificate dialog exists from construction and the wait window only
 * while a wait message is shown. Both are held by `QPointer`, so they read as null once the main
 * window, as their parent, has destroyed them. `Pai` lends the main window as a parent only while
 * it is visible.
 */
#include "InterfaceQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "DialogoCertificados.h"
#include "ExecucaoConsole.h"
#include "JanelaAguarde.h"
#include "JanelaPrincipal.h"
#include "SegundoPlano.h"

namespace gui {

// Created without a parent; `SetJanela` later places it under the main window.
TInterfaceQt::TInterfaceQt() : certificados_(new TfrSelecionarCertificado) {}

// `data()` is null when the parent already destroyed the window, and deleting null does nothing.
// The busy cursor pushed by `MostrarAguarde` is popped here if it is still set.
TInterfaceQt::~TInterfaceQt() {
  delete aguarde_.data();
  delete certificados_.data();
  if (cursorOcupado_) QApplication::restoreOverrideCursor();
}

void TInterfaceQt::SetJanela(TJanelaPrincipal* janela) {
  janela_ = janela;
  // The dialog, created at start, opens centred over the main window.
  if (certificados_) certificados_->setParent(janela, certificados_->windowFlags());
  // Passing the current flags keeps both as separate dialog windows; `setParent` with a widget
  // alone would reset the flags.
  if (aguarde_) aguarde_->setParent(janela, aguarde_->windowFlags());
}

TfrmAguarde* TInterfaceQt::JanelaAguarde() const {
  return aguarde_;
}
TfrSelecionarCertificado* TInterfaceQt::DialogoCertificados() const {
  return certificados_;
}

QString TInterfaceQt::Titulo() {
  return "Tavo EFD-REINF";
}

QString TInterfaceQt::TextoCaixa(const std::string& texto) {
  return QString::fromStdString(app::TInterfaceConsole::QuebrasDeLinha(texto));
}

QWidget* TInterfaceQt::Pai() const {
  // With no main window, or a hidden one, the boxes open without a parent.
  return janela_ && janela_->isVisible() ? static_cast<QWidget*>(janela_) : nullptr;
}

template <class F>
auto TInterfaceQt::Modal(F&& abrir) {
  return NaJanela([&] {
    // Without a main window the dialog runs with no modal bracket.
    if (!janela_) return abrir();
    janela_->InicioModal();
    auto r = abrir();
    janela_->FimModal();
    return r;
  });
}

template <class F>
auto TInterfaceQt::NaJanela(F&& mostrar) {
  // Tested on the calling thread, before the hop; inside the lambda it would always report the GUI
  // thread.
  const bool doTrabalho = !NaLinhaDaJanelaAgora();
  return NaLinhaDaJanela([&] {
    if (doTrabalho && janela_) janela_->Espelhar();
    return mostrar();
  });
}

void TInterfaceQt::Informacao(const std::string& texto) {
  Modal([&] {
    QMessageBox caixa(QMessageBox::Information, Titulo(), TextoCaixa(texto), QMessageBox::Ok, Pai());
    caixa.setObjectName("caixaInformacao");
    return caixa.exec();
  });
}

void TInterfaceQt::Erro(const std::string& texto) {
  Modal([&] {
    QMessageBox caixa(QMessageBox::Critical, Titulo(), TextoCaixa(texto), QMessageBox::Ok, Pai());
    caixa.setObjectName("caixaErro");
    return caixa.exec();
  });
}

bool TInterfaceQt::Confirmar(const std::string& pergunta) {
  return Modal([&] {
    QMessageBox caixa(QMessageBox::Question, Titulo(), TextoCaixa(pergunta),
                      QMessageBox::Yes | QMessageBox::No, Pai());
    caixa.setObjectName("caixaConfirmacao");
    caixa.button(QMessageBox::Yes)->setText("&Sim");
    caixa.button(QMessageBox::No)->setText("&Não");
    // No is the default, so Enter declines.
    caixa.setDefaultButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
  });
}

void TInterfaceQt::Aguarde(const std::string& texto) {
  NaJanela([&] { MostrarAguarde(texto); });
}

void TInterfaceQt::Progresso(const std::string& etapa) {
  NaJanela([&] {
    if (aguarde_) aguarde_->Etapa(QString::fromStdString(etapa));
  });
}

void TInterfaceQt::MostrarAguarde(const std::string& texto) {
  // An empty text closes and destroys the wait window and pops the busy cursor; with no window
  // open it does nothing.
  if (texto.empty()) {
    if (!aguarde_) return;
    aguarde_->close();
    delete aguarde_.data();
    if (cursorOcupado_) QApplication::restoreOverrideCursor();
    cursorOcupado_ = false;
    return;
  }
  // The cursor is pushed once per wait window and popped once when it closes; `cursorOcupado_`
  // keeps the pushes from stacking.
  if (!aguarde_) {
    aguarde_ = new TfrmAguarde(janela_);
    if (!cursorOcupado_) QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorOcupado_ = true;
  }
  aguarde_->Mostrar(QString::fromStdString(texto));
}

void TInterfaceQt::MostrarXML(app::TNavegadorXML onde, const std::string& arquivo) {
  NaJanela([&] {
    if (janela_) janela_->MostrarXML(onde, QString::fromStdString(arquivo));
  });
}

bool TInterfaceQt::SelecionarCertificado(app::TGradeCertificados& grade) {
  return Modal([&] { return certificados_->Selecionar(grade); });
}

std::string TInterfaceQt::EscolherArquivoPFX() {
  return Modal([&] {
    // A cancelled file dialog yields an empty string.
    return QFileDialog::getOpenFileName(Pai(), "Abrir", QString(), "Arquivos PFX (*.pfx)").toStdString();
  });
}

}  // namespace gui
