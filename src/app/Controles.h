// The state of the main window's controls, without any toolkit: what a control shows (caption,
// text), whether it is checked, enabled and visible. The Qt views mirror these values and
// forward what the user does to the window model; the headless runner and the tests change them
// through the same setters, so a change handler runs whoever makes the change.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

struct TControle {
  std::string Name;
  std::string Caption;
  bool Enabled = true;
  bool Visible = true;
};

// A check box; OnChange runs when the checked state really changes (checking an already
// checked box runs nothing), on checking and on unchecking alike.
struct TCheckBox : TControle {
  bool Checked() const { return checked_; }
  void SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (OnChange) OnChange();
  }
  std::function<void()> OnChange;

 private:
  bool checked_ = false;
};

struct TEdit : TControle {
  std::string Text;
  int MaxLength = 0;      // 0: no limit
  bool Password = false;  // shown masked
  bool ReadOnly = false;
  bool SelectAll = false;  // the whole text selected (after a validation message)
};

struct TLabel : TControle {};

struct TRadioGroup : TControle {
  std::vector<std::string> Items;
  int ItemIndex = -1;
};

struct TComboBox : TControle {
  std::vector<std::string> Items;
  int ItemIndex = -1;
  std::string Text() const {
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : "";
  }
};

// A memo; the observers see each line added and each clearing (the console prints them).
struct TMemo : TControle {
  const std::vector<std::string>& Lines() const { return lines_; }
  void Add(const std::string& linha) {
    lines_.push_back(linha);
    if (OnAdd) OnAdd(linha);
  }
  void Clear() {
    lines_.clear();
    if (OnClear) OnClear();
  }
  std::string Text() const {
    std::string t;
    for (const auto& l : lines_) t += l + "\r\n";
    return t;
  }
  std::function<void(const std::string&)> OnAdd;
  std::function<void()> OnClear;

 private:
  std::vector<std::string> lines_;
};

struct TTabSheet : TControle {
  bool TabVisible = true;
};

// Tabs in their order; ActivePage indexes Tabs.
struct TPageControl : TControle {
  std::vector<TTabSheet*> Tabs;
  int ActivePage = 0;
  void SetActive(const TTabSheet& t) {
    for (size_t i = 0; i < Tabs.size(); ++i)
      if (Tabs[i] == &t) ActivePage = static_cast<int>(i);
  }
  const TTabSheet* Active() const {
    return ActivePage >= 0 && ActivePage < static_cast<int>(Tabs.size()) ? Tabs[ActivePage] : nullptr;
  }
};

struct TStatusBar : TControle {
  std::string Panels[4];
};

}  // namespace app
