// The background trainer's display settings (in memory only, every start
// begins from the defaults) and their dialog.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class TSpinEdit;

constexpr uint8_t kShowSource = 1;
constexpr uint8_t kShowPhonetic = 2;
constexpr uint8_t kShowTranslate = 4;
constexpr uint8_t kShowSample = 8;

extern bool RandomizeData;       // show records in random order (false)
extern uint8_t ShowDataParts;    // which parts a record shows (15: all)
extern int32_t FrameInterval;    // milliseconds between records, after the sound (1500)

// Back to the defaults (tests).
void ResetBKSettings();

class TPreferancesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TPreferancesDialog(QWidget* owner);

  QCheckBox* RandomizeDataChkBox;
  QCheckBox* ShowKeyWordChkBox;
  QCheckBox* ShowPhoneticChkBox;
  QCheckBox* ShowTranslateChkBox;
  QCheckBox* ShowSampleChkBox;
  TSpinEdit* FriqwencySpinEdit;

 private:
  void OnOkButton();
  void OnGetHelp();
};

// Runs the dialog; true when closed with "Да".
bool ExecutePreferancesDialog(QWidget* owner);
