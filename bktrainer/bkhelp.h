// The background trainer's help file and its contexts.
#pragma once

class QWidget;

constexpr int kBKHelpContents = 1;
constexpr int kBKHelpWindow = 2;
constexpr int kBKHelpSettings = 3;

void ShowBKHelp(QWidget* owner, int context);
// F1 in `window` opens `context`.
void BindBKHelpKey(QWidget* window, int context);

// Dialogs of the background trainer open in the middle of the screen, not
// over the window in the corner.
void CenterOnScreen(QWidget* dialog);
