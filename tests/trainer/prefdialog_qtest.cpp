// The preferences dialog: what it shows of the global record, what "Да" puts
// back (and only then), "Отмена" and "Сброс", the print page's checks, the
// measure edits' key filter, and the font and colour choosing.
#include <QApplication>
#include <QClipboard>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "colors.h"
#include "cp1251.h"
#include "fontspec_qt.h"
#include "help.h"
#include "messages.h"
#include "prefdialog.h"
#include "preferences.h"
#include "qtext.h"
#include "spinedit.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The size goes in through SetSize rather than a plain field. The tests read it back both as
// Size(), for the panel captions, and as Height, which is negative and whose magnitude is the
// pixel size of the sample font.
FontSpec MakeFont(const char* name, int size, TColor color, uint8_t style) {
  FontSpec f;
  f.Name = name;
  f.SetSize(size);
  f.Color = color;
  f.Style = style;
  return f;
}

// A record in which every field differs from the defaults.
TPreferances DistinctRecord() {
  // Starting from the defaults leaves no field unset before the values below are laid over them.
  // The tests compare whole records with ==, so a field added to TPreferances needs a value here
  // too, or a failure to save it can go unnoticed.
  TPreferances p;
  SetDefaultPreferances(p);
  // The bytes wrap at 256: index 8 gives 57, and index 264 gives 1849, which is 57 again. Both are
  // nonzero, so the test of "Да" can see them being zeroed. Index 300 gives 53, which differs from
  // the 0xEE planted in the copy there.
  for (size_t i = 0; i < p.Reserved.size(); ++i) p.Reserved[i] = static_cast<uint8_t>(i * 7 + 1);
  p.InputFont = MakeFont("DejaVu Serif", 14, clNavy, FontSpec::fsItalic);
  p.OutputFont = MakeFont("DejaVu Sans Mono", 11, clMaroon, 0);
  // The tips fields are bit sets. Here 1 ticks only the translation box and 2 would tick only the
  // transcription box, so one click on the empty box must give 3.
  p.InputTips = 1;
  p.InputTipsTranslationFont = MakeFont("Liberation Sans", 9, clGreen, FontSpec::fsBold);
  p.InputTipsTranscriptionFont = MakeFont("Liberation Serif", 20, clBlack, 0);
  // Three different bytes show up any swap of channels: TColor keeps red in the low byte, so this
  // is red 0x33, green 0x22, blue 0x11.
  p.InputTipsColor = 0x00112233;
  p.OutputTips = 2;
  p.OutputTipsTranslationFont = MakeFont("Liberation Mono", 13, clPurple, FontSpec::fsUnderline);
  p.OutputTipsTranscriptionFont = MakeFont("DejaVu Sans", 18, clTeal, 0);
  p.OutputTipsColor = 0x00445566;
  p.PrnTitleFont = MakeFont("Liberation Serif", 16, clBlack, FontSpec::fsBold | FontSpec::fsItalic);
  p.PrnKeyWordFont = MakeFont("Liberation Sans", 10, clBlack, 0);
  p.PrnTranslateFont = MakeFont("DejaVu Serif", 11, clBlack, 0);
  p.PrnTranscriptionFont = MakeFont("DejaVu Sans", 9, clBlack, FontSpec::fsBold);
  // These measures are exact binary fractions with at most two decimals, so they survive the trip
  // through the "2.50" style text and can be compared exactly.
  p.LeftField = 2.5f;
  p.RightField = 0.75f;
  p.TopField = 1.25f;
  p.BottomField = 3.0f;
  p.CellWidth = 4.5f;
  p.CellHeight = 0.25f;
  // 5 is 1 + 4, the caption and the output word. The input word is bit 2 and the transcription is
  // bit 8, both left clear.
  p.PrintFlags = 5;
  p.TimeLimit = 77;
  p.TrainingFlags = RandomSortInBlock | NoPreviosButton;
  p.TrainingTips = 2;
  p.TrainLevel = 1;
  p.Spare = 9;
  // 5 is 1 + 4, sound for tips and for training. Bit 2, the right mouse button, is clear.
  p.SoundFlags = 5;
  return p;
}

// Runs `action` on the modal preferences dialog once it is up.
struct ModalDriver {
  QObject guard;  // its destruction cancels pending polls
  bool ran = false;
  // Call this before ExecutePreferanceDialog, which blocks until the dialog closes. The zero timer
  // fires only once an event loop runs, and that is the dialog's own loop. Whatever the action
  // captures by reference must live until then.
  void arm(std::function<void(TPreferanceDialog&)> action) {
    QTimer::singleShot(0, &guard, [this, action] { poll(action, 300); });
  }
  // Looks for the dialog every 10 ms for up to 300 more tries, about three seconds. If it never
  // becomes the active modal widget, polling just stops and `ran` stays false, which is why the
  // tests check it.
  void poll(std::function<void(TPreferanceDialog&)> action, int tries) {
    if (auto* d = qobject_cast<TPreferanceDialog*>(QApplication::activeModalWidget())) {
      // Set before the action runs, so it tells that the dialog was reached, not that the action
      // got to its end.
      ran = true;
      action(*d);
    } else if (tries > 0) {
      QTimer::singleShot(10, &guard, [this, action, tries] { poll(action, tries - 1); });
    }
  }
};

// Goes through key events, unlike setText, so the text has to pass the edit's key filter as a
// user's typing would.
void Retype(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

}  // namespace

// The tests share the global Preferances record, the message responder and the two choosers.
// init() puts these into a known state before each test function and each data row, and cleanup()
// undoes it, so no test relies on the one before. errors_ collects the messages shown since the
// last clear.
class PrefDialogTest : public QObject {
  Q_OBJECT
  QStringList errors_;

 private slots:
  void init();
  void cleanup();
  void showsTheRecord();
  void okWritesTheControlsBack();
  void cancelEscAndResetThenCancelChangeNothing();
  void resetThenOkGivesTheDefaults();
  void measuresFollowTheDecimalSeparator_data();
  void measuresFollowTheDecimalSeparator();
  void firstBadMeasureIsReportedAndKeepsTheDialogOpen();
  void emptyPrintSetKeepsTheOtherPagesUnsaved();
  void measureEditsLetOnlyNumberKeysThrough();
  void fontChoosing();
  void colourChoosing();
  void timeLimitRange();
  void hiddenStageKeepsTrainLevel();
  void helpButtonOpensHelp();
};

void PrefDialogTest::init() {
  // The measures are shown and parsed with the default locale's separator, so the texts with a
  // point expected below need the C locale. This also undoes the Russian locale that a data row
  // may have left.
  QLocale::setDefault(QLocale::c());
  SetDefaultPreferances(Preferances);
  errors_.clear();
  // Messages are recorded as "caption|text" and answered at once with 1, so a refused "Да" returns
  // to the test instead of waiting on a message box.
  messages::setResponder([this](const messages::Request& r) {
    errors_ << r.caption + QLatin1Char('|') + r.text;
    return 1;
  });
  // A test that clicks a font button must first install its own chooser. Without one the run
  // aborts here rather than hanging in a native dialog that nobody closes.
  SetPreferanceFontChooser([](QWidget*, FontSpec&) {
    qFatal("the real font dialog must not open");
    return false;
  });
  SetPreferanceColorChooser([](QWidget*, TColor&) {
    qFatal("the real colour dialog must not open");
    return false;
  });
}

void PrefDialogTest::cleanup() {
  // The responder captures the test object, and the choosers set by tests often capture their
  // local variables by reference. They are dropped here because those locals are gone once the
  // test function has returned.
  messages::setResponder({});
  SetPreferanceFontChooser({});
  SetPreferanceColorChooser({});
  delete Help::window();
  ClearPreferances(Preferances);
  SetDefaultPreferances(Preferances);
}

// The dialog loads its controls in its constructor, so the global record has to be filled before
// `d` is created. The dialog is never shown here.
void PrefDialogTest::showsTheRecord() {
  Preferances = DistinctRecord();
  TPreferanceDialog d;
  QCOMPARE(d.windowTitle(), U("Предпочтения"));
  QCOMPARE(d.PageControl->currentIndex(), 0);
  QCOMPARE(d.PageControl->tabText(0), U("Шрифты"));
  QCOMPARE(d.HelpContext(), 4);

  // Font panels: "name size"; the example panels draw in the font itself.
  const std::tuple<TPreferancePanel*, TPreferancePanel*, FontSpec> screen[] = {
      {d.InputFontPanel, d.InputFontSamplePanel, Preferances.InputFont},
      {d.OutputFontPanel, d.OutputFontSamplePanel, Preferances.OutputFont},
      {d.InputTipsTranslationFontPanel, d.InputTipsTranslationSamplePanel, Preferances.InputTipsTranslationFont},
      {d.InputTipsTranscriptionFontPanel, d.InputTipsTranscriptionSamplePanel,
       Preferances.InputTipsTranscriptionFont},
      {d.OutputTipsTranslationFontPanel, d.OutputTipsTranslationSamplePanel, Preferances.OutputTipsTranslationFont},
      {d.OutputTipsTranscriptionFontPanel, d.OutputTipsTranscriptionSamplePanel,
       Preferances.OutputTipsTranscriptionFont},
  };
  for (const auto& [panel, sample, font] : screen) {
    QCOMPARE(panel->text(), ToQString(font.Name) + " " + QString::number(font.Size()));
    QCOMPARE(sample->text(), QStringLiteral("Example"));
    QVERIFY(sample->PanelFont() == font);
    QCOMPARE(sample->font().family(), ToQString(font.Name));
    // A negative Height gives the character height in pixels, so its sign is turned for Qt's
    // pixelSize.
    QCOMPARE(sample->font().pixelSize(), -font.Height);
    QCOMPARE(sample->palette().color(QPalette::WindowText), toQColor(font.Color));
  }
  QCOMPARE(d.InputFontPanel->text(), QStringLiteral("DejaVu Serif 14"));
  QVERIFY(d.InputFontSamplePanel->font().italic());
  // Print font panels show the caption in their own font.
  const std::pair<TPreferancePanel*, FontSpec> print[] = {{d.PrnTitleFontPanel, Preferances.PrnTitleFont},
                                                          {d.PrnKeyWordFontPanel, Preferances.PrnKeyWordFont},
                                                          {d.PrnTranslateFontPanel, Preferances.PrnTranslateFont},
                                                          {d.PrnTranscriptionFontPanel, Preferances.PrnTranscriptionFont}};
  for (const auto& [panel, font] : print) {
    QCOMPARE(panel->text(), ToQString(font.Name) + " " + QString::number(font.Size()));
    QVERIFY(panel->PanelFont() == font);
    QCOMPARE(panel->font().family(), ToQString(font.Name));
  }
  QVERIFY(d.PrnTitleFontPanel->font().bold() && d.PrnTitleFontPanel->font().italic());

  QVERIFY(d.InputTipsTranslationChkBox->isChecked());
  QVERIFY(!d.InputTipsTranscriptionChkBox->isChecked());
  QVERIFY(!d.ShowKeyWordInOutputTipsCheckBox->isChecked());
  QVERIFY(d.ShowTranscriptionInOutputTipsCheckBox->isChecked());
  QCOMPARE(d.InputTipsColorPanel->PanelColor(), 0x00112233);
  // The low byte of 0x00112233 is red, so the panel's background must come out as QColor(0x33,
  // 0x22, 0x11) and not in the order the hex number reads.
  QCOMPARE(d.InputTipsColorPanel->palette().color(QPalette::Window), QColor(0x33, 0x22, 0x11));
  QCOMPARE(d.OutputTipsColorPanel->PanelColor(), 0x00445566);

  QCOMPARE(d.LeftFiledValueEdit->text(), QStringLiteral("2.50"));
  QCOMPARE(d.RightFiledValueEdit->text(), QStringLiteral("0.75"));
  QCOMPARE(d.TopFiledValueEdit->text(), QStringLiteral("1.25"));
  QCOMPARE(d.BottomFiledValueEdit->text(), QStringLiteral("3.00"));
  QCOMPARE(d.CellWidthEdit->text(), QStringLiteral("4.50"));
  QCOMPARE(d.CellHeightEdit->text(), QStringLiteral("0.25"));
  QVERIFY(d.PrnCaptionChkBox->isChecked());
  QVERIFY(!d.PrnInputWordChkBox->isChecked());
  QVERIFY(d.PrnOutputWordChkBox->isChecked());
  QVERIFY(!d.PrnTranscriptionChkBox->isChecked());

  QCOMPARE(d.TimeLimitSpinEdit->Value(), 77);
  const std::pair<QCheckBox*, bool> training[] = {
      {d.CheckOnChangingBlockChkBox, false}, {d.RandomSortInBlockChkBox, true}, {d.CheckAfterAnswerChkBox, false},
      {d.CheckByUserReqwestChkBox, false},   {d.NoPreviosButtonChkBox, true},   {d.KeepFiledLinkChkBox, false}};
  for (const auto& [box, checked] : training) QCOMPARE(box->isChecked(), checked);
  QCOMPARE(d.TrainingTipsItems->checkedId(), 2);
  QCOMPARE(d.TrainingTipsItems->checkedButton()->text(), U("Без подсказок"));
  QCOMPARE(d.TrainLevelItems->checkedId(), 1);
  // isHidden rather than !isVisible: the dialog itself is not shown, so isVisible would be false
  // for every control, while isHidden is true only for a child that was hidden explicitly.
  QVERIFY(d.TrainLevelRGrp->isHidden());

  QVERIFY(d.SoundToTipsChkBox->isChecked());
  QVERIFY(!d.SoundToRightMouseChkBox->isChecked());
  QVERIFY(d.SoundToTreningChkBox->isChecked());
}

// Changes some controls on each kind of page, leaves others alone, and then compares the whole
// global record. This way both a change that is lost and a field that is written by mistake make
// the test fail.
void PrefDialogTest::okWritesTheControlsBack() {
  const TPreferances before = DistinctRecord();
  Preferances = before;
  const FontSpec chosen = MakeFont("Liberation Sans", 22, clRed, FontSpec::fsBold);
  SetPreferanceFontChooser([&](QWidget*, FontSpec& f) {
    f = chosen;
    return true;
  });
  SetPreferanceColorChooser([](QWidget*, TColor& c) {
    c = 0x00ABCDEF;
    return true;
  });
  ModalDriver driver;
  driver.arm([](TPreferanceDialog& d) {
    QTest::mouseClick(d.OutputFontBitBtn, Qt::LeftButton);
    QTest::mouseClick(d.InputTipsTranscriptionFontBtn, Qt::LeftButton);
    QTest::mouseClick(d.PrnKeyWordFontBtn, Qt::LeftButton);
    QTest::mouseClick(d.OutputTipsColorBtn, Qt::LeftButton);
    // click() toggles, so the result depends on the starting record. For sound, 5 loses bit 1 and
    // gains bit 2, giving 6; for print, 5 gains bit 2, giving 7; in the training flags
    // CheckOnChangingBlock goes on and NoPreviosButton goes off.
    for (QCheckBox* b : {d.InputTipsTranscriptionChkBox, d.ShowKeyWordInOutputTipsCheckBox, d.PrnInputWordChkBox,
                         d.CheckOnChangingBlockChkBox, d.NoPreviosButtonChkBox, d.SoundToRightMouseChkBox,
                         d.SoundToTipsChkBox})
      b->click();
    Retype(d.LeftFiledValueEdit, "1.5");
    Retype(d.CellHeightEdit, "0");
    // The spin edit's upper limit, so this also shows that the largest value is stored whole.
    d.TimeLimitSpinEdit->setValue(100000);
    d.TrainingTipsItems->button(1)->click();
    // Bytes 265..520 stay the global record's, whatever the copy holds.
    d.PrefCopy().Reserved[300] = 0xEE;
    QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  });
  // Returns only after the action has closed the dialog, and returns true when that was done with
  // "Да".
  QVERIFY(ExecutePreferanceDialog(nullptr));
  QVERIFY(driver.ran);
  QVERIFY(errors_.isEmpty());

  TPreferances expected = before;
  // "Да" zeroes these two reserved bytes, both 57 in the starting record; the others keep their
  // values.
  expected.Reserved[8] = 0;
  expected.Reserved[264] = 0;
  expected.OutputFont = chosen;
  expected.InputTipsTranscriptionFont = chosen;
  expected.PrnKeyWordFont = chosen;
  expected.OutputTipsColor = 0x00ABCDEF;
  expected.InputTips = 3;
  expected.OutputTips = 3;
  expected.PrintFlags = 7;
  expected.TrainingFlags = CheckOnChangingBlock | RandomSortInBlock;
  expected.SoundFlags = 6;
  expected.LeftField = 1.5f;
  expected.CellHeight = 0.0f;
  expected.TimeLimit = 100000;
  expected.TrainingTips = 1;
  QVERIFY(Preferances == expected);
  // The copy held 0xEE at this index when "Да" was clicked, yet the global record must still have
  // its own 53.
  QCOMPARE(Preferances.Reserved[300], before.Reserved[300]);
  QCOMPARE(Preferances.Reserved[7], before.Reserved[7]);  // other reserved bytes come from the copy
}

// Six runs: the button, Escape and closing the window, each with and without a reset first. The
// edits are real ones, so an early write to the global record by any of them, or by "Сброс", would
// show in the comparison.
void PrefDialogTest::cancelEscAndResetThenCancelChangeNothing() {
  const TPreferances before = DistinctRecord();
  SetPreferanceFontChooser([](QWidget*, FontSpec& f) {
    f.Name = "Liberation Mono";
    return true;
  });
  const std::function<void(TPreferanceDialog&)> closers[] = {
      [](TPreferanceDialog& d) { QTest::mouseClick(d.CancelBitBtn, Qt::LeftButton); },
      [](TPreferanceDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](TPreferanceDialog& d) { d.close(); },
  };
  for (const auto& close : closers) {
    for (bool reset : {false, true}) {
      Preferances = before;
      ModalDriver driver;
      driver.arm([&](TPreferanceDialog& d) {
        QTest::mouseClick(d.InputFontBitBtn, Qt::LeftButton);
        d.SoundToTipsChkBox->click();
        // A valid measure, so nothing but the cancelling can be the reason it is not saved.
        Retype(d.TopFiledValueEdit, "9");
        if (reset) QTest::mouseClick(d.DefaultBitBtn, Qt::LeftButton);
        close(d);
      });
      QVERIFY(!ExecutePreferanceDialog(nullptr));
      QVERIFY(driver.ran);
      QVERIFY(Preferances == before);
    }
  }
}

void PrefDialogTest::resetThenOkGivesTheDefaults() {
  const TPreferances before = DistinctRecord();
  Preferances = before;
  ModalDriver driver;
  // The lambda only records what it sees. A failing QVERIFY inside it would return from the lambda
  // before "Да" is clicked, and the modal loop would go on running with nobody to end it.
  bool showedDefaults = false, untouchedBeforeOk = false;
  driver.arm([&](TPreferanceDialog& d) {
    QTest::mouseClick(d.DefaultBitBtn, Qt::LeftButton);
    showedDefaults = d.LeftFiledValueEdit->text() == "2.00" && d.CellWidthEdit->text() == "5.00" &&
                     d.InputTipsTranscriptionFontPanel->text() == "Sampa 30" && d.TimeLimitSpinEdit->Value() == 0 &&
                     d.KeepFiledLinkChkBox->isChecked() && !d.NoPreviosButtonChkBox->isChecked() &&
                     d.TrainingTipsItems->checkedId() == 0 && d.InputTipsColorPanel->PanelColor() == 0x00CAFFCA &&
                     d.PrnTranscriptionChkBox->isChecked();
    untouchedBeforeOk = Preferances == before;  // the global record waits for "Да"
    QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  });
  QVERIFY(ExecutePreferanceDialog(nullptr));
  QVERIFY(showedDefaults);
  QVERIFY(untouchedBeforeOk);
  TPreferances expected;
  SetDefaultPreferances(expected);
  // Even after a reset the bytes 265..520 keep the values of the old global record; all other
  // bytes, 8 and 264 included, must equal the defaults.
  for (size_t i = 265; i <= 520; ++i) expected.Reserved[i] = before.Reserved[i];
  QVERIFY(Preferances == expected);
}

void PrefDialogTest::measuresFollowTheDecimalSeparator_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<float>("value");
  const QLocale ru(QLocale::Russian, QLocale::Russia);
  QTest::newRow("point, point system") << QLocale::c() << "2.5" << true << 2.5f;
  QTest::newRow("comma, point system") << QLocale::c() << "2,5" << false << 0.0f;
  QTest::newRow("comma, comma system") << ru << "2,5" << true << 2.5f;
  QTest::newRow("point, comma system") << ru << "2.5" << false << 0.0f;
  // Blanks and tabs around the number are dropped before parsing, while an empty text, a few rows
  // below, is an error and not a zero.
  QTest::newRow("blanks trimmed") << QLocale::c() << " \t3.25 " << true << 3.25f;
  QTest::newRow("zero") << QLocale::c() << "0" << true << 0.0f;
  QTest::newRow("large") << QLocale::c() << "100000" << true << 100000.0f;
  QTest::newRow("empty") << QLocale::c() << "" << false << 0.0f;
  QTest::newRow("two separators") << QLocale::c() << "1.2.3" << false << 0.0f;
  // 1e39 is a valid double but exceeds the largest float, about 3.4e38, so it must be refused
  // rather than stored as infinity.
  QTest::newRow("beyond a Single") << QLocale::c() << "1e39" << false << 0.0f;
  QTest::newRow("infinity") << QLocale::c() << "inf" << false << 0.0f;
}

void PrefDialogTest::measuresFollowTheDecimalSeparator() {
  QFETCH(QLocale, locale);
  QFETCH(QString, typed);
  QFETCH(bool, accepted);
  QFETCH(float, value);
  // Must come before the dialog is created, since the constructor already writes the measures with
  // the current separator.
  QLocale::setDefault(locale);
  TPreferanceDialog d;
  // The shown measures use the same separator.
  QCOMPARE(d.LeftFiledValueEdit->text(), locale.decimalPoint() == "," ? QStringLiteral("2,00") : QStringLiteral("2.00"));
  QCOMPARE(d.RightFiledValueEdit->text(), locale.decimalPoint() == "," ? QStringLiteral("0,50") : QStringLiteral("0.50"));
  // setText goes round the key filter, so texts with letters such as "1e39" or "inf" reach the
  // parser, as they could not by typing.
  d.LeftFiledValueEdit->setText(typed);
  // Shown with show() and not run modally, so the click on "Да" handles everything and returns,
  // and no ModalDriver is needed.
  d.show();
  QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  if (accepted) {
    QVERIFY(errors_.isEmpty());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.PrefCopy().LeftField, value);
  } else {
    QCOMPARE(errors_, QStringList{U("Ошибка|Ошибка определения левого поля печатаемых данных.")});
    QVERIFY(d.isVisible());
  }
}

void PrefDialogTest::firstBadMeasureIsReportedAndKeepsTheDialogOpen() {
  const char* messages[] = {"Ошибка определения левого поля печатаемых данных.",
                            "Ошибка определения правого поля печатаемых данных.",
                            "Ошибка определения верхнего поля печатаемых данных.",
                            "Ошибка определения нижнего поля печатаемых данных.",
                            "Ошибка определения ширины ячейки по умолчанию.",
                            "Ошибка определения высоты ячейки по умолчанию."};
  // Each pass makes a different measure the first bad one. With bad = 2 the edits hold 7.5, 7.5,
  // "7,5", x, x, x: the message must name the top field, and the copy must hold 7.5, 7.5, 1.0,
  // 1.0, 5.0, 0.5.
  for (int bad = 0; bad < 6; ++bad) {
    // init() runs once for the whole function, so each pass has to empty the list itself.
    errors_.clear();
    TPreferanceDialog d;
    QLineEdit* edits[] = {d.LeftFiledValueEdit,   d.RightFiledValueEdit, d.TopFiledValueEdit,
                          d.BottomFiledValueEdit, d.CellWidthEdit,       d.CellHeightEdit};
    // The edits after the bad one are invalid as well, so a check that went on past the first
    // error would add a second message.
    for (int i = 0; i < 6; ++i) edits[i]->setText(i < bad ? "7.5" : (i == bad ? "7,5" : "x"));
    d.SoundToTipsChkBox->click();
    d.show();
    QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
    QCOMPARE(errors_, QStringList{U("Ошибка|") + U(messages[bad])});
    QVERIFY(d.isVisible());
    // 0 is also the value of QDialog::Rejected, so it is the visibility check above that proves
    // the dialog was not closed.
    QCOMPARE(d.result(), 0);
    // Measures before the failing one already reached the copy; nothing else did.
    const float fields[] = {d.PrefCopy().LeftField,   d.PrefCopy().RightField, d.PrefCopy().TopField,
                            d.PrefCopy().BottomField, d.PrefCopy().CellWidth,  d.PrefCopy().CellHeight};
    const float defaults[] = {2.0f, 0.5f, 1.0f, 1.0f, 5.0f, 0.5f};
    for (int i = 0; i < 6; ++i) QCOMPARE(fields[i], i < bad ? 7.5f : defaults[i]);
    // The sound box was clicked off before "Да", but its page is saved only after the measures
    // pass, so the copy still has all three bits.
    QCOMPARE(d.PrefCopy().SoundFlags, uint8_t(7));
  }
}

// The print page is checked before the training and sound pages are saved. A refused "Да"
// therefore leaves the copy half updated: the empty print set and the cleared reserved bytes are
// in it, the other two pages are not.
void PrefDialogTest::emptyPrintSetKeepsTheOtherPagesUnsaved() {
  // Nonzero values are planted before the dialog takes its copy, so the zeros checked below come
  // from clearing.
  Preferances.Reserved[8] = 1;
  Preferances.Reserved[264] = 2;
  TPreferanceDialog d;
  for (QCheckBox* b : {d.PrnCaptionChkBox, d.PrnInputWordChkBox, d.PrnOutputWordChkBox, d.PrnTranscriptionChkBox})
    b->setChecked(false);
  d.SoundToTipsChkBox->click();
  d.KeepFiledLinkChkBox->click();
  d.show();
  QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  QCOMPARE(errors_, QStringList{U("Ошибка|Набор печатаемых данных не может быть пустым.")});
  QVERIFY(d.isVisible());
  QCOMPARE(d.PrefCopy().PrintFlags, uint8_t(0));
  QCOMPARE(d.PrefCopy().SoundFlags, uint8_t(7));
  QCOMPARE(d.PrefCopy().TrainingFlags, Preferances.TrainingFlags);
  QCOMPARE(d.PrefCopy().Reserved[8], uint8_t(0));
  QCOMPARE(d.PrefCopy().Reserved[264], uint8_t(0));
  // Fixed: the next "Да" saves everything.
  d.PrnTranscriptionChkBox->click();
  QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  // Still the one message from the first try; the second "Да" must add none.
  QCOMPARE(errors_.size(), 1);
  QCOMPARE(d.result(), int(QDialog::Accepted));
  QCOMPARE(d.PrefCopy().PrintFlags, uint8_t(8));
  // 7 without bit 1: the click made before the refused "Да" was kept in the control and is saved
  // now.
  QCOMPARE(d.PrefCopy().SoundFlags, uint8_t(6));
  QCOMPARE(d.PrefCopy().TrainingFlags, uint8_t(Preferances.TrainingFlags & ~KeepFiledLink));
}

void PrefDialogTest::measureEditsLetOnlyNumberKeysThrough() {
  TPreferanceDialog d;
  d.show();
  QLineEdit* edits[] = {d.LeftFiledValueEdit,   d.RightFiledValueEdit, d.TopFiledValueEdit,
                        d.BottomFiledValueEdit, d.CellWidthEdit,       d.CellHeightEdit};
  for (QLineEdit* e : edits) {
    e->clear();
    QTest::keyClicks(e, "1a2,-b e.3+x9");
    // Digits pass, and so do both the comma and the point whatever the locale; signs, blanks and
    // letters are dropped. A wrong separator is caught later, when "Да" parses the text.
    QCOMPARE(e->text(), QStringLiteral("12,.39"));
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Left);  // editing keys still work
    // Backspace has taken the 9 and Left has put the cursor before the 3, so Delete removes the 3
    // from "12,.3".
    QTest::keyClick(e, Qt::Key_Delete);
    QCOMPARE(e->text(), QStringLiteral("12,."));
  }
  // The keys as a real X11 or Wayland desktop delivers them: Delete with the
  // text U+007F, Ctrl+V with U+0016, Ctrl+A with U+0001.
  auto send = [](QLineEdit* e, Qt::Key key, Qt::KeyboardModifiers mods, char16_t text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(QChar(text)));
    QApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, QString(QChar(text)));
    QApplication::sendEvent(e, &release);
  };
  for (QLineEdit* e : edits) {
    e->setText(QStringLiteral("1,25"));
    e->setCursorPosition(0);
    send(e, Qt::Key_Delete, Qt::NoModifier, u'\x7f');
    QCOMPARE(e->text(), QStringLiteral(",25"));
    // The cursor is still at the start after Delete took the 1, so pasting "3" into ",25" gives
    // "3,25".
    QApplication::clipboard()->setText(QStringLiteral("3"));
    send(e, Qt::Key_V, Qt::ControlModifier, u'\x16');
    QCOMPARE(e->text(), QStringLiteral("3,25"));
    send(e, Qt::Key_A, Qt::ControlModifier, u'\x01');
    QCOMPARE(e->selectedText(), QStringLiteral("3,25"));
  }
}

void PrefDialogTest::fontChoosing() {
  Preferances = DistinctRecord();
  const TPreferances before = Preferances;
  FontSpec offered;
  bool confirm = true;
  const FontSpec chosen = MakeFont("Liberation Mono", 17, clBlue, FontSpec::fsStrikeOut);
  SetPreferanceFontChooser([&](QWidget*, FontSpec& f) {
    // Noted before `f` is overwritten, so `offered` shows the font the dialog started the chooser
    // with.
    offered = f;
    if (confirm) f = chosen;
    return confirm;
  });
  TPreferanceDialog d;
  d.show();

  // A declined dialog changes nothing.
  confirm = false;
  QTest::mouseClick(d.InputFontBitBtn, Qt::LeftButton);
  QVERIFY(offered == before.InputFont);
  QCOMPARE(d.InputFontPanel->text(), QStringLiteral("DejaVu Serif 14"));
  QVERIFY(d.InputFontSamplePanel->PanelFont() == before.InputFont);

  confirm = true;
  // `panel` shows the name and size, `holder` keeps the chosen font and draws in it. For screen
  // fonts the holder is the separate sample panel; for print fonts both are the same panel.
  struct Case {
    QWidget* clicked;  // button or panel (double click)
    bool doubleClick;
    TPreferancePanel* panel;
    TPreferancePanel* holder;
    FontSpec start;
  };
  const Case cases[] = {
      {d.InputFontBitBtn, false, d.InputFontPanel, d.InputFontSamplePanel, before.InputFont},
      {d.OutputFontPanel, true, d.OutputFontPanel, d.OutputFontSamplePanel, before.OutputFont},
      {d.InputTipsTranslationFontBtn, false, d.InputTipsTranslationFontPanel, d.InputTipsTranslationSamplePanel,
       before.InputTipsTranslationFont},
      {d.OutputTipsTranscriptionFontPanel, true, d.OutputTipsTranscriptionFontPanel,
       d.OutputTipsTranscriptionSamplePanel, before.OutputTipsTranscriptionFont},
      {d.PrnTitleFontBtn, false, d.PrnTitleFontPanel, d.PrnTitleFontPanel, before.PrnTitleFont},
      {d.PrnTranscriptionFontPanel, true, d.PrnTranscriptionFontPanel, d.PrnTranscriptionFontPanel,
       before.PrnTranscriptionFont},
  };
  for (const Case& c : cases) {
    // Cleared so that a click which opens no chooser cannot match through a value left from the
    // pass before.
    offered = FontSpec();
    if (c.doubleClick)
      QTest::mouseDClick(c.clicked, Qt::LeftButton);
    else
      QTest::mouseClick(c.clicked, Qt::LeftButton);
    QVERIFY(offered == c.start);
    QCOMPARE(c.panel->text(), QStringLiteral("Liberation Mono 17"));
    QVERIFY(c.holder->PanelFont() == chosen);
    QCOMPARE(c.holder->font().family(), QStringLiteral("Liberation Mono"));
    QVERIFY(c.holder->font().strikeOut());
  }
  // Nothing reaches the copy before "Да".
  QVERIFY(d.PrefCopy() == before);
  QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  QCOMPARE(d.result(), int(QDialog::Accepted));
  QVERIFY(d.PrefCopy().InputFont == chosen);
  QVERIFY(d.PrefCopy().OutputFont == chosen);
  QVERIFY(d.PrefCopy().InputTipsTranslationFont == chosen);
  QVERIFY(d.PrefCopy().OutputTipsTranscriptionFont == chosen);
  QVERIFY(d.PrefCopy().PrnTitleFont == chosen);
  QVERIFY(d.PrefCopy().PrnTranscriptionFont == chosen);
  // Fonts that were not chosen must come back from their panels unchanged, in all their fields.
  QVERIFY(d.PrefCopy().InputTipsTranscriptionFont == before.InputTipsTranscriptionFont);
  QVERIFY(d.PrefCopy().PrnKeyWordFont == before.PrnKeyWordFont);
}

// The panel holds the pending colour: the chooser starts from it, a declined choice leaves it
// alone, and the copy takes it over only with "Да". Both ways in are tried, the button and a
// double click on the panel.
void PrefDialogTest::colourChoosing() {
  Preferances = DistinctRecord();
  TColor offered = -1;
  bool confirm = false;
  SetPreferanceColorChooser([&](QWidget*, TColor& c) {
    offered = c;
    // Pure red, because red is the low byte; read the other way round it would be blue.
    if (confirm) c = 0x000000FF;
    return confirm;
  });
  TPreferanceDialog d;
  d.show();
  QTest::mouseClick(d.InputTipsColorBtn, Qt::LeftButton);
  QCOMPARE(offered, 0x00112233);
  QCOMPARE(d.InputTipsColorPanel->PanelColor(), 0x00112233);
  confirm = true;
  QTest::mouseClick(d.InputTipsColorBtn, Qt::LeftButton);
  QCOMPARE(d.InputTipsColorPanel->PanelColor(), 0x000000FF);
  QCOMPARE(d.InputTipsColorPanel->palette().color(QPalette::Window), QColor(Qt::red));
  QTest::mouseDClick(d.OutputTipsColorPanel, Qt::LeftButton);
  QCOMPARE(offered, 0x00445566);
  QCOMPARE(d.OutputTipsColorPanel->PanelColor(), 0x000000FF);
  QCOMPARE(d.PrefCopy().InputTipsColor, 0x00112233);
  QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
  QCOMPARE(d.PrefCopy().InputTipsColor, 0x000000FF);
  QCOMPARE(d.PrefCopy().OutputTipsColor, 0x000000FF);
}

void PrefDialogTest::timeLimitRange() {
  TPreferanceDialog d;
  d.show();
  QCOMPARE(d.TimeLimitSpinEdit->minimum(), 0);
  QCOMPARE(d.TimeLimitSpinEdit->maximum(), 100000);
  // 250000 lies above the maximum and must end up as 100000, while 0, the minimum, is a valid
  // limit.
  const std::pair<const char*, int> typed[] = {{"100000", 100000}, {"250000", 100000}, {"0", 0}, {"45", 45}};
  for (const auto& [text, value] : typed) {
    d.TimeLimitSpinEdit->selectAll();
    QTest::keyClicks(d.TimeLimitSpinEdit, QString::fromLatin1(text));
    // The same dialog serves all four values. Accepting it only hides it, so its controls and its
    // copy can still be used in the next pass.
    QTest::mouseClick(d.OkBitBtn, Qt::LeftButton);
    QCOMPARE(d.PrefCopy().TimeLimit, value);
  }
}

// The train level group is hidden, so the user cannot change it, but "Да" still writes the field.
// Both levels must therefore pass through the hidden buttons and come back as they were.
void PrefDialogTest::hiddenStageKeepsTrainLevel() {
  for (uint8_t level : {uint8_t(0), uint8_t(1)}) {
    Preferances.TrainLevel = level;
    ModalDriver driver;
    driver.arm([](TPreferanceDialog& d) { QTest::mouseClick(d.OkBitBtn, Qt::LeftButton); });
    QVERIFY(ExecutePreferanceDialog(nullptr));
    QCOMPARE(Preferances.TrainLevel, level);
  }
}

void PrefDialogTest::helpButtonOpensHelp() {
  TPreferanceDialog d;
  d.show();
  QTest::mouseClick(d.HelpBitBtn, Qt::LeftButton);
  // Taken only after the click, since the button is what opens the window. cleanup() deletes it.
  QTextBrowser* w = Help::window();
  QVERIFY(w != nullptr);
  QVERIFY(w->isVisible());
  // The preferences page, or the contents while the page is not built in.
  const QString src = w->source().toString();
  QVERIFY2(src == "qrc:/help/zarnok/4.html" || src == "qrc:/help/zarnok/1.html", qPrintable(src));
}

// Supplies main() with a QApplication and runs the private slots. Q_OBJECT is used in a .cpp file
// here, so the generated moc file has to be included after the class.
QTEST_MAIN(PrefDialogTest)
#include "prefdialog_qtest.moc"
