// The rich-text reader, read back through the document's blocks and fragments.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <string>
#include <vector>

#include "cp1251.h"
#include "rtfreader.h"
#include "testutil.h"

namespace {

// The header, colour and start lines the sample converter writes, typed by hand.
const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
    "{\\f1\\froman\\fprq2\\fcharset204{\\*\\fname Times New Roman;}Times New Roman Cyr;}"
    "{\\f2\\fnil\\fcharset204{\\*\\fname Times New Roman;}Times New Roman Cyr;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue128;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\keepn\\nowidctlpar\\lang1033\\f0\\fs24\r\n";

// One run of equally formatted text, with its format flattened into plain values that a test can
// compare.
struct Frag {
  QString text;
  QColor color;  // invalid: the automatic colour
  bool bold;
  bool italic;
  bool underline;
  QString family;
  double points;
};

// Walks the blocks in order and the runs inside each. An empty paragraph has no run and adds
// nothing, so indexes into the result count runs and not paragraphs.
std::vector<Frag> Fragments(const QTextDocument& doc) {
  std::vector<Frag> out;
  for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat cf = f.charFormat();
      const QStringList families = cf.fontFamilies().toStringList();
      // An unset foreground gives a default brush, whose colour is black. The property check keeps
      // the automatic colour apart from a black that the text asked for.
      out.push_back({f.text(), cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color() : QColor(),
                     cf.fontWeight() >= QFont::Bold, cf.fontItalic(), cf.fontUnderline(),
                     families.isEmpty() ? QString() : families.first(), cf.fontPointSize()});
    }
  }
  return out;
}

// Unlike Fragments, this keeps empty paragraphs as empty strings. It also leaves a line separator
// inside a block as it is, where toPlainText() would turn it into a newline.
QStringList Blocks(const QTextDocument& doc) {
  QStringList out;
  for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) out << b.text();
  return out;
}

bool Read(const std::string& rtf, QTextDocument& doc) { return ReadRtf(rtf, doc); }

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// These are entries 1 to 3 of the colour table in kHead. The lone semicolon at the start of that
// table is entry 0, the automatic colour.
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

}  // namespace

class RtfReaderTest : public QObject {
  Q_OBJECT

 private slots:
  // Traces one sample: \i stays on to the end, while \cf2\b starts the red bold run and \cf1\b0
  // ends it, which gives three runs.
  void workedExample() {
    const std::string rtf =
        kHead + "\\pard\\nowidctlpar\\cf1\\i I \\cf2\\ulnone\\b ~~~\\cf1\\ulnone\\b0  home\\par\r\n\r\n}\r\n";
    QTextDocument doc;
    QVERIFY(Read(rtf, doc));
    // The first space after \b0 only ends the control word and the second is text, hence " home"
    // with one space. The last \par leaves no empty paragraph behind it.
    QCOMPARE(doc.toPlainText(), QString("I ~~~ home"));
    const auto f = Fragments(doc);
    QCOMPARE(f.size(), size_t{3});
    QCOMPARE(f[0].text, QString("I "));
    QCOMPARE(f[0].color, kNavy);
    QVERIFY(f[0].italic && !f[0].bold);
    QCOMPARE(f[1].text, QString("~~~"));
    QCOMPARE(f[1].color, kRed);
    QVERIFY(f[1].italic && f[1].bold && !f[1].underline);
    QCOMPARE(f[2].text, QString(" home"));
    QCOMPARE(f[2].color, kNavy);
    QVERIFY(f[2].italic && !f[2].bold);
    for (const Frag& x : f) {
      QCOMPARE(x.family, QString("Times New Roman"));
      // \fs counts half points, so \fs24 is 12 points.
      QCOMPARE(x.points, 12.0);
    }
  }

  void explanationsSeparatorsAndCyrillic() {
    // An explanation, a Russian sample, the separator line, and Cyrillic under
    // the ANSI font of an English sample: all bytes decode as cp1251.
    const std::string rtf = kHead +
                            cp1251::FromUtf8(
                                "\\pard\\keepn\\nowidctlpar\\cf3\\i0 Значение\\par\r\n"
                                "\\pard\\nowidctlpar\\cf1\\lang1049\\f1\\i идти\\par\r\n\r\n"
                                "\\pard\\nowidctlpar\\cf1\\i \\par\r\n"
                                "\\pard\\nowidctlpar\\cf1\\i дом\\par\r\n\r\n}\r\n");
    QTextDocument doc;
    QVERIFY(Read(rtf, doc));
    // The paragraph that holds only \par becomes the empty third block. It has no run, which is
    // why four blocks give three fragments below.
    QCOMPARE(Blocks(doc), (QStringList{U("Значение"), U("идти"), "", U("дом")}));
    const auto f = Fragments(doc);
    QCOMPARE(f.size(), size_t{3});
    QCOMPARE(f[0].color, kBlack);
    // \i0 sets this paragraph upright; the two after it switch italics on again with \i.
    QVERIFY(!f[0].italic);
    QCOMPARE(f[1].family, QString("Times New Roman"));  // the Cyr face
    QCOMPARE(f[1].color, kNavy);
    QCOMPARE(f[2].text, U("дом"));
  }

  void controlWordTable() {
    struct Case {
      const char* name;
      std::string body;
      QString plain;
    };
    const Case cases[] = {
        {"hex byte", "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2", U("Привет")},
        {"unicode with fallback", "\\u1044?\\u1072?", U("Да")},
        {"uc2 skips two, hex counts as one", "\\uc2\\u1044\\'3f?x", U("Дx")},
        {"uc0 skips nothing", "\\uc0\\u1044?", U("Д?")},
        {"fallback stops at a group end", "{\\uc3\\u1044}ab", U("Дab")},
        {"surrogate pair", "\\u-10179?\\u-8704?", U("\xF0\x9F\x98\x80")},
        {"escaped symbols", "a\\\\b\\{c\\}", "a\\b{c}"},
        {"marked destination skipped", "a{\\*\\unknown hidden {deep}}b", "ab"},
        {"unknown word ignored, text kept", "a{\\zzz b}c", "abc"},
        {"info skipped", "{\\info{\\title T}}x", "x"},
        {"tab and line", "a\\tab b\\line c", U("a\tb\xE2\x80\xA8" "c")},
        {"paragraphs", "a\\par b\\par\\par c", "a\nb\n\nc"},
        {"delimiter space eaten once", "\\b  x", " x"},
        {"CR LF in text ignored", "a\r\nb", "ab"},
        {"binary data skipped", "{\\*\\pict\\bin3 }{}}x", "x"},
    };
    for (const Case& c : cases) {
      QTextDocument doc;
      QVERIFY2(Read("{\\rtf1\\ansi " + c.body + "}", doc), c.name);
      const QString text = Blocks(doc).join('\n');  // keeps the line separator apart
      QVERIFY2(text == c.plain, qPrintable(QString(c.name) + ": " + text));
    }
  }

  // Follows formatting across groups and resets: \pard drops the alignment, the closing brace ends
  // the italics of I, and \plain returns the font, size, weight and colour to the defaults.
  void formatting() {
    const std::string rtf =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f3\\fcharset204 Times New Roman Cyr;}}"
        "{\\colortbl;\\red1\\green2\\blue3;}"
        "\\qc\\b\\ul B\\ulnone\\ul0 n\\par"
        "\\pard\\qr\\f3\\fs40\\cf1 R{\\i I}\\plain P\\par"
        "\\pard L\\cf9 bad\\cf0 auto}";
    QTextDocument doc;
    QVERIFY(Read(rtf, doc));
    QCOMPARE(Blocks(doc), (QStringList{"Bn", "RIP", "Lbadauto"}));
    QTextBlock b = doc.begin();
    QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(b.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(b.next().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    const auto f = Fragments(doc);
    QCOMPARE(f.size(), size_t{6});  // equal neighbours merge: "Lbadauto" is one fragment
    QVERIFY(f[0].bold && f[0].underline);                  // B
    QVERIFY(f[1].bold && !f[1].underline);                 // n
    // No \f comes before this text, so it takes font 0.
    QCOMPARE(f[0].family, QString("Arial"));
    // Font 3 has no \fname here, so the plain family name has to be derived from the Cyr name
    // itself.
    QCOMPARE(f[2].family, QString("Times New Roman"));     // R
    QCOMPARE(f[2].points, 20.0);
    // The table starts with an empty entry, so \cf1 is the first colour written out.
    QCOMPARE(f[2].color, QColor(1, 2, 3));
    QVERIFY(f[3].italic && f[3].text == "I");
    QVERIFY(f[4].text == "P" && !f[4].bold && !f[4].color.isValid());
    // \plain drops the \fs40 in force before it and returns to 24 half points.
    QCOMPARE(f[4].points, 12.0);
    QCOMPARE(f[4].family, QString("Arial"));               // \plain: the default font
    QCOMPARE(f[5].text, QString("Lbadauto"));
    QVERIFY(!f[5].color.isValid());  // an index beyond the table is the automatic colour
  }

  void damagedInput() {
    struct Case {
      const char* name;
      std::string rtf;
      bool ok;
      QString plain;
    };
    const Case cases[] = {
        {"not rich text", "hello {\\b x}", false, ""},
        {"empty", "", false, ""},
        {"missing closing braces", "{\\rtf1 a{\\b b", true, "ab"},
        {"extra closing braces end the text", "{\\rtf1 a}}b}", true, "a"},
        {"cut hex at the end", "{\\rtf1 a\\'", true, "a"},
        {"cut hex, one digit", "{\\rtf1 a\\'4", true, "a4"},
        {"bad hex digits", "{\\rtf1 a\\'zzb}", true, "azzb"},
        {"backslash at the end", "{\\rtf1 a\\", true, "a"},
        {"u minus one", "{\\rtf1 \\u-1?x}", true, QString(QChar(0xFFFF)) + "x"},
        {"huge parameters", "{\\rtf1 \\fs99999999999999\\cf-99999999999\\uc99999999999 \\u99999999 ab}", true,
         QString(QChar(0xFFFD))},
        {"lone low surrogate", "{\\rtf1 \\u-8704?x}", true, QString(QChar(0xFFFD)) + "x"},
        {"lone high surrogate", "{\\rtf1 \\u-10179?x}", true, QString(QChar(0xFFFD)) + "x"},
        {"bin beyond the end", "{\\rtf1 a\\bin999 xyz", true, "a"},
        {"font table without numbers", "{\\rtf1{\\fonttbl Arial;{;}}x}", true, "x"},
    };
    for (const Case& c : cases) {
      QTextDocument doc;
      // The old text shows that a read replaces the document, and that a refused input still
      // empties it.
      doc.setPlainText("previous");
      QVERIFY2(Read(c.rtf, doc) == c.ok, c.name);
      QVERIFY2(doc.toPlainText() == c.plain, qPrintable(QString(c.name) + ": " + doc.toPlainText()));
    }
  }

  void nesting() {
    auto nested = [](int depth) {
      // The {\rtf1 group is the first level, so depth 3 gives {\rtf1{{x}}}. The depth must be at
      // least 1, as 0 would make the brace count wrap to a huge size.
      return "{\\rtf1" + std::string(static_cast<size_t>(depth - 1), '{') + "x" +
             std::string(static_cast<size_t>(depth), '}');
    };
    QTextDocument doc;
    QVERIFY(Read(nested(kRtfMaxDepth), doc));
    QCOMPARE(doc.toPlainText(), QString("x"));
    // The cap is inclusive: a depth of kRtfMaxDepth reads, and one more fails the whole text and
    // leaves no partial document.
    QVERIFY(!Read(nested(kRtfMaxDepth + 1), doc));
    QVERIFY(doc.isEmpty());
    doc.setPlainText("previous");
    QVERIFY(!Read(nested(10000), doc));
    QVERIFY(doc.isEmpty());
    // Deep but balanced groups that close again stay within the cap.
    std::string wide = "{\\rtf1";
    // The depth never passes two here, so the cap has to follow the groups open at the moment and
    // not the number opened so far.
    for (int i = 0; i < 10000; ++i) wide += "{a}";
    QVERIFY(Read(wide + "}", doc));
    QCOMPARE(doc.toPlainText().size(), 10000);
  }

  void fileReading() {
    testutil::TempDir dir;
    QTextDocument doc;
    QVERIFY(!ReadRtfFile(dir / "missing.rtf", doc));
    const auto file = dir / "a.rtf";
    testutil::WriteFile(file, std::string_view("{\\rtf1 file}"));
    QVERIFY(ReadRtfFile(file, doc));
    QCOMPARE(doc.toPlainText(), QString("file"));
    // The document still holds the text of the file read before, so the empty check after this
    // shows that a failed file read clears it.
    QVERIFY(!ReadRtfFile(dir.path(), doc));  // a folder
    QVERIFY(doc.isEmpty());
  }

  void randomBytesNeverCrash() {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      const auto bytes = testutil::RandomBytes(300, seed);
      // The header takes the bytes past the check that refuses input that is not rich text and
      // into the parser itself. The missing closing brace is accepted input too.
      std::string rtf = "{\\rtf1 " + std::string(bytes.begin(), bytes.end());
      QTextDocument doc;
      // The result is ignored because random braces and control words may make the text valid or
      // not; surviving the call is the whole test.
      ReadRtf(rtf, doc);
    }
  }
};

QTEST_MAIN(RtfReaderTest)
#include "rtfreader_qtest.moc"
