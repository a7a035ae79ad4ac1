// The private fonts of a "FONTS/" folder: every file tried, failures reported,
// hidden files skipped, and what was added removed again.
//
// The test runs with a font configuration that knows no system fonts, so a
// family is present only when LoadFonts added it.
#include <QApplication>
#include <QFontDatabase>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "fonts.h"
#include "testutil.h"

namespace {

const std::filesystem::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::filesystem::path kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

bool HasFamily(const char* family) { return QFontDatabase::families().contains(QString(family)); }

}  // namespace

class FontsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void badFileFailsOthersStillLoad();
  void goodFolderLoadsAndUnloads();
  void missingOrEmptyFolderIsFine();
  void unloadWithoutLoadFails();
};

void FontsTest::init() {
  if (!std::filesystem::exists(kDejaVu) || !std::filesystem::exists(kDejaVuSerif))
    QSKIP("the DejaVu fonts are not installed");
  QVERIFY(!HasFamily("DejaVu Sans"));
}

void FontsTest::badFileFailsOthersStillLoad() {
  testutil::TempDir dir;
  testutil::WriteFile(dir / "bad.FON", "MZ this is no font at all");
  std::filesystem::copy_file(kDejaVu, dir / "x.ttf");                // lower case still matches
  std::filesystem::copy_file(kDejaVuSerif, dir / ".hidden.ttf");     // hidden: never found
  std::filesystem::create_directory(dir / "folder.ttf");              // a folder: never found
  testutil::WriteFile(dir / "readme.txt", "not a font");              // other masks: never tried
  const std::string folder = (dir.path() / "").string();

  QVERIFY(!LoadFonts(folder));
  QVERIFY(HasFamily("DejaVu Sans"));
  QVERIFY(!HasFamily("DejaVu Serif"));
  // Unloading removes the good font; the bad file has nothing to remove.
  QVERIFY(!UnloadFonts(folder));
  QVERIFY(!HasFamily("DejaVu Sans"));
}

void FontsTest::goodFolderLoadsAndUnloads() {
  testutil::TempDir dir;
  std::filesystem::copy_file(kDejaVu, dir / "A.TTF");
  std::filesystem::copy_file(kDejaVuSerif, dir / "b.Ttf");
  QVERIFY(LoadFonts(dir.path()));
  QVERIFY(HasFamily("DejaVu Sans"));
  QVERIFY(HasFamily("DejaVu Serif"));
  QVERIFY(UnloadFonts(dir.path()));
  QVERIFY(!HasFamily("DejaVu Sans"));
  QVERIFY(!HasFamily("DejaVu Serif"));
  // Loaded twice, the font stays until the second unload.
  QVERIFY(LoadFonts(dir.path()));
  QVERIFY(LoadFonts(dir.path()));
  QVERIFY(UnloadFonts(dir.path()));
  QVERIFY(HasFamily("DejaVu Sans"));
  QVERIFY(UnloadFonts(dir.path()));
  QVERIFY(!HasFamily("DejaVu Sans"));
}

void FontsTest::missingOrEmptyFolderIsFine() {
  testutil::TempDir dir;
  QVERIFY(LoadFonts(dir / "FONTS"));
  QVERIFY(UnloadFonts(dir / "FONTS"));
  QVERIFY(LoadFonts(dir.path()));
  QVERIFY(UnloadFonts(dir.path()));
}

void FontsTest::unloadWithoutLoadFails() {
  testutil::TempDir dir;
  std::filesystem::copy_file(kDejaVu, dir / "x.ttf");
  QVERIFY(!UnloadFonts(dir.path()));
}

int main(int argc, char** argv) {
  // A font configuration without any font folder: only added fonts exist.
  testutil::TempDir conf;
  testutil::WriteFile(conf / "fonts.conf",
                      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                      "<fontconfig><cachedir>" + (conf / "cache").string() + "</cachedir></fontconfig>\n");
  ::setenv("FONTCONFIG_FILE", (conf / "fonts.conf").c_str(), 1);
  QApplication app(argc, argv);
  FontsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "fonts_qtest.moc"
