// The sample pane helper drives a real QTextEdit: what it shows, and what the
// temporary folder holds afterwards.
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QtTest>

#include <filesystem>
#include <string>

#include "cp1251.h"
#include "folders.h"
#include "rtfreader.h"
#include "samplepane.h"
#include "samplertf.h"
#include "testutil.h"

namespace {

bool FolderEmpty(const std::filesystem::path& dir) { return std::filesystem::is_empty(dir); }

// Text and colour of every fragment the edit shows, "text@#rrggbb" (no colour: "text@auto").
QStringList Shown(const QTextEdit& edit) {
  // Items follow the formatting, not the lines: a fragment is a run of characters sharing one
  // format, so a line in two colours gives two items, and an empty block gives none.
  QStringList out;
  const QTextDocument* doc = edit.document();
  for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat cf = it.fragment().charFormat();
      // The property is tested first because an unset foreground brush also reports black; without
      // the test, "auto" could not be told from an explicit #000000.
      const QString colour =
          cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color().name() : QString("auto");
      out << it.fragment().text() + "@" + colour;
    }
  }
  return out;
}

}  // namespace

// Every slot makes its own QTextEdit, and the slots that pass a folder make their own temporary
// one, so no test depends on what another loaded or left behind.
class SamplePaneTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheSampleAndDeletesTheFile() {
    testutil::TempDir dir;
    QTextEdit edit;
    // The word "~~~" takes the place of the text between the percent signs, so "I %go% home" reads
    // "I ~~~ home". The replaced part is a red fragment of its own between two navy ones, which
    // gives the three items below.
    QVERIFY(LoadSamplePane(edit, "/eng/I %go% home", "~~~", "sample.rtf", dir.path()));
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.toPlainText(), QString("I ~~~ home"));
    QCOMPARE(Shown(edit), (QStringList{"I @#000080", "~~~@#ff0000", " home@#000080"}));
    QVERIFY(FolderEmpty(dir.path()));

    // The main window's form: no word, the marked text stays.
    // Later lines carry explanations (black) before their samples.
    QVERIFY(LoadSamplePane(edit, cp1251::FromUtf8("/rus/дом|/eng/%home%\r\nОбъяснение\tsee"), "", "sample.tmp",
                           dir.path()));
    // The "|" splits the first line into two blocks, the separator adds an empty one and the tab
    // splits the second line into two: 2 + 1 + 2 = 5. The separator has no fragment, so Shown
    // gives only four items.
    QCOMPARE(edit.document()->blockCount(), 5);  // the third is the separator
    QCOMPARE(Shown(edit), (QStringList{QString::fromUtf8("дом@#000080"), "home@#ff0000",
                                       QString::fromUtf8("Объяснение@#000000"), "see@#000080"}));
    QVERIFY(FolderEmpty(dir.path()));
  }

  void failureLeavesThePaneAsItWas() {
    testutil::TempDir dir;
    QTextEdit edit;
    // A successful load comes first so that the failing ones have a text and a document to lose.
    QVERIFY(LoadSamplePane(edit, "kept", "", "sample.rtf", dir.path()));
    QTextDocument* before = edit.document();
    // Two ways to fail: a folder that does not exist, then an empty path. The empty path must be
    // refused and not taken as a request for the default folder.
    QVERIFY(!LoadSamplePane(edit, "other", "", "sample.rtf", dir / "missing"));
    QVERIFY(!LoadSamplePane(edit, "other", "", "sample.rtf", std::filesystem::path()));
    // Compares pointers: the edit must still hold the very same document, not a new one with equal
    // text.
    QCOMPARE(edit.document(), before);
    QCOMPARE(edit.toPlainText(), QString("kept"));
    QVERIFY(FolderEmpty(dir.path()));
  }

  void markupThatLooksLikeFormatCodesReadsLiterally() {
    testutil::TempDir dir;
    QTextEdit edit;
    // Backslash and braces are control characters in RTF and must come out as text. Percent signs
    // are the sample's own marks and vanish from the shown text, so "%d %s %n" reads "d s n", even
    // with an odd number of them.
    QVERIFY(LoadSamplePane(edit, "C:\\path {x} } %d %s %n", "", "sample.rtf", dir.path()));
    QCOMPARE(edit.toPlainText(), QString("C:\\path {x} } d s n"));
  }

  void drawsWithTheFacesOfTheConvertersText() {
    testutil::TempDir dir;
    const std::string sample = cp1251::FromUtf8("/rus/дом|/eng/%home%\r\nОбъяснение\tsee");
    // The converter's file as the reader shows it, the names untouched.
    QTextDocument plain;
    {
      TBufferToRtf converter;
      // The converter is called directly here, with a tab put before the sample. LoadSamplePane
      // gets the same sample without it, and both documents must still agree in text and block
      // count.
      QVERIFY(converter.Convert("", ("\t" + sample).c_str(), dir / "plain.rtf"));
      QVERIFY(ReadRtfFile(dir / "plain.rtf", plain));
    }
    QTextEdit edit;
    QVERIFY(LoadSamplePane(edit, sample, "", "sample.rtf", dir.path()));
    const QTextDocument* shown = edit.document();
    QCOMPARE(shown->toPlainText(), plain.toPlainText());
    QCOMPARE(shown->blockCount(), plain.blockCount());
    // Guards against an empty pass: if no fragment named a font family, the innermost check would
    // never run and the test would prove nothing about faces.
    bool named = false;
    // Only the first document's end is tested; the equal block counts checked above keep the
    // second iterator valid for just as long.
    for (QTextBlock a = plain.begin(), b = shown->begin(); a.isValid(); a = a.next(), b = b.next()) {
      // QFontInfo gives the font actually matched, not the one asked for. The family names stored
      // in the two documents may differ, as long as they resolve to the same face and size.
      const QFontInfo blockWant(a.charFormat().font()), blockGot(b.charFormat().font());
      QCOMPARE(blockGot.family(), blockWant.family());
      QCOMPARE(blockGot.pixelSize(), blockWant.pixelSize());
      auto x = a.begin(), y = b.begin();
      for (; !x.atEnd() && !y.atEnd(); ++x, ++y) {
        const QTextCharFormat want = x.fragment().charFormat(), got = y.fragment().charFormat();
        QCOMPARE(y.fragment().text(), x.fragment().text());
        QCOMPARE(got.foreground(), want.foreground());
        QCOMPARE(got.fontItalic(), want.fontItalic());
        QCOMPARE(got.fontWeight(), want.fontWeight());
        QCOMPARE(got.fontPointSize(), want.fontPointSize());
        const QFontInfo wantInfo(want.font()), gotInfo(got.font());
        QCOMPARE(gotInfo.family(), wantInfo.family());
        QCOMPARE(gotInfo.styleName(), wantInfo.styleName());
        // Named by a face that is installed, so drawing needs no fallback search.
        for (const QString& family : got.fontFamilies().toStringList()) {
          QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family));
          named = true;
        }
      }
      // The loop stops at the shorter of the two blocks, so a surplus fragment in either one is
      // caught only here.
      QVERIFY(x.atEnd() && y.atEnd());
    }
    QVERIFY(named);
  }

  void repeatedLoadsKeepOneDocument() {
    testutil::TempDir dir;
    QTextEdit edit;
    for (int i = 0; i < 20; ++i) QVERIFY(LoadSamplePane(edit, "x" + std::to_string(i), "", "sample.rtf", dir.path()));
    QCOMPARE(edit.toPlainText(), QString("x19"));
    // Documents left over from the 20 loads would show up as further children. Zero passes too,
    // since the current document need not be a direct child of the edit.
    QVERIFY(edit.findChildren<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly).size() <= 1);
  }

  void defaultsToThePrivateTemporaryFolder() {
    const std::string temp = TempFolder();
    // With an empty folder name the path checked at the end would be a bare "sample.rtf" in the
    // working directory, and its absence would say nothing.
    QVERIFY(!temp.empty());
    QTextEdit edit;
    QVERIFY(LoadSamplePane(edit, "/eng/here", ""));
    QCOMPARE(edit.toPlainText(), QString("here"));
    QVERIFY(!std::filesystem::exists(std::filesystem::path(temp) / "sample.rtf"));
  }
};

QTEST_MAIN(SamplePaneTest)
#include "samplepane_qtest.moc"
