// The help viewer: pages by help file and context, the index, the fallback to
// the contents page, and every built-in page loading with its links intact.
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QTextBlock>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include "help.h"

class HelpTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void pagesByContext();
  void unknownFileShowsANotice();
  void everyPageLoadsAndEveryLinkResolves();
  void usableFromAModalDialog();
};

void HelpTest::cleanup() { delete Help::window(); }

void HelpTest::pagesByContext() {
  Help::show("/any/folder/Zarnok.hlp", 1);
  QTextBrowser* w = Help::window();
  QVERIFY(w != nullptr);
  QVERIFY(w->isVisible());
  QCOMPARE(w->source(), QUrl("qrc:/help/zarnok/1.html"));
  QVERIFY(w->toPlainText().contains(QString::fromUtf8("Знаете ли Вы")));
  QCOMPARE(w->windowTitle(), QString::fromUtf8("Справка: содержание"));
  // A context without a page of its own shows the contents.
  Help::show("Zarnok.hlp", 999);
  QCOMPARE(Help::window(), w);  // one window per program
  QCOMPARE(w->source(), QUrl("qrc:/help/zarnok/1.html"));
  Help::finder("ZARNOK.HLP");
  QCOMPARE(w->source(), QUrl("qrc:/help/zarnok/index.html"));
  Help::show("Brivel.hlp", 1);
  QCOMPARE(w->source(), QUrl("qrc:/help/brivel/1.html"));
}

void HelpTest::unknownFileShowsANotice() {
  Help::show("Other.hlp", 1);
  QVERIFY(Help::window() != nullptr);
  QCOMPARE(Help::window()->toPlainText(), QString::fromUtf8("Справка по этой теме пока не написана."));
}

void HelpTest::everyPageLoadsAndEveryLinkResolves() {
  Help::show("Zarnok.hlp", 1);  // registers the pages
  int pages = 0;
  QDirIterator it(":/help", {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString page = it.next();
    ++pages;
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    QVERIFY2(!doc.metaInformation(QTextDocument::DocumentTitle).isEmpty(), qPrintable(page));
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto frag = b.begin(); !frag.atEnd(); ++frag) {
        const QString href = frag.fragment().charFormat().anchorHref();
        if (href.isEmpty()) continue;
        const QString target = QFileInfo(page).path() + "/" + href;
        QVERIFY2(QFile::exists(target), qPrintable(page + " -> " + href));
      }
  }
  QVERIFY(pages >= 3);
}

void HelpTest::usableFromAModalDialog() {
  QDialog dialog;
  bool notBlocked = false;
  QTimer::singleShot(0, &dialog, [&] {
    Help::show("Zarnok.hlp", 1);
    // A window owned by the running modal dialog is not blocked by it.
    notBlocked = Help::window() != nullptr && Help::window()->isVisible() &&
                 Help::window()->parentWidget() == &dialog;
    dialog.accept();
  });
  dialog.exec();
  QVERIFY(notBlocked);
}

QTEST_MAIN(HelpTest)
#include "help_qtest.moc"
