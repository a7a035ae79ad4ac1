// FontSpec at the widget edge: the stored font values as a QFont and back.
#pragma once

#include <QColor>
#include <QFont>

#include "preferences.h"

// Face substitutions for the names the records carry but no system installs;
// call once after the application object exists (before fonts are drawn).
void InstallFontSubstitutions();

// The stored face, pixel height (negative height = character height; a
// positive cell height is taken as the pixel size too; 0 keeps Qt's default
// size), style bits and a fixed pitch. Charset and colour are not part of a QFont.
QFont ToQFont(const FontSpec& spec);

// The face `family` is drawn with here when it is not installed itself: the
// first installed of the faces it stands for ("Times New Roman" is "Liberation
// Serif" where only that is installed); other names stay. Qt, asked for a name
// that is missing, sorts every installed font for fallbacks, once per style
// and script; asked for the face, it finds it at once. GUI thread only.
QString InstalledFace(const QString& family);
QColor FontColor(const FontSpec& spec);

// A font chosen in a widget back as a FontSpec; charset and colour are
// taken from `base`, which the caller edits.
FontSpec FromQFont(const QFont& font, const FontSpec& base = FontSpec());
