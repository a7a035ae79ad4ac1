// A four-function pocket calculator that opens under a drop-down box: a
// one-line display and 19 self-drawn buttons, worked with the mouse or with
// the keys the open box passes on. Opened it shows the box's text; closed
// with acceptance its display becomes the box's text.
#pragma once

#include <array>
#include <functional>

#include "calcengine.h"
#include "dropdown.h"

using TCalculatorError = std::function<void(QObject* Sender, bool& Handled)>;

// Button rectangles in client coordinates (23 x 23 each), by TCalcButton.
QRect CalcButtonRect(TCalcButton b);
// The button under a point, or -1.
int CalcButtonAt(const QPoint& p);

class TCalculatorPopup : public TPopUpControl {
  Q_OBJECT
 public:
  explicit TCalculatorPopup(TDropDownBox* box);

  void AfterCloseUp() override {}
  void AfterAccept() override {}
  void BeforeDropDown() override;
  void PopupKeyDown(uint16_t& key, TShiftState shift) override;

  const std::string& CalcDisplay() const { return engine_.Display(); }
  void SetCalcDisplay(const std::string& s) { engine_.SetDisplay(CutTo(s, 255)); }
  const std::string& CalcSavedDisplay() const { return engine_.SavedDisplay(); }
  TColor DisplayColor() const { return displayColor_; }
  void SetDisplayColor(TColor c) { displayColor_ = c; }
  TCalculatorError OnError;  // the owner's, copied at each drop-down; never raised
  TCalcEngine& Engine() { return engine_; }
  bool ButtonRaised(TCalcButton b) const { return raised_[b]; }

  void CalcEvaluate() { engine_.Evaluate(); }
  // Runs a button's action as a click on it does.
  void PerformButton(TCalcButton b);

  // How long a key shows its button pressed.
  static constexpr int KeyPressLookMs = 100;

 protected:
  virtual void DrawFrame(QPainter& p, const QRect& r);
  virtual void PaintDisplay(QPainter& p);
  virtual void PaintButtons(QPainter& p);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void SetRaised(TCalcButton b, bool raised);

  TCalcEngine engine_;
  std::array<bool, cbCount> raised_;
  QFont buttonFont_;
  TColor displayColor_ = clWindow;
};

// An edit box with its own calculator pop-up.
class TCalcComboBox : public TDropDownBox {
  Q_OBJECT
 public:
  explicit TCalcComboBox(QWidget* parent = nullptr);

  TCalculatorPopup* CalcPopup() const { return calc_; }
  TCalculatorError OnError;

  QRect GetEditRect() override;
  void DropDown() override;
  void CloseUp(bool accept) override;
  // Puts the saved text back and closes without accepting.
  virtual void CancelDropDown();

 protected:
  void DoExit() override;

 private:
  TCalculatorPopup* calc_;
};
