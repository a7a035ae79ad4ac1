// The rich-text reader on arbitrary bytes: never crashes, hangs or throws, and
// leaves the document empty whenever it answers false.
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtfreader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Documents resolve fonts through the GUI application; one offscreen instance serves all runs.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "rtfreader_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  // An odd first byte puts the rich-text start in front, so most runs get past it.
  if (size > 0 && (data[0] & 1) != 0) input = "{\\rtf1\\ansi " + input.substr(1);
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("previous"));
  const bool ok = ReadRtf(input, doc);
  if (!ok && !doc.isEmpty()) std::abort();
  (void)doc.toPlainText();
  return 0;
}
