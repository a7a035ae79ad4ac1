// The phonetic export: its settings (kept in memory for the program's run),
// the settings dialog, the folder picker, and the walk that writes the sounds
// of the navigator's subgroups into a folder per subgroup.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

constexpr int kSoundExportHelpContext = 15;

struct TSoundExportOptions {
  std::string TargetFolder;          // native path, with a trailing "/" once set
  bool SaveToSeparateFolder = true;  // each subgroup in a folder of its own
  bool EnumeratesFolders = true;     // folder names start with a running number
  bool NativeLangAsFileName = true;  // files named after the key word, else the translation
  bool ReportEnabled = true;         // the count box at the end
};

// The options of this run; never saved.
extern TSoundExportOptions SoundExportOptions;

// Asks for a folder, starting from `folder`; a choice replaces `folder`, a
// cancel leaves it as it was.
void BrowseForFolder(QWidget* owner, const QString& title, std::string& folder);

class TSoundExportSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TSoundExportSetup(QWidget* owner);
  TSoundExportSetup(const TSoundExportSetup&) = delete;
  TSoundExportSetup& operator=(const TSoundExportSetup&) = delete;

  QTabWidget* PageControl;
  QLineEdit* TargetFolderEdit;
  QPushButton* TargetFolderBrowseBitBtn;
  QCheckBox* SaveToSeparateFolderCheckBox;
  QCheckBox* EnumeratesFoldersCheckBox;
  QCheckBox* NativeLangAsFileNameCheckBox;
  QCheckBox* ReportEnabledCheckBox;
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;

  void OnBrowse();
  // Refuses a blank target with the error box; otherwise stores the options
  // and closes with result 1.
  void OnOk();
  void reject() override;

 private:
  void OnGetHelp();
};

// Shows the settings dialog modally; true when closed with "Да" (the options
// are then stored in SoundExportOptions).
bool ExecuteSoundExportSetup(QWidget* owner);

// The counts of one export walk.
struct TSoundExportResult {
  int Exported = 0;     // words whose sound was written
  int NotExported = 0;  // words without a sound (or whose sound could not be written)
  bool Stopped = false; // a subgroup folder could not be made: the walk ended there
};

// Whether `name` (native) can be one folder name: not empty, not "." or "..",
// no "/", "\", control characters or any of  < > : " | ? *
bool IsSafeFolderName(const std::string& name);

// The walk alone with the given options: every subgroup node of the tree, in
// tree order, into the options' target folder (created when missing).
TSoundExportResult ExportSubgroupSounds(QTreeWidget* navigatorTree, const TSoundExportOptions& options);

// The main window's command after the settings dialog confirmed: the walk
// with SoundExportOptions under the busy cursor, then the report box when
// the options ask for it.
TSoundExportResult ExportPhoneticData(QWidget* owner, QTreeWidget* navigatorTree);

// The whole command: the settings dialog, and the export when it confirmed.
void ExecutePhoneticExport(QWidget* owner, QTreeWidget* navigatorTree);
