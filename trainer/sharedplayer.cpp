/*
 * Holds a plain pointer without ownership, so nothing is deleted here.
 */
#include "sharedplayer.h"

TMediaPlayer* SharedPlayer = nullptr;
