// The tip the main window shows under a pressed cell of its word grid: a
// borderless box of one or two centred lines (a word and its transcription)
// in the tip fonts and colour of the global preferences.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

class TTipsWindow : public QWidget {
  Q_OBJECT
 public:
  // Created hidden, as a child of `owner` (the main window), in mode 1.
  explicit TTipsWindow(QWidget* owner);
  TTipsWindow(const TTipsWindow&) = delete;
  TTipsWindow& operator=(const TTipsWindow&) = delete;

  // Mode 1: input tip (over a KeyWord cell), input tip fonts and colour;
  // any other mode: output tip. Lines are cp1251, cut to 255; an empty line
  // is not drawn. Answers the mode.
  uint8_t SetTipsText(uint8_t mode, const std::string& line1, const std::string& line2);
  // Enlarges width and height so both lines, with a blank on each side, fit
  // in the fonts of `mode` (the mode given to SetTipsText).
  void AdjustTipsSize(uint8_t mode, int& width, int& height) const;
  // Places the tip in its parent's client coordinates and shows it.
  void ShowTipsAt(int left, int top, int width, int height);
  void HideTips();

  const std::string& Line1() const { return line1_; }
  const std::string& Line2() const { return line2_; }
  uint8_t Mode() const { return mode_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string line1_;  // the word (translation or key word), cp1251
  std::string line2_;  // the transcription, drawn in a charset-0 font
  uint8_t mode_ = 1;
};
