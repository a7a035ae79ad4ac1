// TColor at the widget edge; system colours resolve to fixed classic values.
#pragma once

#include <QColor>

#include "tcolor.h"

QColor toQColor(TColor c);
// The classic value of a system colour index (0..28); black for unknown indexes.
QColor SysColor(int index);
TColor fromQColor(const QColor& c);
