// The installer's pictures, drawn in code: the wizard's side picture and the
// boxes' sign.
#pragma once

#include <QPixmap>

// The product's name on a blue gradient, for the side of the wizard.
QPixmap WizardPicture(int width, int height);
// The copy page's picture: a card going into a folder.
QPixmap CopyPicture();
// The boxes' sign: a question mark or an exclamation mark in a circle.
QPixmap BoxPicture(bool question);
