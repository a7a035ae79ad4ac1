// The background trainer's about box: the product, its version and its parts.
#pragma once

#include <QDialog>

class QLabel;
class QTabWidget;
class QTextEdit;
class QToolButton;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* owner);

  void ShowAuthorPage();
  void OnBackAutors();
  void OnNextAutors();

  int PageIndex = 0;
  QTabWidget* Pages;
  QLabel* LogoLabel;
  QLabel* PhotoImage;
  QTextEdit* RichEdit;
  QToolButton* BackSpeedButton;
  QToolButton* NextSpeedButton;
};

void ShowAboutBox(QWidget* owner);
