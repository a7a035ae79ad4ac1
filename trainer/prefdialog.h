// The preferences dialog: edits a private copy of the global preferences
// (screen and tip fonts, tips, print layout, training, sounds) and hands the
// copy back to the global record only on "Да" with every entry valid.
#pragma once

#include <QDialog>
#include <QLabel>
#include <functional>
#include <string>
#include <vector>

#include "preferences.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TSpinEdit;
class TZephLabel;

// The seams to the platform's font and colour dialogs: start from the value
// given, answer true and the chosen value when confirmed. An empty function
// restores the real dialogs (QFontDialog, QColorDialog).
using TPreferanceFontChooser = std::function<bool(QWidget* owner, FontSpec& font)>;
using TPreferanceColorChooser = std::function<bool(QWidget* owner, TColor& color)>;
void SetPreferanceFontChooser(TPreferanceFontChooser chooser);
void SetPreferanceColorChooser(TPreferanceColorChooser chooser);

// A sunken panel of the dialog. It carries a FontSpec (charset and colour
// included, which a QFont cannot hold) and a colour, and reports double clicks.
class TPreferancePanel : public QLabel {
  Q_OBJECT
 public:
  explicit TPreferancePanel(QWidget* parent = nullptr);

  const FontSpec& PanelFont() const { return font_; }
  // The panel draws its caption in `font`.
  void SetPanelFont(const FontSpec& font);
  TColor PanelColor() const { return color_; }
  // The panel's background.
  void SetPanelColor(TColor color);

  std::function<void(QObject* sender)> OnDblClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  FontSpec font_;
  TColor color_ = clBtnFace;
};

class TPreferanceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TPreferanceDialog(QWidget* owner = nullptr);
  ~TPreferanceDialog() override;
  TPreferanceDialog(const TPreferanceDialog&) = delete;
  TPreferanceDialog& operator=(const TPreferanceDialog&) = delete;

  // The private copy the dialog edits.
  TPreferances& PrefCopy() { return copy_; }
  int HelpContext() const { return helpContext_; }

  QTabWidget* PageControl;

  // "Шрифты"
  TPreferancePanel* InputFontPanel;
  QPushButton* InputFontBitBtn;
  TPreferancePanel* InputFontSamplePanel;
  TPreferancePanel* OutputFontPanel;
  QPushButton* OutputFontBitBtn;
  TPreferancePanel* OutputFontSamplePanel;

  // "Подсказки"
  QTabWidget* TipsPageControl;
  QCheckBox* InputTipsTranslationChkBox;
  QCheckBox* InputTipsTranscriptionChkBox;
  TPreferancePanel* InputTipsTranslationFontPanel;
  QPushButton* InputTipsTranslationFontBtn;
  TPreferancePanel* InputTipsTranslationSamplePanel;
  TPreferancePanel* InputTipsTranscriptionFontPanel;
  QPushButton* InputTipsTranscriptionFontBtn;
  TPreferancePanel* InputTipsTranscriptionSamplePanel;
  TPreferancePanel* InputTipsColorPanel;
  QPushButton* InputTipsColorBtn;
  QCheckBox* ShowKeyWordInOutputTipsCheckBox;
  QCheckBox* ShowTranscriptionInOutputTipsCheckBox;
  TPreferancePanel* OutputTipsTranslationFontPanel;
  QPushButton* OutputTipsTranslationFontBtn;
  TPreferancePanel* OutputTipsTranslationSamplePanel;
  TPreferancePanel* OutputTipsTranscriptionFontPanel;
  QPushButton* OutputTipsTranscriptionFontBtn;
  TPreferancePanel* OutputTipsTranscriptionSamplePanel;
  TPreferancePanel* OutputTipsColorPanel;
  QPushButton* OutputTipsColorBtn;

  // "Печать"
  QTabWidget* PrintPageControl;
  QLineEdit* LeftFiledValueEdit;
  QLineEdit* RightFiledValueEdit;
  QLineEdit* TopFiledValueEdit;
  QLineEdit* BottomFiledValueEdit;
  QLineEdit* CellWidthEdit;
  QLineEdit* CellHeightEdit;
  QCheckBox* PrnCaptionChkBox;
  QCheckBox* PrnInputWordChkBox;
  QCheckBox* PrnOutputWordChkBox;
  QCheckBox* PrnTranscriptionChkBox;
  TPreferancePanel* PrnTitleFontPanel;
  QPushButton* PrnTitleFontBtn;
  TPreferancePanel* PrnKeyWordFontPanel;
  QPushButton* PrnKeyWordFontBtn;
  TPreferancePanel* PrnTranslateFontPanel;
  QPushButton* PrnTranslateFontBtn;
  TPreferancePanel* PrnTranscriptionFontPanel;
  QPushButton* PrnTranscriptionFontBtn;

  // "Тренинг"
  QTabWidget* TrainingPageControl;
  TSpinEdit* TimeLimitSpinEdit;
  TZephLabel* TimeLimitLabel;
  TZephLabel* NoTimeLimitLabel;
  QCheckBox* CheckOnChangingBlockChkBox;
  QCheckBox* RandomSortInBlockChkBox;
  QCheckBox* CheckAfterAnswerChkBox;
  QCheckBox* CheckByUserReqwestChkBox;
  QCheckBox* NoPreviosButtonChkBox;
  QCheckBox* KeepFiledLinkChkBox;
  QGroupBox* TrainingTipsRGrp;
  QButtonGroup* TrainingTipsItems;
  QGroupBox* TrainLevelRGrp;
  QButtonGroup* TrainLevelItems;

  // "Звук"
  QCheckBox* SoundToTipsChkBox;
  QCheckBox* SoundToRightMouseChkBox;
  QCheckBox* SoundToTreningChkBox;

  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;
  QPushButton* DefaultBitBtn;

  void OnCreateDialog();
  void OnDestroyDialog();
  void OnChangeFont(QObject* sender);
  void OnChangeColor(QObject* sender);
  // Lets through backspace, ",", "." and the digits; other keys become 0.
  void CheckFloatInput(QObject* sender, QChar& key);
  void OnOkButton();
  void OnCancelButton();
  void OnDefaultButton();
  void OnHelpButtonClick();

  void LoadFontsPage();
  void LoadTipsPage();
  void LoadPrintPage();
  void LoadTrainingPage();
  void LoadSoundPage();
  // Controls to the copy; `error` is left empty when all is well.
  void SaveFontsPage(std::string& error);
  void SaveTipsPage(std::string& error);
  void SavePrintPage(std::string& error);
  void SaveTrainingPage(std::string& error);
  void SaveSoundPage(std::string& error);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A font button, its panel, the panel that holds the font (the example
  // panel, or the panel itself for the print fonts) and the copy's field.
  struct FontBinding {
    QPushButton* Button;
    TPreferancePanel* Panel;
    TPreferancePanel* Holder;
    FontSpec TPreferances::*Field;
  };
  struct ColorBinding {
    QPushButton* Button;
    TPreferancePanel* Panel;
    TColor TPreferances::*Field;
  };

  void BuildFontsPage();
  void BuildTipsPages();
  void BuildPrintPages();
  void BuildTrainingPages();
  void BuildSoundPage();
  void BuildButtons();
  // One row of a font panel and its button. With `sample` the font is held by
  // a new example panel, put into the row when `sampleBeside`.
  QWidget* FontRow(TPreferancePanel*& panel, QPushButton*& button, TPreferancePanel** sample,
                   const QString& buttonText, FontSpec TPreferances::*field, bool sampleBeside = false);
  QWidget* ColorRow(TPreferancePanel*& panel, QPushButton*& button, TColor TPreferances::*field);
  void ShowFont(const FontBinding& b, const FontSpec& font);
  void LoadFont(FontSpec TPreferances::*field);

  TPreferances copy_;
  int helpContext_ = 0;
  QString helpFile_;
  std::vector<FontBinding> fonts_;
  std::vector<ColorBinding> colors_;
};

// Runs the dialog modally; on "Да" the copy replaces the global record
// `Preferances` and the answer is true; otherwise the record is untouched.
bool ExecutePreferanceDialog(QWidget* owner);
