// The trainer's about box: the product, its version, where to ask, the parts
// of the product page by page and the material the base dictionary draws on.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TZephMemo;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 4;

  explicit TAboutBox(QWidget* owner);

  // Shows page `PageIndex`, clamped to 0..kPageCount - 1 first.
  void ShowAuthorPage();
  void OnBackAutors();
  void OnNextAutors();

  int PageIndex = 0;
  QLabel* LogoImage;
  QLabel* LogoLabel;  // title and version
  QTabWidget* PageControl;
  QLabel* SupportLabel;
  QLabel* PhotoImage;
  QTextEdit* AuthorRichEdit;
  QToolButton* BackSpeedButton;  // "<<"
  QToolButton* NextSpeedButton;  // ">>"
  TZephMemo* LiteratureMemo;
  QPushButton* OkBitBtn;  // "Готово", result 2

  void reject() override;
};

void ShowAboutBox(QWidget* owner);
