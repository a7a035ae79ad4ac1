// The sound library: every sound of the container's "SOUND" volume and of the
// loose "SOUND/" folder in one sorted check list; plays one and copies the
// checked ones into a folder.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class TMediaPlayer;
class TZephLabel;

constexpr int kSoundManagerHelpContext = 14;

// One listed sound. A loose file of the same name wins over a container entry.
struct TSoundItem {
  std::string Name;       // the shown name, upper case (cp1251), extension included
  bool Loose = false;     // from the "SOUND/" folder, else from the container
  std::string LoosePath;  // the loose file's real native path
};

class TSoundManagerDialog : public QDialog {
  Q_OBJECT
 public:
  // Plays through `player` when given (borrowed), else through a hidden
  // player of its own.
  explicit TSoundManagerDialog(QWidget* owner, TMediaPlayer* player = nullptr);
  ~TSoundManagerDialog() override;
  TSoundManagerDialog(const TSoundManagerDialog&) = delete;
  TSoundManagerDialog& operator=(const TSoundManagerDialog&) = delete;

  TZephLabel* ListLabel;
  QListWidget* SoundCheckListBox;
  QPushButton* PlayBitBtn;
  QPushButton* ExportBitBtn;
  QPushButton* OkBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;

  // The listed sounds, in list order (row i of SoundCheckListBox).
  const std::vector<TSoundItem>& Items() const { return items_; }

  // "Прослушать": plays the selected item to its end.
  void OnPlay();
  // "Экспорт...": asks for a folder and copies the checked items into it.
  void OnExport();

  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillList();
  void UpdateColumns();
  void OnGetHelp();

  std::vector<TSoundItem> items_;
  std::unique_ptr<TMediaPlayer> ownPlayer_;
  TMediaPlayer* player_;
};

// Shows the sound library modally; true when closed with "Да".
bool ExecuteSoundManagerDialog(QWidget* owner);
