// A media player that plays nothing and always succeeds; tests derive from it
// to record what they need.
#pragma once

#include <string>

#include "mediaplayer.h"

class TSilentPlayer : public TMediaPlayer {
 public:
  TMPModes Mode() override { return TMPModes::mpStopped; }
  void Close() override {}
  void SetFileName(const std::string&) override {}
  void SetWait(bool) override {}
  bool Open() override { return true; }
  bool Play() override { return true; }
};
