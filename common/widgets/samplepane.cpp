#include "samplepane.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include <string>
#include <system_error>
#include <vector>

#include "fontspec_qt.h"
#include "rtfreader.h"
#include "samplertf.h"

namespace {

// The faces of `format` as drawn here; false when none changes.
bool InstalledFaces(QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  QStringList faces;
  for (const QString& family : families) faces << InstalledFace(family);
  if (faces == families) return false;
  format.setFontFamilies(faces);
  return true;
}

// The converter names the Windows faces; the pane draws them with the faces
// they stand for here, so laying the text out needs no fallback search.
void UseInstalledFaces(QTextDocument& doc) {
  struct TRun {
    int from, to;
    QTextCharFormat format;
  };
  std::vector<TRun> runs;
  std::vector<std::pair<int, QTextCharFormat>> blocks;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextCharFormat blockFormat = b.charFormat();
    if (InstalledFaces(blockFormat)) blocks.emplace_back(b.position(), blockFormat);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      QTextCharFormat format = f.charFormat();
      if (InstalledFaces(format)) runs.push_back({f.position(), f.position() + f.length(), format});
    }
  }
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  for (const auto& [at, format] : blocks) {
    cursor.setPosition(at);
    cursor.setBlockCharFormat(format);
  }
  for (const TRun& run : runs) {
    cursor.setPosition(run.from);
    cursor.setPosition(run.to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(run.format);
  }
  cursor.endEditBlock();
}

}  // namespace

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
  UseInstalledFaces(*doc);

  QPointer<QTextDocument> old = edit.document();
  edit.setDocument(doc);
  // A document an earlier call gave the edit is freed here, not at the edit's end.
  if (old && old != doc && old->parent() == &edit) delete old;
  edit.setReadOnly(true);
  return true;
}
