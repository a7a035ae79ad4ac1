// The installation wizard on a scratch machine with a small media of its own:
// the licence, the folder page, a full installation with its status lines,
// files and entries, and the error page.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "cp1251.h"
#include "inifile.h"
#include "installwizard.h"
#include "qtestutil.h"
#include "registry.h"
#include "sandbox.h"
#include "setupboxes.h"
#include "setupentries.h"
#include "setupfolders.h"
#include "setupstate.h"
#include "systemfolders.h"
#include "testutil.h"
#include "zephlabel.h"

namespace fs = std::filesystem;
using registry::THive;

namespace {

// Its presence tells whether the uninstaller was registered; the full installation also reads its
// values.
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexorin";

// Takes the rows from top to bottom, so one comparison covers their texts, their number and their
// order.
QStringList Lines(QListWidget* list) {
  QStringList lines;
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// The desktop's own checker of entries; empty when it accepts the file.
QString Validate(const fs::path& entry) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // A missing tool gives a text and not an empty string, so the caller's comparison fails and the
  // check is never passed over in silence.
  if (tool.isEmpty()) return QStringLiteral("desktop-file-validate is not installed (desktop-file-utils)");
  QProcess p;
  p.start(tool, {QString::fromStdString(entry.string())});
  p.waitForFinished(20000);
  const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  // Both conditions are needed: a warning printed with exit code 0 also counts as a refusal.
  return p.exitCode() == 0 && out.trimmed().isEmpty() ? QString() : out;
}

}  // namespace

// Runs the wizard against a small media folder in a sandbox and compares its pages, status lines,
// files and registry with what an installation must leave. init() builds the sandbox, the media
// and the global folders that the wizard reads, so it has to finish before a case creates the
// dialog. ToFolderPage() and InstallInto() lead to the state a case needs, and AllYes() gives the
// status lines to expect. The folder globals outlive a case, so cleanup() puts them back.
class InstallWizardTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPlatformSandbox> box;
  std::vector<setupboxes::Request> boxes;
  // What the responder returns for a box. It is read when the box comes up, so a case may change
  // it after init().
  int answer = setupboxes::kOk;
  fs::path media, install;

  // Three trees with three targets: BIN goes to the installation folder, WIN to the windows folder
  // and SYS to the system folder below it. The sandbox must exist first, and SetupFolder ends in a
  // slash.
  void MakeMedia() {
    media = box->root() / "media";
    fs::create_directories(media / "BIN/Data/Training");
    fs::create_directories(media / "WIN");
    fs::create_directories(media / "SYS");
    // The five \' escapes are bytes of code page 1251 for the word "текст", so the licence check
    // also proves that they are decoded.
    testutil::WriteFile(media / "license.rtf",
                        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 Licence \\'f2\\'e5\\'ea\\'f1\\'f2\\par}");
    testutil::WriteFile(media / "BIN/Zarnok", "#!/bin/sh\n");
    // The executable bit is set here so that the full installation can check that copying keeps
    // it.
    fs::permissions(media / "BIN/Zarnok", fs::perms(0755));
    testutil::WriteFile(media / "BIN/Brivel", "#!/bin/sh\n");
    testutil::WriteFile(media / "BIN/Data/training.tdd", testutil::RandomBytes(150000, 3));
    testutil::WriteFile(media / "BIN/Data/Training/Verbs.lst", "list");
    testutil::WriteFile(media / "WIN/Dostrel", "uninstaller");
    testutil::WriteFile(media / "SYS/sys.txt", "system file");
    SetupFolder = media.string() + "/";
  }

  // Accepts the licence and goes to the folder page.
  void ToFolderPage(TInstallWizardDialog& w) {
    QVERIFY(testutil::ShowActive(&w));
    w.AcceptRadioButton->click();
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    // The licence is page 0 and the folder page is 2; no step shows a page 1.
    QCOMPARE(w.Page(), 2);
  }

  // The second click copies and registers everything before it returns, unless the folder is
  // refused, so the callers look at the last page at once.
  void InstallInto(TInstallWizardDialog& w, const fs::path& folder) {
    ToFolderPage(w);
    w.PathEdit->setText(QString::fromStdString(folder.string()));
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
  }

  // The lines of a run without failures, in order: seven, or nine with the two desktop shortcuts.
  // In the short list the uninstaller's registration has index 5, after one line for the old
  // version, one for the group, two for shortcuts and one for the configuration file.
  static QStringList AllYes(bool desktop) {
    QStringList lines = {QStringLiteral("Удаление предыдущей версии Да"), QStringLiteral("Создание программной группы Да"),
                         QStringLiteral("Создание ярлыков приложения Да"), QStringLiteral("Создание ярлыков приложения Да")};
    if (desktop) lines << QStringLiteral("Создание ярлыков приложения Да") << QStringLiteral("Создание ярлыков приложения Да");
    lines << QStringLiteral("Конфигурационный файл системы Да") << QStringLiteral("Регистрация деинсталлятора Да")
          << QStringLiteral("Запрос на право перезагрузки Да");
    return lines;
  }

 private slots:
  void init() {
    box = std::make_unique<TPlatformSandbox>();
    // Reports the same fixed drive for every path, so the result does not depend on the disk the
    // tests run on. The figure is 2^34, which needs the 64-bit cast before the shift.
    SetDriveProbe([](const fs::path&, TDriveInfo& info) {
      info = {dtFixed, int64_t(1) << 34};
      return true;
    });
    boxes.clear();
    answer = setupboxes::kOk;
    setupboxes::setResponder([this](const setupboxes::Request& r) {
      boxes.push_back(r);
      return answer;
    });
    InitProgramsFolderId();
    // A global that keeps its value from one case to the next, hence the reset.
    RequiredBytes = 0;
    MakeMedia();
    // Asked only after the sandbox exists, so that both globals name folders inside it.
    GetWindowsFolder(WindowsFolder);
    GetSystemFolder(SystemFolder);
    install = box->root() / "Lexorin";
    InstallFolder = install.string() + "/";
    // With the folder in place the wizard has no reason to ask whether to create it, and the cases
    // can expect no box.
    fs::create_directories(install);
  }
  void cleanup() {
    setupboxes::setResponder({});
    InstallFolder = DefaultInstallFolder();
    SetupFolder.clear();
    box.reset();
  }

  void licencePageGoesOnOnlyWhenAccepted() {
    TInstallWizardDialog w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Мастер установки"));
    QCOMPARE(w.Page(), 0);
    QVERIFY(testutil::ShowActive(&w));
    QVERIFY(w.Step0Panel->isVisible());
    QVERIFY(!w.Step2Panel->isVisible());
    QCOMPARE(w.LicenseRichEdit->toPlainText(), QStringLiteral("Licence текст"));
    QVERIFY(w.MainMsgLabel->text().startsWith(QStringLiteral("Lexorin 2005 поможет вам")));
    QVERIFY(!w.BackBitBtn->isEnabled());
    QVERIFY(!w.NextBitBtn->isEnabled());  // neither choice made yet
    QVERIFY(w.ReadyBitBtn->isHidden());
    QCOMPARE(w.BackBitBtn->text(), QStringLiteral("<<<Назад"));
    QCOMPARE(w.NextBitBtn->text(), QStringLiteral("Далее>>>"));
    w.AcceptRadioButton->click();
    QVERIFY(w.NextBitBtn->isEnabled());
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QCOMPARE(w.Page(), 2);
    QVERIFY(w.Step2Panel->isVisible());
    QVERIFY(!w.Step0Panel->isVisible());
    QVERIFY(w.BackBitBtn->isEnabled());
    QCOMPARE(w.PathEdit->text(), QString::fromStdString(InstallFolder));
    QVERIFY(w.IconToDesctopChkBox->isChecked());
    QVERIFY(w.MainMsgLabel->text().startsWith(QStringLiteral("Базовый словарь содержит")));
    // The caption holds code page 1251 bytes. It becomes a QString before the cut, so left(32)
    // counts letters and not UTF-8 bytes.
    QCOMPARE(QString::fromStdString(cp1251::ToUtf8(w.MsgZephLabel->Caption())).left(32),
             QStringLiteral("Lexorin 2005 реализует классичес"));
    QCOMPARE(w.MsgZephLabel->TextStyle(), tsRaised);
  }

  void declineEndsTheWizardAndInstallsNothing() {
    // init() made this folder; without it, a folder found at the end could only come from the
    // wizard.
    fs::remove_all(install);
    TInstallWizardDialog w;
    QVERIFY(testutil::ShowActive(&w));
    w.DeclineRadioButton->click();
    // Declining enables the same button as accepting, but there it closes the wizard with the
    // cancel result.
    QVERIFY(w.NextBitBtn->isEnabled());
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(setupboxes::kCancel));
    QVERIFY(!fs::exists(install));
    QVERIFY(!registry::KeyExists(THive::LocalMachine, kUninstallKey));
    QVERIFY(!fs::exists(box->root() / "Common Programs/Kavrel Software"));
  }

  void missingLicenceLeavesThePaneEmpty() {
    // Deleted before the dialog is built, since the pane is already filled when the constructor
    // returns.
    fs::remove(media / "license.rtf");
    TInstallWizardDialog w;
    QVERIFY(w.LicenseRichEdit->toPlainText().isEmpty());
    ToFolderPage(w);
  }

  void refusedFolderStaysAndBackWalksBack() {
    TInstallWizardDialog w;
    ToFolderPage(w);
    // A relative name. The wizard must refuse it and not create it under the sandbox root either.
    w.PathEdit->setText(QStringLiteral("Program Files"));
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].kind, setupboxes::Kind::Error);
    QCOMPARE(boxes[0].caption, std::string("Ошибка"));
    QCOMPARE(boxes[0].text, std::string("Неверное имя папки для файлов системы."));
    // The refusal leaves the counter at 3 while the panel of page 2 stays in view. The first step
    // back therefore changes only the number, from 3 to 2, and the second returns to the licence.
    QCOMPARE(w.Page(), 3);
    QVERIFY(w.Step2Panel->isVisible());
    QVERIFY(w.NextBitBtn->isVisible());
    QTest::mouseClick(w.BackBitBtn, Qt::LeftButton);
    QCOMPARE(w.Page(), 2);
    QVERIFY(w.Step2Panel->isVisible());
    QTest::mouseClick(w.BackBitBtn, Qt::LeftButton);
    QCOMPARE(w.Page(), 0);
    QVERIFY(w.Step0Panel->isVisible());
    QVERIFY(!w.BackBitBtn->isEnabled());
    QVERIFY(!fs::exists(box->root() / "Program Files"));
  }

  void fullInstallationWithDesktopShortcuts() {
    // The desktop lines depend on this folder as well as on the check box. Cases that leave the
    // box checked but do not make the folder expect AllYes(false).
    fs::create_directories(box->root() / "Desktop");
    TInstallWizardDialog w;
    InstallInto(w, install);
    QCOMPARE(w.Page(), 6);
    QVERIFY(boxes.empty());
    QCOMPARE(Lines(w.StatusListBox), AllYes(true));
    QVERIFY(!w.Failed());
    QVERIFY(w.Step_6_Panel->isVisible());
    QVERIFY(w.ReadyBitBtn->isVisible());
    QVERIFY(w.BackBitBtn->isHidden() && w.NextBitBtn->isHidden() && w.CancelBitBtn->isHidden());
    QVERIFY(w.MainMsgLabel->text().startsWith(QStringLiteral("Департамент прикладной лингвистики")));
    QCOMPARE(w.FileProgressBar->value(), 100);
    // The name of the last file copied, which shows that the SYS tree comes after the others.
    QCOMPARE(w.CopiingFileNameStaticText->text(), QStringLiteral("sys.txt"));
    // The path was typed without a slash. The wizard adds it, and the values compared below are
    // built by appending to this string.
    QCOMPARE(InstallFolder, install.string() + "/");

    // The trees of the media, each in its folder, with their modes.
    QCOMPARE(testutil::ReadFile(install / "Data/training.tdd"), testutil::ReadFile(media / "BIN/Data/training.tdd"));
    QCOMPARE(ReadText(install / "Data/Training/Verbs.lst"), std::string("list"));
    // Tests the owner's bit alone, as the rest of the mode may depend on the umask.
    QVERIFY((fs::status(install / "Zarnok").permissions() & fs::perms::owner_exec) != fs::perms::none);
    QCOMPARE(ReadText(box->root() / "windows/Dostrel"), std::string("uninstaller"));
    QCOMPARE(ReadText(box->root() / "windows/system/sys.txt"), std::string("system file"));

    IniFile ini(install / "Zarnok.ini");
    QCOMPARE(ini.ReadString("Dictionary", "Active", ""), InstallFolder + "Data/training.tdd");
    QCOMPARE(ini.ReadString("background", "filename", ""), InstallFolder + "Data/Training/Verbs.lst");
    std::string value;
    ReadHomePath(value);
    QCOMPARE(value, InstallFolder);
    QVERIFY(registry::ReadString(THive::LocalMachine, kUninstallKey, "DisplayName", value));
    QCOMPARE(value, std::string("Lexorin 2005: Тренинг лексического запаса"));
    QVERIFY(registry::ReadString(THive::LocalMachine, kUninstallKey, "UninstallString", value));
    QCOMPARE(value, box->str("windows/Dostrel"));

    const fs::path group = box->root() / "Common Programs/Kavrel Software/Lexorin";
    // The order counts: the checks below take the trainer's entry by index 0 and the uninstaller's
    // by index 2.
    const fs::path entries[] = {group / "Lexorin - Тренинг лексического запаса.desktop",
                                group / "Lexorin - Модуль фонового тренинга (Mnemora).desktop",
                                group / "Lexorin - Удаление системы.desktop",
                                box->root() / "Desktop/Lexorin - Тренинг лексического запаса.desktop",
                                box->root() / "Desktop/Lexorin - Модуль фонового тренинга (Mnemora).desktop"};
    for (const fs::path& entry : entries) {
      QVERIFY2(fs::exists(entry), entry.c_str());
      QCOMPARE(Validate(entry), QString());
    }
    const std::string trainer = ReadText(entries[0]);
    // The newlines on both sides tie the match to a whole line. The program path stands in quotes,
    // the icon path does not.
    QVERIFY(trainer.find("\nExec=\"" + InstallFolder + "Zarnok\"\n") != std::string::npos);
    QVERIFY(trainer.find("\nIcon=" + InstallFolder + "Zarnok.svg\n") != std::string::npos);
    QVERIFY(ReadText(entries[2]).find("\nExec=\"" + box->str("windows/Dostrel") + "\"\n") != std::string::npos);

    QTest::mouseClick(w.ReadyBitBtn, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(setupboxes::kOk));
  }

  void withoutDesktopShortcutsTwoLinesFewer() {
    // The folder exists here, so the missing shortcuts can only come from the cleared check box.
    fs::create_directories(box->root() / "Desktop");
    TInstallWizardDialog w;
    ToFolderPage(w);
    w.IconToDesctopChkBox->setChecked(false);
    w.PathEdit->setText(QString::fromStdString(install.string()));
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QCOMPARE(w.Page(), 6);
    QCOMPARE(Lines(w.StatusListBox), AllYes(false));
    QVERIFY(fs::is_empty(box->root() / "Desktop"));
  }

  void missingFolderIsMadeAfterTheQuestion() {
    // Neither New nor Lexorin exists, so both levels must be made after the single question, which
    // the responder answers with kOk.
    const fs::path fresh = box->root() / "New/Lexorin";
    TInstallWizardDialog w;
    InstallInto(w, fresh);
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].text, std::string("Требуемая папка не существует. Создать папку?"));
    QCOMPARE(w.Page(), 6);
    QVERIFY(fs::exists(fresh / "Zarnok"));
  }

  void registryThatCannotBeWrittenShowsTheErrorPage() {
    fs::remove_all(box->root() / "registry");
    // The sandbox keeps its registry in a folder of this name; with a plain file in its place
    // nothing can be written there.
    testutil::WriteFile(box->root() / "registry", "not a folder");
    TInstallWizardDialog w;
    InstallInto(w, install);
    QCOMPARE(w.Page(), 7);
    QVERIFY(w.Failed());
    QVERIFY(w.ErrorMessagePanel->isVisible());
    QVERIFY(w.ErrorSText->text().startsWith(QStringLiteral(
        "При установке одного из компонентов комплекса произошла ошибка. Система не установлена в полном объеме.")));
    QVERIFY(w.ErrorSText->text().contains(QString::fromUtf8(kSupportAddress)));
    QStringList want = AllYes(false);
    // Only the registration line changes. The lines around it keep their "Да", so one failed step
    // does not stop the later ones.
    want[5] = QStringLiteral("Регистрация деинсталлятора Ошибка");
    QCOMPARE(Lines(w.StatusListBox), want);
    QStringList memo = w.ErrorMemo->toPlainText().split('\n');
    // The memo opens with a line holding the support address. Once that is taken off, the rest
    // must equal the status list line by line.
    QVERIFY(memo.takeFirst().contains(QString::fromUtf8(kSupportAddress)));
    QCOMPARE(memo, want);
    QVERIFY(w.CancelBitBtn->isVisible());
    QVERIFY(w.ReadyBitBtn->isHidden() && w.NextBitBtn->isHidden() && w.BackBitBtn->isHidden());
    QTest::mouseClick(w.CancelBitBtn, Qt::LeftButton);
    QCOMPARE(w.result(), int(setupboxes::kCancel));
  }

  void copyErrorIsReportedAndTheEntriesAreStillMade() {
    fs::create_directories(install / "Brivel");  // a folder where a file must go
    TInstallWizardDialog w;
    InstallInto(w, install);
    const std::string error = "Ошибка при копировании файла: " + InstallFolder + "Brivel";
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, std::string("Ошибка"));
    QCOMPARE(boxes[0].text, error);
    QCOMPARE(w.Page(), 7);
    QStringList want = AllYes(false);
    // Copying comes before the entries, so its error stands above the status lines, which are all
    // still there.
    want.prepend(QString::fromStdString(error));
    QCOMPARE(Lines(w.StatusListBox), want);
    // The entries are there for the uninstaller to clean up.
    std::string home;
    ReadHomePath(home);
    QCOMPARE(home, InstallFolder);
    QVERIFY(registry::KeyExists(THive::LocalMachine, kUninstallKey));
    QVERIFY(!fs::exists(box->root() / "windows/Dostrel"));  // copying stopped at the first error
  }

  void cancelDuringCopyEndsWithCancelAfterTheInstallation() {
    TInstallWizardDialog w;
    ToFolderPage(w);
    w.PathEdit->setText(QString::fromStdString(install.string()));
    // Pressed while the copy pumps events.
    QTimer::singleShot(0, w.CancelBitBtn, [&w] {
      QVERIFY(w.Page() >= 4);
      w.CancelBitBtn->click();
      QVERIFY(w.isVisible());
    });
    QTest::mouseClick(w.NextBitBtn, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(setupboxes::kCancel));
    QCOMPARE(Lines(w.StatusListBox), AllYes(false));  // everything was still done
    QVERIFY(fs::exists(box->root() / "windows/system/sys.txt"));
  }

  void escapeCancelsAndEnterGoesOn() {
    {
      TInstallWizardDialog w;
      QVERIFY(testutil::ShowActive(&w));
      w.AcceptRadioButton->click();
      QTest::keyClick(&w, Qt::Key_Return);
      QCOMPARE(w.Page(), 2);
      w.PathEdit->setFocus();
      // Sent to the edit field, to show that it does not swallow Escape and the dialog still
      // closes.
      QTest::keyClick(w.PathEdit, Qt::Key_Escape);
      QVERIFY(!w.isVisible());
      QCOMPARE(w.result(), int(setupboxes::kCancel));
    }
    TInstallWizardDialog w;
    ToFolderPage(w);
    w.PathEdit->setText(QString::fromStdString(install.string()));
    w.PathEdit->setFocus();
    // Return in the path field starts the whole installation, and the keypad's Enter then presses
    // the last page's button, which gives kOk.
    QTest::keyClick(w.PathEdit, Qt::Key_Return);
    QCOMPARE(w.Page(), 6);
    QTest::keyClick(&w, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(setupboxes::kOk));
  }
};

// Builds main() with an application object; the moc file below is needed because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_MAIN(InstallWizardTest)
#include "installwizard_qtest.moc"
