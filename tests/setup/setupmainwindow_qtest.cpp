// The installer's backdrop and its sequence, the start dialog's checks, the
// installer's own boxes, and the program's orderly end on a signal.
#include <signal.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "registry.h"
#include "sandbox.h"
#include "setupboxes.h"
#include "setupfolders.h"
#include "setupgradient.h"
#include "setupmainwindow.h"
#include "setupmsgdialogs.h"
#include "setupstate.h"
#include "startsetupdialog.h"
#include "systemfolders.h"
#include "testutil.h"

namespace fs = std::filesystem;
using registry::THive;

namespace {

// Runs `action` on the box that opens next, once it is up.
void OnNextBox(std::function<void(TSetupMsgDialog*)> action) {
  // Must be called before the box is opened, since opening it blocks the caller. The zero timer
  // then fires inside the box's own event loop, when it is the active modal widget. The action is
  // copied because this function has returned by then, and it has to close the box or the blocked
  // call never comes back.
  QTimer::singleShot(0, [action] {
    auto* box = qobject_cast<TSetupMsgDialog*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    action(box);
  });
}

}  // namespace

// Every test gets a fresh sandbox and a responder that answers the installer's boxes in place of
// real windows. Tests that need the real windows clear the responder first.
class SetupMainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPlatformSandbox> box;
  // The requests answered since init, in order, so a test can check which boxes came up or that
  // none did.
  std::vector<setupboxes::Request> boxes;

 private slots:
  // The sandbox comes first so that whatever a test does already sees the scratch platform root.
  // Answering Ok at once keeps a box from blocking the run.
  void init() {
    box = std::make_unique<TPlatformSandbox>();
    boxes.clear();
    setupboxes::setResponder([this](const setupboxes::Request& r) {
      boxes.push_back(r);
      return int(setupboxes::kOk);
    });
  }
  // The media folder is cleared because a test may have pointed it into the sandbox. The sandbox
  // goes last, and its destructor restores the environment variable, the drive probe and the
  // family.
  void cleanup() {
    setupboxes::setResponder({});
    SetMediaFolder("");
    box.reset();
  }

  void backdropShowsTheGradientAndTheName() {
    QImage shot;
    TSetupMainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Lexorin: Программа установки"));
    QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->geometry());
    // The hook runs while the backdrop is still up, which is the moment to grab it. Returning
    // Cancel then ends the sequence, and the backdrop closes without a wizard.
    w.RunStartDialog = [&](QWidget* owner) {
      shot = owner->grab().toImage();
      return int(setupboxes::kCancel);
    };
    w.show();
    QTRY_VERIFY(!shot.isNull());
    QTRY_VERIFY(!w.isVisible());  // the sequence ended: the backdrop closed
    QCOMPARE(shot.pixel(0, 0), qRgb(0, 0, 66));
    QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(0, 0, 66));
    // Below the name the backdrop is exactly the ring gradient from navy 66 to 217.
    QImage rings(shot.size(), QImage::Format_RGB32);
    {
      QPainter p(&rings);
      PaintGradient(p, rings.rect(), RGBColor(0, 0, 66), gsRings, RGBColor(0, 0, 217));
    }
    // QImage comparison also takes the pixel format into account, so the grab is brought to the
    // format of the reference image. Only rows from 100 down are compared, as the name covers part
    // of those above.
    const QImage shown = shot.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.copy(0, 100, shot.width(), shot.height() - 100), rings.copy(0, 100, shot.width(), shot.height() - 100));
    // The innermost colour is 217; one less is accepted because the screen size decides how the
    // last step rounds.
    QVERIFY(qBlue(shot.pixel(shot.width() / 2, shot.height() / 2)) >= 216);
    // The name in green over its black shadow, in the top left corner only.
    int green = 0, black = 0;
    // Only pixels of the exact colour count. Smoothed glyph edges are blends and drop out, so the
    // limits below are loose minimums and not the area of the text.
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < shot.width(); ++x) {
        if (shot.pixel(x, y) == qRgb(0, 128, 0)) ++green;
        if (shot.pixel(x, y) == qRgb(0, 0, 0)) ++black;
      }
    QVERIFY(green > 200);
    QVERIFY(black > 20);
    for (int x = 0; x < shot.width(); x += 3) QVERIFY(qGreen(shot.pixel(x, 120)) == 0);
  }

  // Three runs cover the paths: Cancel in the start dialog skips the wizard, Cancel in the wizard
  // leaves win.ini alone, and only Ok from both writes the substitutes.
  void sequenceWritesFontSubstitutesOnlyAfterAFinishedWizard() {
    const struct {
      int start, wizard;
      bool wizardRuns, substitutes;
    } cases[] = {{setupboxes::kCancel, setupboxes::kOk, false, false},
                 {setupboxes::kOk, setupboxes::kCancel, true, false},
                 {setupboxes::kOk, setupboxes::kOk, true, true}};
    for (auto t : cases) {
      // The three cases share one sandbox, so a file left from one would spoil the check in the
      // next.
      fs::remove(box->root() / "windows/win.ini");
      bool wizardRan = false;
      TSetupMainWindow w;
      w.RunStartDialog = [&](QWidget*) { return t.start; };
      w.RunWizard = [&](QWidget*) {
        wizardRan = true;
        return t.wizard;
      };
      w.show();
      QTRY_VERIFY(!w.isVisible());
      QCOMPARE(wizardRan, t.wizardRuns);
      // A missing file counts as empty text, which lets the cases without substitutes use the same
      // comparison.
      const std::string ini = fs::exists(box->root() / "windows/win.ini") ? ReadText(box->root() / "windows/win.ini") : "";
      if (t.substitutes)
        QCOMPARE(ini, std::string("[FontSubstitutes]\r\nTimes New Roman Cyr,204=Times New Roman,204\r\n"
                                  "Times New Roman Cyr,0=Times New Roman,204\r\n"));
      else
        QCOMPARE(ini, std::string());
    }
  }

  void quitRequestCancelsTheOpenBox() {
    // Takes away the responder from init, which would answer at once, and puts the installer's
    // real windows in its place, so that there is an open box to cancel.
    setupboxes::setResponder({});
    UseSetupMsgDialogs();
    int answer = 0;
    bool wizardRan = false;
    TSetupMainWindow w;
    w.RunStartDialog = [&](QWidget* owner) {
      // Question blocks in its own event loop, so the quit request has to be scheduled before the
      // call. It arrives 50 ms later while the box is open; the box answers Cancel, and that
      // answer ends the sequence before the wizard.
      QTimer::singleShot(50, &w, [&w] { w.QuitRequested(); });
      answer = setupboxes::Question(owner, "Внимание", "?", true);
      return answer;
    };
    w.RunWizard = [&](QWidget*) {
      wizardRan = true;
      return int(setupboxes::kOk);
    };
    w.show();
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(answer, int(setupboxes::kCancel));
    QVERIFY(!wizardRan);
    // The real windows were installed for the whole process and cleanup does not remove them, so
    // they are taken out here.
    setupboxes::setQuestionWindow({});
    setupboxes::setErrorWindow({});
  }

  void startDialogMeasuresTheThreeTrees() {
    const fs::path media = box->root() / "media";
    for (const char* dir : {"BIN/Data", "WIN", "SYS", "DICTS"}) fs::create_directories(media / dir);
    testutil::WriteFile(media / "BIN/Zarnok", std::string(1000, 'z'));
    testutil::WriteFile(media / "BIN/Data/training.tdd", std::string(234, 'd'));
    testutil::WriteFile(media / "WIN/Dostrel", std::string(50, 'u'));
    testutil::WriteFile(media / "SYS/sys.txt", std::string(7, 's'));
    testutil::WriteFile(media / "DICTS/other.tdd", std::string(5000, 'x'));  // not copied, not counted
    testutil::WriteFile(media / "license.rtf", std::string(300, 'l'));
    SetMediaFolder(media.string());
    // An impossible size, so the sum checked below must come from this dialog.
    RequiredBytes = -1;
    TStartSetupDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Подготовка к установке системы"));
    QCOMPARE(dialog.CheckSText->text(), QStringLiteral("Проверка устанавливаемых компонент"));
    // The dialog does its measuring within exec and closes by itself with Ok. The sum is 1000 +
    // 234 + 50 + 7 = 1291 bytes from BIN, WIN and SYS, subfolders included; the licence beside
    // them is left out, as DICTS is.
    QCOMPARE(dialog.exec(), int(setupboxes::kOk));
    QCOMPARE(RequiredBytes, int64_t(1000 + 234 + 50 + 7));
    QCOMPARE(SetupFolder, media.string() + "/");
    QCOMPARE(WindowsFolder, box->str("windows") + "/");
    QCOMPARE(SystemFolder, box->str("windows/system") + "/");
    // The label shows the file being measured and keeps the last one. SYS comes last and holds a
    // single file, so the text does not depend on the order in which a folder is listed.
    QCOMPARE(dialog.CheckSText->text(), QString::fromStdString(media.string() + "/SYS/sys.txt"));
    QVERIFY(boxes.empty());
  }

  void startDialogWithoutTheCodePageEndsTheInstaller() {
    const char* key = "System\\CurrentControlSet\\Control\\Nls\\CodePage";
    QVERIFY(registry::CreateKey(THive::LocalMachine, key));
    // A registry value of 1252 overrides the default 1251, so the check for the Russian code page
    // fails. The result is Cancel even though the responder answers the error box with Ok.
    QVERIFY(registry::WriteString(THive::LocalMachine, key, "ACP", "1252"));
    QCOMPARE(ExecuteStartSetupDialog(nullptr), int(setupboxes::kCancel));
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].kind, setupboxes::Kind::Error);
    QCOMPARE(boxes[0].caption, std::string("Ошибка"));
    QCOMPARE(boxes[0].text, std::string("Невозможно установить поддержку русской кодовой страницы"));
  }

  void ownBoxesAnswerOkAndCancel() {
    setupboxes::setResponder({});
    {
      // These boxes are only built, never shown, to check their captions and buttons before
      // anything has been passed to them.
      TQuestionMsgDialog q;
      QCOMPARE(q.windowTitle(), QStringLiteral("Внимание"));
      QVERIFY(!(q.windowFlags() & Qt::WindowSystemMenuHint));
      TErrorMsgDialog e;
      QCOMPARE(e.windowTitle(), QStringLiteral("Ошибка"));
      QCOMPARE(e.OkButton->text(), QStringLiteral("Ok"));
      QCOMPARE(e.CancelButton->text(), QStringLiteral("Cancel"));
      QVERIFY(e.OkButton->isDefault());
    }
    const struct {
      const char* how;
      int answer;
    } cases[] = {{"ok", setupboxes::kOk}, {"cancel", setupboxes::kCancel}, {"escape", setupboxes::kCancel},
                 {"enter", setupboxes::kOk}};
    for (auto t : cases) {
      QString caption, text;
      bool cancelShown = false;
      // The text and the button's visibility are read while the box is up, since a closed box
      // reports its children as not visible. Return takes the default button, Ok, while Escape
      // counts as Cancel.
      OnNextBox([&, t](TSetupMsgDialog* box) {
        caption = box->windowTitle();
        text = box->MessageLabel->text();
        cancelShown = box->CancelButton->isVisible();
        const std::string how = t.how;
        if (how == "ok") box->OkButton->click();
        else if (how == "cancel") box->CancelButton->click();
        else QTest::keyClick(box, how == "escape" ? Qt::Key_Escape : Qt::Key_Return);
      });
      QCOMPARE(QuestionMessage(nullptr, "Вопрос", "Создать папку?", true), t.answer);
      QCOMPARE(caption, QStringLiteral("Вопрос"));
      QCOMPARE(text, QStringLiteral("Создать папку?"));
      QVERIFY(cancelShown);
    }
    // Starts as true so that the check fails if the action never runs.
    bool cancelShown = true;
    QString caption;
    OnNextBox([&](TSetupMsgDialog* box) {
      cancelShown = box->CancelButton->isVisible();
      caption = box->windowTitle();
      box->OkButton->click();
    });
    // A null caption falls back to the error box's own title, and false as the last argument hides
    // the Cancel button.
    QCOMPARE(ErrorMessage(nullptr, nullptr, "Сбой", false), int(setupboxes::kOk));
    QVERIFY(!cancelShown);
    QCOMPARE(caption, QStringLiteral("Ошибка"));
  }

  void signalEndsTheInstallerAsCancelDoes() {
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The installer runs here as a separate process, which shares nothing with the test but its
    // environment. The variable points it at the same scratch root, so its files can be checked
    // afterwards.
    env.insert(QStringLiteral("ZARNOK_PLATFORM_ROOT"), QString::fromStdString(box->str()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    setup.setProcessEnvironment(env);
    setup.setProcessChannelMode(QProcess::ForwardedChannels);
    setup.start(QStringLiteral(TEST_BIN_DIR "/setup"), {});
    QVERIFY(setup.waitForStarted(10000));
    // A fixed wait, because nothing tells the test from outside that the wizard is up. The state
    // check then shows that the program did not end early on its own.
    QTest::qWait(3000);  // the wizard is up on its licence page
    QCOMPARE(setup.state(), QProcess::Running);
    ::kill(pid_t(setup.processId()), SIGTERM);
    QVERIFY(setup.waitForFinished(20000));
    // A process killed by SIGTERM's default action would be reported as CrashExit. A normal exit
    // with code 0 shows that the signal was turned into an orderly end.
    QCOMPARE(setup.exitStatus(), QProcess::NormalExit);
    QCOMPARE(setup.exitCode(), 0);
    QVERIFY(!fs::exists(box->root() / "windows/win.ini"));  // ended as Cancel: no font substitutes
  }
};

// QTEST_MAIN supplies the application object that the windows need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SetupMainWindowTest)
#include "setupmainwindow_qtest.moc"
