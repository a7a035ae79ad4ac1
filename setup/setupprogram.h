// What the installer's and the uninstaller's main blocks share.
#pragma once

#include <QString>

// Names the application and gives Qt's own dialogs and buttons their Russian
// texts. Call once the application object exists.
void InitSetupProgram(const QString& title);

// Closes every open modal dialog as its Cancel would (a busy one refuses and
// stays); answers whether none is left open.
bool CloseModalDialogs();
