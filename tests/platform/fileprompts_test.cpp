// Which extension a typed file name gets under each filter of a save prompt.
#include "fileprompts.h"

#include <gtest/gtest.h>

TEST(FilePrompts, FilterExtensionByIndex) {
  const QString dicts = QStringLiteral("Базовые словари (*.tdd)|*.tdd|Пользовательские словари (*.utd)|*.utd");
  // Wildcard, double and empty patterns yield no extension; *.TXT yields TXT, its case taken from
  // the pattern, not the label.
  const QString mixed = QStringLiteral("Все (*.*)|*.*|Два (*.a;*.b)|*.a;*.b|Текст (*.txt)|*.TXT|Пусто|");
  struct Case {
    QString filter;
    // Counts label and pattern pairs from zero; -1 and 2 fall outside the two pairs of dicts and
    // give an empty string.
    int index;
    QString ext;
  } cases[] = {
      {dicts, 0, QStringLiteral("tdd")}, {dicts, 1, QStringLiteral("utd")}, {dicts, 2, QString()},
      {dicts, -1, QString()},            {mixed, 0, QString()},             {mixed, 1, QString()},
      {mixed, 2, QStringLiteral("TXT")}, {mixed, 3, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(prompts::FilterExtension(c.filter, c.index), c.ext) << c.index;
  // Qt reads patterns from the parentheses in each label.
  EXPECT_EQ(prompts::ToQtFilter(dicts),
            QStringLiteral("Базовые словари (*.tdd);;Пользовательские словари (*.utd)"));
}
