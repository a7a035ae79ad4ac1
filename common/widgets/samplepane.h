// Shows a word's sample in a rich-text pane the way every pane of the programs
// does: the converter writes it into a file of the private temporary folder,
// the pane loads that file, the file is deleted. The text's old face names
// are drawn with the installed faces they stand for (see InstalledFace).
#pragma once

#include <filesystem>
#include <string_view>

#include "folders.h"

class QTextEdit;

// Converts TAB + `sample` (cp1251) with `word` ("" keeps the marked text, "~~~"
// hides it) into `folder` + `fileName`, loads the file into `edit`, makes the
// edit read-only and deletes the file. Answers false and leaves `edit` as it was
// when the file cannot be written or read back (or `folder` is empty).
bool LoadSamplePane(QTextEdit& edit, std::string_view sample, std::string_view word,
                    std::string_view fileName = "sample.rtf",
                    const std::filesystem::path& folder = TempFolder());
