/*
 * Writes the sounds of the words in the navigator's subgroups to disk, after a modal dialog has
 * settled where and how. The dialog fills its controls from SoundExportOptions and writes them
 * back when confirmed, so a second export in the same run starts from the last settings.
 * ExecutePhoneticExport joins the two halves: the dialog must confirm before ExportPhoneticData
 * hands those options to ExportSubgroupSounds. That walk reads just the options passed to it,
 * makes the folders as it goes and returns the counts for the report.
 */
#include "soundexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "cp1251.h"
#include "dialogutil.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "sounds.h"
#include "trainerboxes.h"
#include "treefill.h"
#include "folders.h"
#include "trainerhelp.h"

namespace fs = std::filesystem;

// Starts with the defaults of the struct and an empty target folder, which the dialog refuses
// until the user gives one.
TSoundExportOptions SoundExportOptions;

namespace {

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

// An empty path stays empty, since a lone "/" would mean the root folder and hide the missing
// setting from the checks for an empty target.
std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// True when `inner` lies strictly inside `outer` (both canonical).
bool StrictlyInside(const fs::path& inner, const fs::path& outer) {
  // Compares whole path components, not characters: "/out/ab" is not inside "/out/a", because "ab"
  // differs from "a". Equal paths use up both iterators together and give false at the end, so the
  // outer folder itself does not count as inside.
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  return i != inner.end();
}

// Makes the subgroup's folder afresh inside `target`; false when `component`
// cannot be such a folder or it could not be made.
bool MakeSubgroupFolder(const fs::path& target, const std::string& component, fs::path& folder) {
  if (!IsSafeFolderName(component)) return false;
  std::error_code ec;
  // The target must already exist here, as canonical fails on a missing path; ExportSubgroupSounds
  // creates it before the walk.
  const fs::path canonicalTarget = fs::canonical(target, ec);
  if (ec) return false;
  folder = canonicalTarget / component;
  // The subgroup's folder may not exist yet, hence the weak form. If the name is a link that leads
  // out of the target, the resolved path shows it and the folder is refused before anything is
  // deleted.
  const fs::path resolved = fs::weakly_canonical(folder, ec);
  if (ec || !StrictlyInside(resolved, canonicalTarget)) return false;
  // symlink_status looks at the entry itself, so a link whose destination is gone still counts as
  // existing. An old folder goes first, so that files of an earlier export do not mix with the new
  // ones.
  if (fs::exists(fs::symlink_status(folder, ec))) DeleteFolderTree(folder);
  fs::create_directories(folder, ec);
  return !ec && fs::is_directory(fs::symlink_status(folder, ec));
}

}  // namespace

bool IsSafeFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char ch : name) {
    // Bytes of UTF-8 letters are above 127 and would be negative in a signed char: 0xD0 would read
    // as -48 and be refused as a control character.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32) return false;
    switch (c) {
      case '/': case '\\': case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

void BrowseForFolder(QWidget* owner, const QString& title, std::string& folder) {
  const QString chosen =
      prompts::Ask({prompts::Kind::Folder, owner, title, QString(), QString(), QString::fromStdString(folder)});
  if (!chosen.isEmpty()) folder = chosen.toStdString();
}

TSoundExportSetup::TSoundExportSetup(QWidget* owner) : QDialog(owner) {
  BindTrainerHelpKey(this, kSoundExportHelpContext);
  setObjectName(QStringLiteral("SoundExportSetup"));
  setWindowTitle(QStringLiteral("Параметры экспорта фонетических данных"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(460, 300);
  // The controls take copies of these values; nothing is stored back until OnOk, so a cancelled
  // dialog leaves the options as they were.
  const TSoundExportOptions& o = SoundExportOptions;

  PageControl = new QTabWidget(this);
  auto* page = new QWidget(PageControl);
  PageControl->addTab(page, QStringLiteral("Экспорт"));

  auto* targetGroup = new QGroupBox(QStringLiteral(" Целевой каталог "), page);
  TargetFolderEdit = new QLineEdit(QString::fromStdString(o.TargetFolder), targetGroup);
  TargetFolderEdit->setObjectName(QStringLiteral("TargetFolderEdit"));
  TargetFolderBrowseBitBtn = MakeButton(targetGroup, "TargetFolderBrowseBitBtn", "Просмотр...");
  auto* targetRow = new QHBoxLayout(targetGroup);
  targetRow->addWidget(TargetFolderEdit, 1);
  targetRow->addWidget(TargetFolderBrowseBitBtn);

  auto* moreGroup = new QGroupBox(QStringLiteral(" Дополнительно "), page);
  SaveToSeparateFolderCheckBox = MakeCheckBox(moreGroup, "SaveToSeparateFolderCheckBox",
                                              "Сохранять каждую группу в отдельной папке", o.SaveToSeparateFolder);
  EnumeratesFoldersCheckBox =
      MakeCheckBox(moreGroup, "EnumeratesFoldersCheckBox", "Осуществлять нумерацию папок", o.EnumeratesFolders);
  NativeLangAsFileNameCheckBox =
      MakeCheckBox(moreGroup, "NativeLangAsFileNameCheckBox",
                   "Использовать слова родного языка как имя звукового файла", o.NativeLangAsFileName);
  ReportEnabledCheckBox = MakeCheckBox(moreGroup, "ReportEnabledCheckBox", "Выводить отчет по окончанию экспорта",
                                       o.ReportEnabled);
  auto* more = new QVBoxLayout(moreGroup);
  more->addWidget(SaveToSeparateFolderCheckBox);
  more->addWidget(EnumeratesFoldersCheckBox);
  more->addWidget(NativeLangAsFileNameCheckBox);
  more->addWidget(ReportEnabledCheckBox);

  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(targetGroup);
  pageLayout->addWidget(moreGroup);
  pageLayout->addStretch();

  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn);
  auto* buttons = ClosingRow(OkBitBtn, CancelBitBtn, HelpBitBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  layout->addLayout(buttons);

  connect(TargetFolderBrowseBitBtn, &QPushButton::clicked, this, &TSoundExportSetup::OnBrowse);
  connect(OkBitBtn, &QPushButton::clicked, this, &TSoundExportSetup::OnOk);
  connect(CancelBitBtn, &QPushButton::clicked, this, &TSoundExportSetup::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TSoundExportSetup::OnGetHelp);
}

void TSoundExportSetup::OnBrowse() {
  std::string folder = TargetFolderEdit->text().toStdString();
  BrowseForFolder(this, QStringLiteral("Выберите каталог для экспорта звуковых данных..."), folder);
  // After a cancelled prompt the folder still holds the typed text, which is put back with its
  // slash; an empty field stays empty.
  if (!folder.empty()) TargetFolderEdit->setText(QString::fromStdString(WithTrailingSlash(folder)));
}

void TSoundExportSetup::OnOk() {
  // The check comes before the first assignment, so a refused target leaves all the options
  // unchanged and the dialog open. Spaces alone count as empty.
  const std::string target = Trim(TargetFolderEdit->text().toStdString());
  if (target.empty()) {
    ShowErrorBox(this, "Целевой каталог для экспорта данных не может быть пустым.");
    return;
  }
  TSoundExportOptions& o = SoundExportOptions;
  o.TargetFolder = WithTrailingSlash(target);
  o.SaveToSeparateFolder = SaveToSeparateFolderCheckBox->isChecked();
  o.EnumeratesFolders = EnumeratesFoldersCheckBox->isChecked();
  o.NativeLangAsFileName = NativeLangAsFileNameCheckBox->isChecked();
  o.ReportEnabled = ReportEnabledCheckBox->isChecked();
  done(kResultOk);
}

// Escape and the window's close button also arrive here in QDialog, so each way of cancelling ends
// with the same result, 2.
void TSoundExportSetup::reject() { done(kResultCancel); }

void TSoundExportSetup::OnGetHelp() {
  ShowTrainerHelp(kSoundExportHelpContext);
}

bool ExecuteSoundExportSetup(QWidget* owner) {
  TSoundExportSetup dialog(owner);
  return dialog.exec() == kResultOk;
}

TSoundExportResult ExportSubgroupSounds(QTreeWidget* navigatorTree, const TSoundExportOptions& options) {
  TSoundExportResult result;
  const std::string target = WithTrailingSlash(options.TargetFolder);
  std::error_code ec;
  // Without a target or a tree the walk ends with both counts at zero and Stopped set.
  if (target.empty() || navigatorTree == nullptr) {
    result.Stopped = true;
    return result;
  }
  // The error code is not what decides: the directory test that follows accepts a folder that was
  // there before and catches one that could not be made.
  fs::create_directories(target, ec);
  if (!fs::is_directory(target, ec)) {
    result.Stopped = true;
    return result;
  }
  int k = 0;
  // The iterator visits the whole tree, parents before children, so subgroups are found at
  // whatever depth they lie.
  for (QTreeWidgetItemIterator it(navigatorTree); *it != nullptr; ++it) {
    const TDictNode* node = TreeItemNode(*it);
    if (node == nullptr || node->Kind != dkSubGroup) continue;
    std::string folder = target;
    if (options.SaveToSeparateFolder) {
      std::string component = cp1251::ToUtf8(Trim(node->Name.view()));
      if (options.EnumeratesFolders) {
        // Pads to two digits: 0 gives "00_", 9 gives "09_", 10 gives "10_" and 100 gives "100_".
        // The number counts subgroups, not tree items, and also keeps subgroups with equal names
        // in folders of their own.
        component = (k < 10 ? "0" : "") + std::to_string(k) + "_" + component;
        ++k;
      }
      fs::path made;
      // A failure ends the walk, but the counts gathered so far are still returned.
      if (!MakeSubgroupFolder(target, component, made)) {
        result.Stopped = true;
        break;
      }
      folder = WithTrailingSlash(made.string());
    }
    const TLessonDataList* words = node->Words();
    // This test follows the folder step, so a subgroup without a word list still gets its folder
    // and uses up a number.
    if (words == nullptr) continue;
    for (const TLessonData* word : *words) {
      // The option changes the file's base name alone; the translation is passed as the first
      // argument in both modes. The base is converted to UTF-8 for the file system, while that
      // first argument stays in cp1251.
      const std::string base = options.NativeLangAsFileName ? word->KeyWord.str() : word->Translation.str();
      if (ExportWordSound(word->Translation.str(), cp1251::ToUtf8(base), folder))
        ++result.Exported;
      else
        ++result.NotExported;
    }
  }
  return result;
}

TSoundExportResult ExportPhoneticData(QWidget* owner, QTreeWidget* navigatorTree) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TSoundExportResult result = ExportSubgroupSounds(navigatorTree, SoundExportOptions);
  // Restored before the report, so that the message box does not appear under the busy cursor.
  QApplication::restoreOverrideCursor();
  if (SoundExportOptions.ReportEnabled)
    ShowInfoBox(owner, "Экспортировано " + std::to_string(result.Exported) + " файлов. " +
                           std::to_string(result.NotExported) + " записей не содержат фонетическую информацию.");
  return result;
}

void ExecutePhoneticExport(QWidget* owner, QTreeWidget* navigatorTree) {
  if (ExecuteSoundExportSetup(owner)) ExportPhoneticData(owner, navigatorTree);
}
