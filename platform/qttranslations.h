// Qt's own dialogs (file prompts, message-box buttons) in Russian, whatever
// the user's locale: the programs speak Russian throughout.
#pragma once

// Loads Debian's qtbase_ru into the running application. Answers false when
// the translation files are not installed (the dialogs then stay English).
bool LoadRussianQtTranslations();
