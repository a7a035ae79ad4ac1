// Qt's own dialogs speak Russian once the translations are loaded, whatever
// the locale the program starts in.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "qttranslations.h"

// The translations are loaded once, in initTestCase, which the test framework runs before the
// other slots. Each case then builds a dialog and compares the texts its widgets carry.
class QtTranslationsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // With English as the default locale, Russian texts can only come from the load that follows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(LoadRussianQtTranslations());
  }

  void messageBoxButtonsAreRussian() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Информация"), QStringLiteral("Текст"), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));  // the Russian text of Ok is "OK" as well
    // These two buttons are the real proof, as their Russian texts differ from the English ones.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Внимание"), QStringLiteral("?"),
                         QMessageBox::Cancel | QMessageBox::Save);
    QCOMPARE(question.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(question.button(QMessageBox::Save)->text(), QStringLiteral("Сохранить"));
  }

  void fileDialogLabelsAreRussian() {
    QFileDialog dialog(nullptr, QStringLiteral("Открыть"), QDir::tempPath());
    // A native dialog would have no Qt labels and buttons to look through.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // On failure the message lists every label found.
    QVERIFY2(labels.contains(QStringLiteral("&Имя файла:")) && labels.contains(QStringLiteral("Типы файлов:")),
             qPrintable(labels.join(" | ")));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qttranslations_qtest.moc"
