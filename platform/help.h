// The help viewer: the programs' help files are sets of HTML pages built into
// the program (resources/help/<file's base name in lower case>/), one page per
// help context ("<context>.html") and an index ("index.html"), shown in one
// browser window per program.
#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

namespace Help {

// Opens the page of `context` of the help file `file` (a path such as
// ProgramFolder + "Zarnok.hlp"; only its base name counts). A context without
// a page shows the file's contents page (context 1), or a short notice.
void show(const QString& file, int context);
// Opens the index of the help file's topics.
void finder(const QString& file);

// F1 in `window` (a top-level window or dialog) opens `context` of `file`.
void bindContextKey(QWidget* window, const QString& file, int context);

// The help window while it exists (for tests), nullptr otherwise.
QTextBrowser* window();

}  // namespace Help
