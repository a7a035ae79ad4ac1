/*
 * Paints a small child window with up to two centred lines on the background colour the
 * preferences give for its mode. A caller stores lines and mode with SetTipsText, lets
 * AdjustTipsSize enlarge its rectangle, then calls ShowTipsAt. Measuring and painting both go
 * through FirstLine and SecondLine, so they agree on font and decoding.
 */
#include "tipswindow.h"

#include <QFontMetrics>
#include <algorithm>
#include <QImage>
#include <QPainter>

#include "colors.h"
#include "cp1251.h"
#include "fontspec_qt.h"
#include "gridpainters.h"
#include "preferences.h"
#include "qtext.h"
#include "sampa.h"

namespace {

struct TipLine {
  QFont font;
  QColor color;
  QString text;
};

// Line 1 in the mode's first-line font, decoded as cp1251.
TipLine FirstLine(uint8_t mode, const std::string& s) {
  const FontSpec& spec = mode == 1 ? Preferances.InputTipsTranslationFont : Preferances.OutputTipsTranslationFont;
  return {ToQFont(spec), FontColor(spec), ToQString(s)};
}

// Line 2 in the mode's second-line font with its charset forced to 0: the
// bytes decode as cp1252, and a "Sampa" face the machine lacks is drawn as IPA.
TipLine SecondLine(uint8_t mode, const std::string& s) {
  const FontSpec& spec =
      mode == 1 ? Preferances.InputTipsTranscriptionFont : Preferances.OutputTipsTranscriptionFont;
  QFont font = ToQFont(spec);
  if (AnsiSameText(spec.Name, "Sampa")) return {TranscriptionFont(font), FontColor(spec), TranscriptionText(s)};
  return {font, FontColor(spec), ToQStringCp1252(s)};
}

}  // namespace

TTipsWindow::TTipsWindow(QWidget* owner) : QWidget(owner) {
  // Painting covers every pixel, so the background is never erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // A child hidden explicitly stays hidden when its parent is first shown.
  hide();
}

uint8_t TTipsWindow::SetTipsText(uint8_t mode, const std::string& line1, const std::string& line2) {
  line1_ = CutTo(line1, 255);
  line2_ = CutTo(line2, 255);
  mode_ = mode;
  return mode_;
}

// The incoming width and height act as minimums. With 80 by 20 given and lines measuring 95 by 16
// and 60 by 14, the result is 95 by 36 (16 + 14 + 6). The blanks are only measured, not painted,
// which leaves a margin around the centred text.
void TTipsWindow::AdjustTipsSize(uint8_t mode, int& width, int& height) const {
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  if (!line1_.empty()) {
    const TipLine l = FirstLine(mode, " " + line1_ + " ");
    const QFontMetrics fm(l.font);
    w1 = fm.horizontalAdvance(l.text);
    h1 = fm.height();
  }
  if (!line2_.empty()) {
    const TipLine l = SecondLine(mode, " " + line2_ + " ");
    const QFontMetrics fm(l.font);
    w2 = fm.horizontalAdvance(l.text);
    h2 = fm.height();
  }
  width = std::max({width, w1, w2});
  height = std::max(height, h1 + h2 + 6);
}

void TTipsWindow::ShowTipsAt(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  show();
  raise();  // above the grid it explains
  // A tip already visible in the same place would otherwise keep its old text.
  update();
}

void TTipsWindow::HideTips() { hide(); }

void TTipsWindow::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QImage bitmap(size(), QImage::Format_RGB32);
  {
    QPainter p(&bitmap);
    p.fillRect(bitmap.rect(), toQColor(mode_ == 1 ? Preferances.InputTipsColor : Preferances.OutputTipsColor));
    int y = 1;
    auto draw = [&](const TipLine& l, int top) {
      p.setFont(l.font);
      p.setPen(l.color);
      const QFontMetrics fm = p.fontMetrics();
      // A text 60 wide in a window 100 wide starts at 20; one wider than the window gets a
      // negative x and is cut at both ends.
      const int x = (width() - fm.horizontalAdvance(l.text)) / 2;
      p.drawText(x, top + fm.ascent(), l.text);
      return fm.height();
    };
    if (!line1_.empty()) y = draw(FirstLine(mode_, line1_), 0) + 1;
    if (!line2_.empty()) draw(SecondLine(mode_, line2_), y);
    QRect r = bitmap.rect();
    DrawSunkenField(p, r);
  }
  // The bitmap's painter has ended with its scope, so the finished image is copied in one step.
  QPainter(this).drawImage(0, 0, bitmap);
}
