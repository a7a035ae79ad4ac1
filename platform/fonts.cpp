#include "fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QString>
#include <fontconfig/fontconfig.h>
#include <map>
#include <system_error>
#include <vector>

namespace {

// The font ids added per file, newest last; each load of a file adds one.
std::map<QString, std::vector<int>>& AddedFonts() {
  static std::map<QString, std::vector<int>> fonts;
  return fonts;
}

template <class Action>
bool WalkFonts(const std::filesystem::path& folder, Action action) {
  QDir dir(QFile::decodeName(QByteArray::fromStdString(folder.string())));
  if (!dir.exists()) return true;
  // Matched case-insensitively by hand, so "x.ttf" counts as a "*.TTF" whatever QDir's
  // default case rule on this platform. Hidden files are not listed.
  bool ok = true;
  for (const char* ext : {".fon", ".ttf"}) {
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : entries)
      if (fi.fileName().endsWith(QLatin1String(ext), Qt::CaseInsensitive) && !action(fi.absoluteFilePath()))
        ok = false;
  }
  return ok;
}

}  // namespace

bool LoadFonts(const std::filesystem::path& folder) {
  return WalkFonts(folder, [](const QString& file) {
    int id = QFontDatabase::addApplicationFont(file);
    if (id < 0) return false;
    AddedFonts()[file].push_back(id);
    return true;
  });
}

bool UnloadFonts(const std::filesystem::path& folder) {
  return WalkFonts(folder, [](const QString& file) {
    auto it = AddedFonts().find(file);
    if (it == AddedFonts().end() || it->second.empty()) return false;
    int id = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) AddedFonts().erase(it);
    return QFontDatabase::removeApplicationFont(id);
  });
}

TFontConfigWarmUp::TFontConfigWarmUp() {
  try {
    // The font database calls FcInit itself; a second call finds it done.
    thread_ = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread: the font database loads fontconfig when it needs it.
  }
}

void TFontConfigWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}
