// Dostrel's window on a scratch machine: the confirmation page, the removal
// and its failures.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "dostrelwindow.h"
#include "registry.h"
#include "restartdelete.h"
#include "sandbox.h"
#include "setupboxes.h"
#include "setupentries.h"
#include "setupstate.h"
#include "systemfolders.h"
#include "testutil.h"

namespace fs = std::filesystem;
using registry::THive;

// Drives the removal window through its own buttons on a throwaway platform root, then checks what
// the window shows and what is left on disk and in the emulated registry. Before a test, init
// makes a new sandbox and a responder that answers and records message boxes. A test then calls
// Install to lay out an installation, may damage part of it, and calls Remove to click through to
// the last page. The outcome is read from the progress bar, the message label, the files, the
// uninstall key and the restart list.
class DostrelWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPlatformSandbox> box;
  // Box requests in the order they came. An empty vector after a removal means that it ran without
  // raising a box.
  std::vector<setupboxes::Request> boxes;
  fs::path install, group, desktop;

  // A whole installation: folder, group with a link, desktop links, entries.
  void Install() {
    install = box->root() / "Lexorin";
    fs::create_directories(install / "Data");
    testutil::WriteFile(install / "Zarnok", "program");
    testutil::WriteFile(install / "Data/training.tdd", "dictionary");
    // The group lies under "Common Programs", the programs folder of the default family. The
    // Windows 95 test has to add a group of its own under "Programs".
    group = box->root() / "Common Programs/Kavrel Software/Lexorin";
    fs::create_directories(group);
    testutil::WriteFile(group / "Lexorin - Тренинг лексического запаса.desktop", "[Desktop Entry]\n");
    desktop = box->root() / "Desktop";
    fs::create_directories(desktop);
    testutil::WriteFile(desktop / "Lexorin - Модуль фонового тренинга (Mnemora).desktop", "[Desktop Entry]\n");
    testutil::WriteFile(desktop / "Lexorin - Тренинг лексического запаса.desktop", "[Desktop Entry]\n");
    // The slash belongs to the stored value: removesTheWholeInstallation expects to read back the
    // same string, slash included.
    WriteHomePath(install.string() + "/");
    QVERIFY(RegisterUninstaller(box->str("windows/Dostrel")));
  }

  static bool UninstallKey() {
    return registry::KeyExists(THive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexorin");
  }

  // Runs the removal to its last page. The callers compare the label and the progress bar right
  // after this returns, without waiting, so the whole removal has to happen inside the click.
  void Remove(TMainWindow& w) {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QCOMPARE(w.Page(), 1);
    QVERIFY(w.NextBitBtn->isHidden());
    QVERIFY(w.CancelBitBtn->isHidden());
    QVERIFY(w.CloseBitBtn->isVisible());
  }

 private slots:
  void init() {
    box = std::make_unique<TPlatformSandbox>();
    boxes.clear();
    // The window's boxes are answered here, so none waits for a user. The responder captures this
    // object, which is why cleanup takes it away again.
    setupboxes::setResponder([this](const setupboxes::Request& r) {
      boxes.push_back(r);
      return 1;
    });
  }
  void cleanup() {
    setupboxes::setResponder({});
    box.reset();
  }

  void firstPageAsksTheQuestion() {
    TMainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Lexorin: Удаление системы"));
    QCOMPARE(w.NextBitBtn->text(), QStringLiteral("Далее>>"));
    QCOMPARE(w.CancelBitBtn->text(), QStringLiteral("Отмена"));
    QCOMPARE(w.CloseBitBtn->text(), QStringLiteral("Готово"));
    QCOMPARE(w.ProgressBar->minimum(), 0);
    // The four steps are what the other tests count: a removal stops at 1 without a home path, at
    // 2 when the folder cannot be deleted, and ends at 4.
    QCOMPARE(w.ProgressBar->maximum(), 4);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Polled rather than compared once, so the text may also arrive from the event loop after the
    // window is shown.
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
    // The list file appears once something is scheduled, so its absence shows that no deletion
    // waits for the next restart.
    QVERIFY(!fs::exists(RestartDeleteListPath()));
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
    QVERIFY(boxes.empty());
    const auto list = testutil::ReadFile(RestartDeleteListPath());
    // The list is not empty even though the folder is already gone: unregistering schedules the
    // running uninstaller itself for deletion.
    QVERIFY(!list.empty());
    QTest::mouseClick(w.CloseBitBtn, Qt::LeftButton);
    QVERIFY(!w.isVisible());
  }

  void missingDesktopLinksAreNoError() {
    Install();
    // The whole desktop folder goes, not just the links, so the removal also has to cope with
    // finding no desktop at all.
    fs::remove_all(desktop);
    TMainWindow w;
    Remove(w);
    QVERIFY(w.MsgLabel->text().contains(QStringLiteral("успешно удалена")));
    QVERIFY(!UninstallKey());
  }

  void withoutHomePathNothingIsRemoved() {
    Install();
    // This key holds "HomePath". The uninstall key lies in another branch and survives, so the
    // check of UninstallKey below tells whether the removal went past the failed step.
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
    QVERIFY(!fs::exists(RestartDeleteListPath()));
  }

  void aFolderThatCannotBeDeletedStopsTheRemoval() {
    Install();
    // Deleting a folder that does not exist counts as a failure here, unlike a missing desktop
    // link.
    fs::remove_all(install);  // the recorded folder is gone already
    TMainWindow w;
    Remove(w);
    QCOMPARE(w.MsgLabel->text(),
             QStringLiteral("Невозможно удалить базовый каталог, в который был установлен пакет."));
    QVERIFY(w.MsgLabel->styleSheet().contains(QStringLiteral("red")));
    // One step further than without a home path: the folder was looked up, but the group, the
    // links and the uninstall key were not reached.
    QCOMPARE(w.ProgressBar->value(), 2);
    QVERIFY(fs::exists(group));
    QVERIFY(fs::exists(desktop / "Lexorin - Тренинг лексического запаса.desktop"));
    QVERIFY(UninstallKey());
  }

  void aGroupThatCannotBeRemovedIsReportedAndTheRemovalGoesOn() {
    Install();
    fs::remove_all(box->root() / "Common Programs");
    // A plain file in place of the programs folder means that the folder can be neither opened nor
    // made, so the group step has to fail.
    testutil::WriteFile(box->root() / "Common Programs", "no programs folder");
    TMainWindow w;
    Remove(w);
    // Exactly one box: this failure is reported in a box and the removal continues, while the
    // failures of the home path and the folder end it with red text in the label.
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].kind, setupboxes::Kind::Error);
    QCOMPARE(boxes[0].caption, std::string("Error!!!"));
    QCOMPARE(boxes[0].text, std::string("Невозможно удалить програмную группу системы."));
    QVERIFY(boxes[0].owner == &w);
    QVERIFY(!UninstallKey());
    QVERIFY(w.MsgLabel->text().contains(QStringLiteral("успешно удалена")));
  }

  void windows95FamilyWritesWininit() {
    // Has to come before the window is built, because ProgramsFolderId is expected to follow the
    // family as soon as the window exists. The sandbox resets the family when it is destroyed.
    SetPlatformFamily(pfWindows95);
    Install();
    TMainWindow w;
    QCOMPARE(ProgramsFolderId, int(sfPrograms));
    // That family's group lives in the per-user programs folder.
    fs::create_directories(box->root() / "Programs/Kavrel Software/Lexorin");
    Remove(w);
    QVERIFY(!fs::exists(box->root() / "Programs/Kavrel Software/Lexorin"));
    const auto ini = testutil::ReadFile(box->root() / "windows/wininit.ini");
    const std::string text(ini.begin(), ini.end());
    QVERIFY(text.find("[Rename]") != std::string::npos);
    // In the [Rename] section a target of NUL means deletion, and the slash after it shows that an
    // absolute path was written.
    QVERIFY(text.find("NUL=/") != std::string::npos);
    QVERIFY(!fs::exists(RestartDeleteListPath()));
  }
};

// The class is declared in a source file, so its moc output has to be included after it. Without
// that the members added by Q_OBJECT would have no definition.
QTEST_MAIN(DostrelWindowTest)
#include "dostrelwindow_qtest.moc"
