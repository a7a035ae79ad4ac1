// The trainer's help file: its pages by context, and F1 in its windows.
#pragma once

#include <QString>

class QWidget;

// The help file's path (only its base name picks the pages).
QString TrainerHelpFile();
// Opens the page of `context`.
void ShowTrainerHelp(int context);
// F1 anywhere in `window` opens the page of `context`.
void BindTrainerHelpKey(QWidget* window, int context);
