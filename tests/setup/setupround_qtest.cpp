// The round trip on a scratch machine and home: the real install media goes
// in through the backdrop and the wizard, the installed trainers start from
// their menu entries, the installed Dostrel removes it all again, and only
// what the uninstaller leaves on purpose stays.
#include <signal.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "installwizard.h"
#include "qtestutil.h"
#include "registry.h"
#include "sandbox.h"
#include "setupboxes.h"
#include "setupentries.h"
#include "setupfolders.h"
#include "setupmainwindow.h"
#include "setupstate.h"
#include "systemfolders.h"
#include "testutil.h"

namespace fs = std::filesystem;
using registry::THive;

namespace {

const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lexorin";

// The program an entry's Exec line starts: its first word, unquoted.
QString ExecProgram(const fs::path& entry) {
  for (const QString& line : QString::fromStdString(ReadText(entry)).split('\n')) {
    if (!line.startsWith(QStringLiteral("Exec="))) continue;
    QString exec = line.mid(5);
    if (!exec.startsWith('"')) return exec.section(' ', 0, 0);
    QString word;
    for (int i = 1; i < exec.size() && exec[i] != '"'; ++i) {
      if (exec[i] == '\\' && i + 1 < exec.size()) ++i;  // entry and Exec escapes
      word += exec[i];
    }
    return word;
  }
  return {};
}

QString Tool(const char* name) { return QStandardPaths::findExecutable(QString::fromUtf8(name)); }

}  // namespace

class SetupRoundTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPlatformSandbox> box;
  fs::path home, install, group, desktop;
  QProcessEnvironment env;
  QByteArray oldHome;

  // Starts an installed program offscreen and checks it is still running
  // after a few seconds: its libraries were found and it may be executed.
  void RunsForAWhile(const QString& program) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QString::fromStdString(home.string()));
    p.start(program, {});
    QVERIFY2(p.waitForStarted(10000), qPrintable(program));
    QTest::qWait(3000);
    QVERIFY2(p.state() == QProcess::Running, qPrintable(program + ": " + QString::fromLocal8Bit(p.readAll())));
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(15000)) {
      p.kill();
      p.waitForFinished(5000);
    }
  }

  // Answers true once `done` holds, polling for up to `ms`.
  static bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
      if (done()) return true;
      QTest::qWait(100);
    }
    return done();
  }

  static QString RunTool(const QString& tool, const QStringList& args, const QProcessEnvironment& e, int ms) {
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(tool, args);
    if (!p.waitForFinished(ms)) {
      p.kill();
      p.waitForFinished(2000);
      return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  }

 private slots:
  void init() {
    box = std::make_unique<TPlatformSandbox>();
    home = box->root() / "home";
    fs::create_directories(home);
    oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // The sandbox may lie on a RAM disk; the installer refuses those.
    SetDriveProbe([](const fs::path&, TDriveInfo& info) {
      info = {dtFixed, int64_t(1) << 36};
      return true;
    });
    setupboxes::setResponder([](const setupboxes::Request& r) {
      qWarning() << "box:" << r.caption.c_str() << r.text.c_str();
      return int(setupboxes::kOk);
    });
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    env.insert(QStringLiteral("ZARNOK_PLATFORM_ROOT"), QString::fromStdString(box->str()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    fs::create_directories(box->root() / "tmp");
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(box->str("tmp")));
  }
  void cleanup() {
    setupboxes::setResponder({});
    SetMediaFolder("");
    qputenv("HOME", oldHome);
    InstallFolder = DefaultInstallFolder();
    box.reset();
  }

  void installUseAndUninstall() {
    const fs::path media = ZARNOK_MEDIA_DIR;
    QVERIFY2(fs::exists(media / "setup"), "the media target lays out the install media");
    desktop = box->root() / "Desktop";
    fs::create_directories(desktop);
    SetMediaFolder(media.string());
    InstallFolder = DefaultInstallFolder();
    install = home / "Lexorin";
    QCOMPARE(InstallFolder, install.string() + "/");

    // The backdrop runs the real start dialog; the wizard is driven by hand.
    int wizardPage = -1;
    TSetupMainWindow backdrop;
    backdrop.RunWizard = [&](QWidget* owner) {
      TInstallWizardDialog wizard(owner);
      wizard.show();
      wizard.AcceptRadioButton->click();
      wizard.NextBitBtn->click();
      wizard.NextBitBtn->click();  // the default folder
      wizardPage = wizard.Page();
      if (wizard.ReadyBitBtn->isVisible()) wizard.ReadyBitBtn->click();
      else wizard.CancelBitBtn->click();
      return wizard.result();
    };
    backdrop.show();
    QTRY_VERIFY_WITH_TIMEOUT(!backdrop.isVisible(), 60000);
    QCOMPARE(wizardPage, 6);
    QVERIFY(RequiredBytes > 10 * 1000 * 1000);

    // What the media put where.
    for (const char* file : {"Brivel", "libKestor.so", "libmessages.so", "libwaveplayer.so", "Zarnok.dat",
                             "Aphorizm.dat", "Data/training.tdd", "Data/Training/Verbs.lst", "Zarnok.svg",
                             "Brivel.svg", "Dostrel.svg", "Zarnok.ini"})
      QVERIFY2(fs::exists(install / file), file);
    QCOMPARE(fs::file_size(install / "Zarnok.dat"), fs::file_size(media / "BIN/Zarnok.dat"));
    QVERIFY(fs::exists(box->root() / "windows/Dostrel"));
    QVERIFY(ReadText(box->root() / "windows/win.ini").find("Times New Roman Cyr,204=Times New Roman,204") !=
            std::string::npos);
    group = box->root() / "Common Programs/Kavrel Software/Lexorin";
    const fs::path trainerEntry = group / "Lexorin - Тренинг лексического запаса.desktop";
    const fs::path backgroundEntry = group / "Lexorin - Модуль фонового тренинга (Mnemora).desktop";
    const fs::path uninstallEntry = group / "Lexorin - Удаление системы.desktop";
    for (const fs::path& entry : {trainerEntry, backgroundEntry, uninstallEntry}) QVERIFY2(fs::exists(entry), entry.c_str());
    QVERIFY(fs::exists(desktop / "Lexorin - Тренинг лексического запаса.desktop"));

    // The trainers start from their entries in the installed folder.
    QCOMPARE(ExecProgram(backgroundEntry), QString::fromStdString((install / "Brivel").string()));
    RunsForAWhile(ExecProgram(backgroundEntry));
    if (fs::exists(media / "BIN/Zarnok")) {
      QCOMPARE(ExecProgram(trainerEntry), QString::fromStdString((install / "Zarnok").string()));
      RunsForAWhile(ExecProgram(trainerEntry));
    } else {
      qWarning("The media holds no Zarnok yet: only Brivel was started.");
    }

    // The installed Dostrel, from its menu entry, on a display of its own,
    // answered with the keyboard.
    const QString xvfb = Tool("Xvfb"), xdotool = Tool("xdotool");
    QVERIFY2(!xvfb.isEmpty() && !xdotool.isEmpty(), "Xvfb and xdotool are needed (tools/deps.sh)");
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted(10000));
    QVERIFY(WaitFor([&] { return server.canReadLine() || server.waitForReadyRead(100); }, 15000));
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    QProcessEnvironment xenv = env;
    xenv.insert(QStringLiteral("DISPLAY"), display);
    xenv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    const QString uninstaller = ExecProgram(uninstallEntry);
    QCOMPARE(uninstaller, QString::fromStdString(box->str("windows/Dostrel")));
    QProcess dostrel;
    dostrel.setProcessEnvironment(xenv);
    dostrel.setProcessChannelMode(QProcess::ForwardedChannels);
    dostrel.start(uninstaller, {});
    QVERIFY(dostrel.waitForStarted(10000));
    QString window;
    QVERIFY(WaitFor([&] {
      window = RunTool(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Lexorin: ")},
                       xenv, 5000).section('\n', 0, 0);
      return !window.isEmpty();
    }, 20000));
    QTest::qWait(500);
    auto press = [&](const char* key) {
      RunTool(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, xenv, 5000);
      RunTool(xdotool, {QStringLiteral("key"), QStringLiteral("--window"), window, QString::fromLatin1(key)}, xenv,
              5000);
    };
    press("Return");  // "Далее>>"
    QVERIFY2(WaitFor([&] { return !fs::exists(install) && !fs::exists(box->root() / "windows/Dostrel"); }, 20000),
             "Dostrel removed the installation");
    press("Return");  // "Готово"
    QVERIFY(dostrel.waitForFinished(20000));
    QCOMPARE(dostrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dostrel.exitCode(), 0);
    server.terminate();
    server.waitForFinished(5000);

    // Gone: the folder, the group with its entries, the desktop links, the
    // uninstall entry and the uninstaller itself.
    QVERIFY(!fs::exists(install));
    QVERIFY(!fs::exists(group));
    QVERIFY(fs::is_empty(desktop));
    QVERIFY(!registry::KeyExists(THive::LocalMachine, kUninstallKey));
    // Kept on purpose: "HomePath", the font substitutes, the system folder.
    std::string homePath;
    ReadHomePath(homePath);
    QCOMPARE(homePath, install.string() + "/");
    QVERIFY(ReadText(box->root() / "windows/win.ini").find("[FontSubstitutes]") != std::string::npos);
    std::vector<std::string> windows;
    for (const auto& e : fs::directory_iterator(box->root() / "windows")) windows.push_back(e.path().filename());
    std::sort(windows.begin(), windows.end());
    QCOMPARE(windows, (std::vector<std::string>{"system", "win.ini"}));
    QVERIFY(fs::is_empty(box->root() / "windows/system"));
  }
};

QTEST_MAIN(SetupRoundTest)
#include "setupround_qtest.moc"
