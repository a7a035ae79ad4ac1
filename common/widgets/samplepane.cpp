#include "samplepane.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <string>
#include <system_error>

#include "rtfreader.h"
#include "samplertf.h"

bool LoadSamplePane(QTextEdit& edit, std::string_view sample, std::string_view word, std::string_view fileName,
                    const std::filesystem::path& folder) {
  if (folder.empty() || fileName.empty()) return false;
  const std::filesystem::path file = folder / std::string(fileName);
  const std::string text = "\t" + std::string(sample);

  bool ok = false;
  {
    TBufferToRtf converter;
    ok = converter.Convert(word, text.c_str(), file);
  }
  // Read into a document of its own so a failure leaves the pane untouched.
  auto* doc = new QTextDocument(&edit);
  ok = ok && ReadRtfFile(file, *doc);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (!ok) {
    delete doc;
    return false;
  }

  QPointer<QTextDocument> old = edit.document();
  edit.setDocument(doc);
  // A document an earlier call gave the edit is freed here, not at the edit's end.
  if (old && old != doc && old->parent() == &edit) delete old;
  edit.setReadOnly(true);
  return true;
}
