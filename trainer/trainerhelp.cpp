/*
 * Opening a page and binding F1 both take their path from TrainerHelpFile, so they use the same
 * file.
 */
#include "trainerhelp.h"

#include "folders.h"
#include "help.h"

QString TrainerHelpFile() { return QString::fromStdString(ProgramFolder() + "Zarnok.hlp"); }

void ShowTrainerHelp(int context) { Help::show(TrainerHelpFile(), context); }

void BindTrainerHelpKey(QWidget* window, int context) { Help::bindContextKey(window, TrainerHelpFile(), context); }
