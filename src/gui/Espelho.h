// The views mirror the window model: each Qt widget is paired with the model's control of the same
// name. Atualizar() writes every widget from the model (checked, enabled, visible, texts) without
// firing the widgets' signals; what the user changes goes back to the model through `encaminhar`,
// which runs the model's setter or handler and then mirrors the model again.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Controles.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace gui {

class TEspelho {
 public:
  using Encaminhar = std::function<void(const std::function<void()>&)>;
  explicit TEspelho(Encaminhar encaminhar) : encaminhar_(std::move(encaminhar)) {}

  // The widget's objectName becomes the control's name.
  void Caixa(app::TCheckBox& m, QCheckBox* w);
  // `rotulo` (may be null) shows the field's caption and follows its visibility.
  void Campo(app::TEdit& m, QLineEdit* w, QLabel* rotulo);
  void Rotulo(app::TLabel& m, QLabel* w);
  // Caption, enabled and visible of a button or a group.
  void Controle(app::TControle& m, QWidget* w);
  void Grupo(app::TRadioGroup& m, QGroupBox* w, QButtonGroup* itens);
  void Lista(app::TComboBox& m, QComboBox* w, QLabel* rotulo);
  void Memo(app::TMemo& m, QPlainTextEdit* w);
  void Paginas(app::TPageControl& m, QTabWidget* w);
  // The four panels as labels, in order.
  void Status(app::TStatusBar& m, QStatusBar* w, const std::array<QLabel*, 4>& paineis);

  // Model -> widgets.
  void Atualizar();
  // Selections the model asked for (the whole text after a refused value); run after the focus moved.
  void AplicarSelecoes();

 private:
  void Comum(app::TControle& m, QWidget* w);
  void Enviar(const std::function<void()>& acao);
  Encaminhar encaminhar_;
  bool atualizando_ = false;
  std::vector<std::function<void()>> atualizacoes_;
  std::vector<std::function<void()>> selecoes_;
};

}  // namespace gui
