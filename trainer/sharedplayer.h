// The trainer's one media player: the main window's hidden player, through
// which the main window's word sounds and the training dialog's sound hints
// both play.
#pragma once

class TMediaPlayer;

// Set by the main window at its creation, null before and after it.
extern TMediaPlayer* SharedPlayer;
