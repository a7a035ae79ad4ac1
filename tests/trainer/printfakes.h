// Fakes of the print tests: a canvas of exact text metrics that logs what is
// drawn, and a printer device around it.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cp1251.h"
#include "printjob.h"
#include "printlayout.h"

// Every character of a role's font is CharWidth wide; every text is Height high.
struct TFakeFontMetrics {
  int32_t CharWidth;
  int32_t Height;
};

class TFakePrintCanvas : public TPrintCanvas {
 public:
  // A4 at 23 pixels per millimetre.
  TPrintDeviceMetrics Device{210, 297, 4960, 7016};
  std::map<TPrintFontRole, TFakeFontMetrics> Fonts = {{TPrintFontRole::Title, {30, 41}},
                                                      {TPrintFontRole::KeyWord, {20, 50}},
                                                      {TPrintFontRole::Translation, {22, 52}},
                                                      {TPrintFontRole::Transcription, {18, 48}}};
  // "pen W", "rect L T R B", "text X Y TEXT" or "text X Y TEXT clip L T R B", "line X1 Y1 X2 Y2";
  // texts in UTF-8.
  std::vector<std::string> Log;
  // Called after each line drawn (the end of every block).
  std::function<void()> OnLine;

  TPrintDeviceMetrics Metrics() const override { return Device; }
  void SelectFont(TPrintFontRole role) override { role_ = role; }
  TPrintTextSize TextSize(std::string_view text) override {
    const TFakeFontMetrics& m = Fonts.at(role_);
    return {static_cast<int32_t>(text.size()) * m.CharWidth, m.Height};
  }
  void DrawText(int32_t x, int32_t y, std::string_view text, const TPrintRect* clip) override {
    std::string line = "text " + std::to_string(x) + " " + std::to_string(y) + " " + cp1251::ToUtf8(text);
    if (clip != nullptr) line += " clip " + Rect(*clip);
    Log.push_back(line);
  }
  void SetPen(int32_t width) override { Log.push_back("pen " + std::to_string(width)); }
  void Rectangle(const TPrintRect& r) override { Log.push_back("rect " + Rect(r)); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    Log.push_back("line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                  std::to_string(y2));
    if (OnLine) OnLine();
  }

  // The log entries that begin with `kind`.
  std::vector<std::string> Only(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& l : Log)
      if (l.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(l);
    return out;
  }

 private:
  static std::string Rect(const TPrintRect& r) {
    return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
           std::to_string(r.Bottom);
  }
  TPrintFontRole role_ = TPrintFontRole::Title;
};

class TFakePrintDevice : public TPrintDevice {
 public:
  TFakePrintCanvas Paper;
  bool BeginSucceeds = true;
  QString Name;         // the chosen printer; empty for none
  QString DocumentName;
  // "begin", "newpage", "end", "abort", in order.
  std::vector<std::string> Events;

  void SetDocumentName(const QString& name) override { DocumentName = name; }
  bool BeginDoc() override {
    Events.push_back("begin");
    return BeginSucceeds;
  }
  TPrintCanvas& Canvas() override { return Paper; }
  void NewPage() override {
    Events.push_back("newpage");
    Paper.Log.push_back("newpage");
  }
  bool EndDoc() override {
    Events.push_back("end");
    return true;
  }
  void Abort() override { Events.push_back("abort"); }
  QString PrinterName() const override { return Name; }
};
