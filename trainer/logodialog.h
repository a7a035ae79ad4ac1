// The splash window shown while the trainer starts: a borderless box on top
// of the other windows with the product's picture and three raised labels.
#pragma once

#include <QWidget>

class TZephLabel;

// The picture of the splash, painted rather than loaded.
class TLogoPicture : public QWidget {
  Q_OBJECT
 public:
  explicit TLogoPicture(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Repaints the picture whenever the form paints.
  void OnLogoPaint(const QRegion& painted);
};

class TLogoDialog : public QWidget {
  Q_OBJECT
 public:
  // A top-level window owned by `owner`, centred on the screen, hidden.
  explicit TLogoDialog(QWidget* owner = nullptr);

  QWidget* LogoPanel;  // the lowered panel
  TLogoPicture* LogoImage;
  TZephLabel* ProductLabel;  // "Lexorin 2005"
  TZephLabel* TitleLabel;    // "Тренинг лексического запаса"
  TZephLabel* CompanyLabel;  // "KAVREL SOFTWARE HOUSE"

  // Shows the splash and paints it at once, before the event loop runs.
  void ShowAndPaint();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Repaints the picture whenever the form paints.
  void OnLogoPaint(const QRegion& painted);
};
