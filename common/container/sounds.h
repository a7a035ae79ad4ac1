// A word's pronunciation: the loose file "SOUND/<word>.wav" in the program
// folder first, then "SOUND:<word>.wav" in the container.
#pragma once

#include <functional>
#include <string>

#include "mediaplayer.h"

// Result codes of PlayWordSound.
constexpr int kSoundPlaying = 0;
constexpr int kSoundMissing = -6;
constexpr int kSoundFailed = -7;
constexpr int kSoundBusy = -8;

// Plays the word's sound through the caller's player, from a copy in the
// private temporary folder. With `wait` it returns after the sound ended.
// 0 playing/played, -6 no sound, -7 copy or playback failed, -8 player busy.
int PlayWordSound(TMediaPlayer& player, const std::string& word, bool wait);
// Writes the sound into `folder` as base name + ".wav", putting "_" in front
// of the base name until the name is free. True also for an empty sound
// (nothing written); false when there is no sound or on any error.
bool ExportWordSound(const std::string& word, const std::string& baseName, const std::string& folder);
// True when a sound of at least one byte exists for the word.
bool WordSoundExists(const std::string& word);

// The loose file of a word, found by exact name, then case-blind in "SOUND/";
// empty when the word is no plain name or no such file exists.
std::string LooseSoundFile(const std::string& word);
// Deletes the last temporary copy (the programs call it at exit).
void CleanupWordSounds();
// Called with true before a waited play and false after it (the busy cursor).
void SetSoundBusyHook(std::function<void(bool)> hook);
