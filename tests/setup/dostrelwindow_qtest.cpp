// Dostrel's window on a scratch machine: the confirmation page, the removal
// and its failures, the folders it must never delete, its keys, and the
// program's orderly end on a signal.
#include <sys/stat.h>
#include <unistd.h>
#include <grp.h>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "dostrelsteps.h"
#include "dostrelwindow.h"
#include "qtestutil.h"
#include "registry.h"
#include "sandbox.h"
#include "setupboxes.h"
#include "setupentries.h"
#include "setupprogram.h"
#include "setupstate.h"
#include "systemfolders.h"
#include "testutil.h"

namespace fs = std::filesystem;
using registry::THive;

// Drives the real window by mouse, keys or a signal, then reads its widgets, the files and the
// registry of a scratch machine. QtTest calls init() before each case and cleanup() after it, so
// every case gets a fresh sandbox and an empty box record. Install() has to run before Remove(),
// because the removal goes by the home path that Install() records. CheckRefused() then describes
// the one state that a refusal may leave behind.
class DostrelWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPlatformSandbox> box;
  // Message boxes asked for during the current case, oldest first. A case can demand that there
  // were none, or look at the kind, text and owner of the one it expects.
  std::vector<setupboxes::Request> boxes;
  // Filled by Install() alone. One test object runs all the cases, so a case that skips Install()
  // must not read them: they may still name folders of an earlier sandbox.
  fs::path install, group, desktop, self;

  // A whole installation: folder, group with a link, desktop links, entries.
  void Install() {
    install = box->root() / "Lexorin";
    fs::create_directories(install / "Data");
    testutil::WriteFile(install / "Zarnok", "program");
    testutil::WriteFile(install / "Data/training.tdd", "dictionary");
    group = box->root() / "Common Programs/Kavrel Software/Lexorin";
    fs::create_directories(group);
    testutil::WriteFile(group / "Lexorin - Тренинг лексического запаса.desktop", "[Desktop Entry]\n");
    desktop = box->root() / "Desktop";
    fs::create_directories(desktop);
    testutil::WriteFile(desktop / "Lexorin - Модуль фонового тренинга (Mnemora).desktop", "[Desktop Entry]\n");
    testutil::WriteFile(desktop / "Lexorin - Тренинг лексического запаса.desktop", "[Desktop Entry]\n");
    // The removal finds the folder through this value. It is stored with a trailing slash, and the
    // check after a full removal expects it back in the same form.
    WriteHomePath(install.string() + "/");
    QVERIFY(RegisterUninstaller(box->str("windows/Dostrel")));
    // The uninstaller's own file: a stand-in, never this test program.
    self = box->root() / "windows/Dostrel";
    fs::create_directories(self.parent_path());
    testutil::WriteFile(self, "uninstaller");
    SetOwnFilePath(self.string());
  }

  // The removal stopped at the folder with the red text; nothing else went.
  void CheckRefused(TMainWindow& w) {
    QCOMPARE(w.MsgLabel->text(),
             QStringLiteral("Невозможно удалить базовый каталог, в который был установлен пакет."));
    QVERIFY(w.MsgLabel->styleSheet().contains(QStringLiteral("red")));
    // Progress tells how far the removal came: 1 when no home path is found, 2 when the folder is
    // refused, 4 when all is done. The checks below need an installation made by Install().
    QCOMPARE(w.ProgressBar->value(), 2);
    QVERIFY(fs::exists(group));
    QVERIFY(fs::exists(desktop / "Lexorin - Тренинг лексического запаса.desktop"));
    QVERIFY(UninstallKey());
    QVERIFY(fs::exists(self));
  }

  // Looks for the key itself, not for a value in it, so it serves both ways: true after a
  // cancelled or refused run, false after a completed one.
  static bool UninstallKey() {
    return registry::KeyExists(THive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexorin");
  }

  // Goes from the question to the last page. The whole removal runs inside the click, so its
  // result can be read as soon as mouseClick returns. Success and refusal both end on page 1 with
  // only the closing button left; callers tell them apart by the label and the progress value.
  void Remove(TMainWindow& w) {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QCOMPARE(w.Page(), 1);
    // isHidden() asks about the button itself, while !isVisible() would also hold for a button
    // whose parent is hidden.
    QVERIFY(w.NextBitBtn->isHidden());
    QVERIFY(w.CancelBitBtn->isHidden());
    QVERIFY(w.CloseBitBtn->isVisible());
  }

 private slots:
  void init() {
    // cleanup() has already released the former sandbox, so two of them never exist at the same
    // time.
    box = std::make_unique<TPlatformSandbox>();
    boxes.clear();
    // Answers at once, so no case waits for a person, and keeps a copy of the request for the
    // checks.
    setupboxes::setResponder([this](const setupboxes::Request& r) {
      boxes.push_back(r);
      return 1;
    });
  }
  // Runs after a failed case too. The responder goes first because it holds a pointer to this
  // object, the sandbox last because the other paths lie in it.
  void cleanup() {
    setupboxes::setResponder({});
    SetOwnFilePath("");
    box.reset();
  }

  void firstPageAsksTheQuestion() {
    TMainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Lexorin: Удаление системы"));
    QCOMPARE(w.NextBitBtn->text(), QStringLiteral("Далее>>"));
    QCOMPARE(w.CancelBitBtn->text(), QStringLiteral("Отмена"));
    QCOMPARE(w.CloseBitBtn->text(), QStringLiteral("Готово"));
    QCOMPARE(w.ProgressBar->minimum(), 0);
    QCOMPARE(w.ProgressBar->maximum(), 4);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // QTRY_COMPARE keeps the event loop running until the text matches or time runs out, so the
    // label may be filled after the window is exposed.
    QTRY_COMPARE(w.Step_0_Label->text(),
                 QStringLiteral("Вы действительно хотите удалить систему пополнения лексического запаса Lexorin "
                                "компании Kavrel Software House с Вашего компьютера?"));
    QVERIFY(w.Step_0_Panel->isVisible());
    QVERIFY(!w.Step_1_Panel->isVisible());
    QVERIFY(!w.CloseBitBtn->isVisible());
    QCOMPARE(w.Page(), 0);
  }

  void cancelRemovesNothing() {
    Install();
    TMainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.CancelBitBtn, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(fs::exists(install / "Zarnok"));
    QVERIFY(fs::exists(group));
    QVERIFY(fs::exists(desktop / "Lexorin - Тренинг лексического запаса.desktop"));
    QVERIFY(UninstallKey());
    QVERIFY(fs::exists(self));
  }

  void removesTheWholeInstallation() {
    Install();
    TMainWindow w;
    Remove(w);
    QCOMPARE(w.ProgressBar->value(), 4);
    QCOMPARE(w.MsgLabel->text(),
             QStringLiteral("Система пополнения лексического запаса Lexorin компании Kavrel Software House успешно "
                            "удалена с Вашего компьютера. Вы должны перезагрузить компьютер для завершения процесса "
                            "деинсталяции."));
    QVERIFY(!fs::exists(install));
    QVERIFY(!fs::exists(group));
    QVERIFY(fs::exists(group.parent_path()));  // only the group goes
    QVERIFY(!fs::exists(desktop / "Lexorin - Тренинг лексического запаса.desktop"));
    QVERIFY(!fs::exists(desktop / "Lexorin - Модуль фонового тренинга (Mnemora).desktop"));
    QVERIFY(!UninstallKey());
    std::string home;
    ReadHomePath(home);
    QCOMPARE(home, install.string() + "/");  // "HomePath" stays
    // Success is told on the label alone; a box here would mean that some step had failed.
    QVERIFY(boxes.empty());
    // Its own file goes at once; no list waits for a restart.
    QVERIFY(!fs::exists(self));
    QVERIFY(!fs::exists(box->root() / "windows/wininit.ini"));
    QTest::mouseClick(w.CloseBitBtn, Qt::LeftButton);
    QVERIFY(!w.isVisible());
  }

  void missingDesktopLinksAreNoError() {
    Install();
    // Takes away the desktop folder itself, so neither the links nor the place to look for them
    // exists.
    fs::remove_all(desktop);
    TMainWindow w;
    Remove(w);
    QVERIFY(w.MsgLabel->text().contains(QStringLiteral("успешно удалена")));
    QVERIFY(!UninstallKey());
  }

  void withoutHomePathNothingIsRemoved() {
    Install();
    // Only the product's key with the home path goes. Files, group and uninstall key stay, so the
    // checks below show that the removal stops before it deletes anything.
    QVERIFY(registry::DeleteKey(THive::LocalMachine, "Software\\Kavrel Software", "Lexorin"));
    TMainWindow w;
    Remove(w);
    QCOMPARE(w.MsgLabel->text(),
             QStringLiteral("Невозможно определить базовый каталог, в который был установлен пакет."));
    QVERIFY(w.MsgLabel->styleSheet().contains(QStringLiteral("red")));
    QCOMPARE(w.ProgressBar->value(), 1);
    QVERIFY(fs::exists(install / "Zarnok"));
    QVERIFY(fs::exists(group));
    QVERIFY(UninstallKey());
    QVERIFY(fs::exists(self));
  }

  // Unlike the case without a home path, the path is still recorded here but names nothing. The
  // folder step then counts as done and the later steps must run.
  void aFolderThatIsGoneCountsAsRemoved() {
    Install();
    fs::remove_all(install);  // the learner deleted it already
    TMainWindow w;
    Remove(w);
    QVERIFY(w.MsgLabel->text().contains(QStringLiteral("успешно удалена")));
    QVERIFY(!fs::exists(group));
    QVERIFY(!UninstallKey());
    QVERIFY(!fs::exists(self));
  }

  void aFileThatCannotBeDeletedStopsTheRemoval() {
    if (::geteuid() == 0) {
      // Root deletes anything: the case runs again as a user without rights.
      QProcess child;
      // Starts this same test program with one function name, which QtTest takes as the only case
      // to run. In the child geteuid() is no longer 0, so it passes over this branch and makes the
      // real checks.
      child.setProgram(QCoreApplication::applicationFilePath());
      child.setArguments({QStringLiteral("aFileThatCannotBeDeletedStopsTheRemoval")});
      child.setChildProcessModifier([] {
        ::setgroups(0, nullptr);
        // The order matters: groups, then group id, then user id, since after setuid() the process
        // may no longer change its groups. Should a call fail, _exit(97) ends the child before the
        // test starts, and the exit code comparison below fails.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(97);
      });
      child.setProcessChannelMode(QProcess::ForwardedChannels);
      child.start();
      QVERIFY(child.waitForFinished(60000));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
      return;
    }
    Install();
    const fs::path locked = install / "Locked";
    fs::create_directories(locked);
    testutil::WriteFile(locked / "kept.dat", "kept");
    // Mode 0555 allows listing and entering but not changing the folder. Deleting a file needs
    // write permission on the folder that holds it, so kept.dat cannot go.
    fs::permissions(locked, fs::perms(0555));
    TMainWindow w;
    Remove(w);
    // Given back before the checks: a failed check leaves the function at once, and the sandbox
    // could not be cleared with the folder still locked.
    fs::permissions(locked, fs::perms(0755));
    CheckRefused(w);
    QVERIFY(fs::exists(locked / "kept.dat"));
  }

  // Folders a damaged or planted "HomePath" may name: none is touched.
  void foldersThatAreNoInstallationAreRefused() {
    Install();
    // A home of its own, so the user's standard folders lie in the sandbox too.
    const fs::path home = box->root() / "home";
    fs::create_directories(home / ".config");
    // Moves the documents folder to an unusual name, so the refusal of Papers cannot come from a
    // fixed list of names.
    testutil::WriteFile(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // These variables would take precedence over $HOME and lead the standard folders out of the
    // sandbox.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qunsetenv(var);
    const fs::path plain = box->root() / "Plain";
    fs::create_directories(plain / "Zarnok");  // a folder by the trainer's name
    testutil::WriteFile(plain / "notes.txt", "mine");
    const fs::path linked = box->root() / "Linked";
    fs::create_directories(linked);
    // The link leads to a real program file, yet a link by that name must not make the folder
    // count as an installation.
    fs::create_symlink(install / "Zarnok", linked / "Zarnok");
    // Relative names, the root, the home folder with and without a slash, the sandbox root,
    // standard folders and their parents, and two false installations. One Install() serves them
    // all, because a refusal leaves it whole.
    const std::string cases[] = {"Lexorin", "Lexorin/", "/", home.string(), home.string() + "/", box->str(),
                                 (home / "Papers").string(), (home / ".local/share").string(),
                                 (home / ".local").string(), (home / ".config").string(),
                                 (home / "Desktop").string(), plain.string(), linked.string()};
    for (const std::string& folder : cases) {
      // A relative name gives an empty path, so nothing is created or checked for it: "Lexorin/"
      // leaves f empty, while "/" keeps its path but gets no planted file.
      const fs::path f = folder.front() == '/' ? fs::path(folder) : fs::path();
      if (!f.empty() && folder != "/") {
        fs::create_directories(f);
        // With a program file planted, the refusal must come from the folder itself and not from a
        // missing program. symlink_status() looks at the link and not its target, so the folder in
        // Plain and the link in Linked stay as they are.
        if (!fs::exists(fs::symlink_status(f / "Zarnok"))) testutil::WriteFile(f / "Zarnok", "program");
      }
      WriteHomePath(folder);
      TMainWindow w;
      Remove(w);
      // A failed check inside Remove() returns only from Remove(), so the loop has to ask whether
      // it may go on.
      if (QTest::currentTestFailed()) break;
      CheckRefused(w);
      if (QTest::currentTestFailed()) {
        qWarning() << "refused folder:" << folder.c_str();
        break;
      }
      if (!f.empty()) QVERIFY2(fs::exists(f), folder.c_str());
    }
    QVERIFY(fs::exists(install / "Zarnok"));
    QVERIFY(fs::exists(plain / "notes.txt"));
    qputenv("HOME", oldHome);
  }

  void aGroupThatCannotBeRemovedIsReportedAndTheRemovalGoesOn() {
    Install();
    fs::remove_all(box->root() / "Common Programs");
    // A plain file now stands where the path to the group needs a folder. Unlike a refused
    // installation folder, this failure is reported in a box and the later steps still run.
    testutil::WriteFile(box->root() / "Common Programs", "no programs folder");
    TMainWindow w;
    Remove(w);
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].kind, setupboxes::Kind::Error);
    QCOMPARE(boxes[0].caption, std::string("Error!!!"));
    QCOMPARE(boxes[0].text, std::string("Невозможно удалить програмную группу системы."));
    QVERIFY(boxes[0].owner == &w);
    QVERIFY(!UninstallKey());
    QVERIFY(w.MsgLabel->text().contains(QStringLiteral("успешно удалена")));
  }

  void windows95FamilyUsesThePerUserGroup() {
    // Set before the window is built, because the programs folder it works with is compared right
    // after construction.
    SetPlatformFamily(pfWindows95);
    Install();
    TMainWindow w;
    QCOMPARE(ProgramsFolderId, int(sfPrograms));
    // That family's group lives in the per-user programs folder.
    fs::create_directories(box->root() / "Programs/Kavrel Software/Lexorin");
    Remove(w);
    QVERIFY(!fs::exists(box->root() / "Programs/Kavrel Software/Lexorin"));
    QVERIFY(!fs::exists(box->root() / "windows/wininit.ini"));
    QVERIFY(!fs::exists(self));
  }

  void escapeCancelsAndEnterPressesTheDefault() {
    Install();
    {
      TMainWindow w;
      QVERIFY(testutil::ShowActive(&w));
      QTest::keyClick(&w, Qt::Key_Escape);
      QVERIFY(!w.isVisible());
      QVERIFY(fs::exists(install / "Zarnok"));
      QVERIFY(UninstallKey());
    }
    // Escape left the installation whole, so the second window still has something to remove.
    // Return presses the button that goes on; once the removal is done, the keypad's Enter, a key
    // code of its own, presses the closing one.
    TMainWindow w;
    QVERIFY(testutil::ShowActive(&w));
    QTest::keyClick(&w, Qt::Key_Return);
    QCOMPARE(w.Page(), 1);
    QVERIFY(!fs::exists(install));
    QVERIFY(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!w.isVisible());
  }

  void russianStandardTexts() {
    InitSetupProgram(QStringLiteral("Dostrel"));
    // This local box hides the sandbox member of the same name until the end of the function.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error!!!"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    QFileDialog dialog;
    // Only Qt's own dialog has child widgets to search; a native one would give no label.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn != nullptr);
    // Asks for one Cyrillic letter only, since the exact wording belongs to Qt's translation.
    QVERIFY2(lookIn->text().contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(lookIn->text()));
  }

  void signalEndsTheProgramAsCancelDoes() {
    Install();
    QProcess dostrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the separate process to this sandbox, so it sees the installation made above.
    env.insert(QStringLiteral("ZARNOK_PLATFORM_ROOT"), QString::fromStdString(box->str()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    dostrel.setProcessEnvironment(env);
    dostrel.setProcessChannelMode(QProcess::ForwardedChannels);
    dostrel.start(QStringLiteral(TEST_BIN_DIR "/Dostrel"), {});
    QVERIFY(dostrel.waitForStarted(10000));
    QTest::qWait(2500);  // up and waiting on its first page
    QCOMPARE(dostrel.state(), QProcess::Running);
    ::kill(pid_t(dostrel.processId()), SIGTERM);
    QVERIFY(dostrel.waitForFinished(20000));
    // A SIGTERM that is not handled would be reported as CrashExit. NormalExit with code 0 shows
    // that the program caught it and left by its usual way.
    QCOMPARE(dostrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dostrel.exitCode(), 0);
    QVERIFY(fs::exists(install / "Zarnok"));
    QVERIFY(UninstallKey());
  }
};

// Supplies main() with an application object and the choice of cases by name, which the rerun
// without root rights relies on.
QTEST_MAIN(DostrelWindowTest)
#include "dostrelwindow_qtest.moc"
