// The container editor: re-creates "Zarnok.dat" empty and imports wave files
// into its "SOUND" volume from a sound import list (an authoring tool the main
// window keeps behind a hidden menu item).
#pragma once

#include <QDialog>
#include <string>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TKestorEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TKestorEditor(QWidget* owner);
  TKestorEditor(const TKestorEditor&) = delete;
  TKestorEditor& operator=(const TKestorEditor&) = delete;

  QGroupBox* ActionsGroupBox;
  QPushButton* KestorCreateBitBtn;
  QPushButton* UpdateSoundBitBtn;
  QGroupBox* StateGroupBox;
  QLineEdit* SourceFileNameEdit;
  QLineEdit* DestFileNameEdit;
  QPlainTextEdit* ErrorsMemo;
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;

  // "Создать библиотеку...": closes the open container and creates it anew;
  // the answer (handle or error code) becomes ContainerHandle.
  void OnCreateContainer();
  // "Обновить фонетические данные...": asks for a list file and imports it.
  void OnUpdateSounds();
  // The import itself (after the prompt): each entry of the list into
  // "SOUND:<WORD>.WAV"; failures become lines of the errors memo.
  void ImportList(const std::string& listFile);

  // Esc and "Отмена": result 2 (ignored while an import runs).
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetButtonsEnabled(bool enabled);
  void AddError(const std::string& nativeSource);

  bool busy_ = false;
};

// Shows the editor modally.
void ExecuteKestorEditor(QWidget* owner);

// The native path of a list entry's source: the list's folder joined with the
// entry's file part (cp1251, "\" taken as "/"), each part found by its exact
// name first and then case-blind in its folder. The joined path as given when
// nothing matches.
std::string ResolveSourcePath(const std::string& listFolder, const std::string& filePart);
// The container name an entry's word is stored under: "SOUND:" + the word
// upper-cased, with ".WAV" appended unless it already ends so.
std::string SoundTargetName(const std::string& word);
