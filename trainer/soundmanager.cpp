/*
 * Merges the sounds of the container and of the loose folder into one list, then plays or copies
 * them from whichever source each item names. FillList builds items_ and the check list in the
 * same sorted order, and OnPlay and OnExport rely on that to turn a row number into an item.
 * Playing needs a file path, so a container sound is first copied to a temporary file; exporting
 * reads the data into memory and then writes the target. Results 1 and 2 tell the caller how the
 * dialog was closed, and neither undoes an export.
 */
#include "soundmanager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "atomicsave.h"
#include "cp1251.h"
#include "dfstream.h"
#include "dialogutil.h"
#include "folders.h"
#include "kestor.h"
#include "qtext.h"
#include "soundexport.h"
#include "stream.h"
#include "trainerboxes.h"
#include "waveplayer.h"
#include "zephlabel.h"
#include "trainerhelp.h"

namespace fs = std::filesystem;

namespace {

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

// Keeps the busy cursor for the length of a scope, whichever return or exception ends it. Qt
// stacks override cursors, so each set needs exactly one restore; a copy of this object would
// restore twice, hence no copying.
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool HasWaveExtension(const std::string& name) {
  // More than four characters are required, so a bare ".wav" is refused while "a.wav" passes. The
  // case of the extension does not matter.
  return name.size() > 4 && AnsiSameText(std::string_view(name).substr(name.size() - 4), ".wav");
}

// A listed name as one file name in the export folder.
std::string ExportFileName(const std::string& name) {
  // Conversion comes first, and replacing single bytes afterwards is harmless to letters, because
  // the bytes of a multibyte UTF-8 character are all above 127. "A/B.WAV" becomes "A_B.WAV", so a
  // listed name cannot lead into another folder.
  std::string file = cp1251::ToUtf8(name);
  for (char& c : file)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
  if (file == "." || file == "..") file = "_";
  return file;
}

}  // namespace

TSoundManagerDialog::TSoundManagerDialog(QWidget* owner, TMediaPlayer* player) : QDialog(owner), player_(player) {
  BindTrainerHelpKey(this, kSoundManagerHelpContext);
  setObjectName(QStringLiteral("SoundManagerDialog"));
  setWindowTitle(QStringLiteral("Управление звуковыми данными..."));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(480, 400);
  // player_ is what the other methods use in either case; ownPlayer_ is filled just when the
  // dialog must delete the player itself. A borrowed player is never deleted here.
  if (player_ == nullptr) {
    auto* own = new TWavePlayer(nullptr);
    ownPlayer_.reset(own);
    player_ = own;
  }

  ListLabel = new TZephLabel(this);
  ListLabel->SetCaption(cp1251::FromUtf8("Список звуковых данных:"));
  SoundCheckListBox = new QListWidget(this);
  SoundCheckListBox->setObjectName(QStringLiteral("SoundCheckListBox"));
  // Two columns filled top to bottom, scrolled sideways.
  SoundCheckListBox->setFlow(QListView::TopToBottom);
  SoundCheckListBox->setWrapping(true);
  SoundCheckListBox->setResizeMode(QListView::Adjust);
  SoundCheckListBox->setUniformItemSizes(true);

  PlayBitBtn = MakeButton(this, "PlayBitBtn", "Прослушать");
  ExportBitBtn = MakeButton(this, "ExportBitBtn", "Экспорт...");
  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn);

  auto* panes = new QVBoxLayout;
  panes->addWidget(ListLabel);
  panes->addWidget(SoundCheckListBox, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(PlayBitBtn);
  buttons->addWidget(ExportBitBtn);
  buttons->addStretch();
  buttons->addWidget(OkBitBtn);
  buttons->addWidget(CancelBitBtn);
  buttons->addWidget(HelpBitBtn);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);

  connect(PlayBitBtn, &QPushButton::clicked, this, &TSoundManagerDialog::OnPlay);
  connect(ExportBitBtn, &QPushButton::clicked, this, &TSoundManagerDialog::OnExport);
  connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(kResultOk); });
  connect(CancelBitBtn, &QPushButton::clicked, this, &TSoundManagerDialog::reject);
  connect(HelpBitBtn, &QPushButton::clicked, this, &TSoundManagerDialog::OnGetHelp);

  // Comes last because it fills and enables or disables the list widget made above.
  FillList();
}

// Defined here rather than in the header, where TMediaPlayer is merely declared: deleting through
// the unique_ptr needs the complete type.
TSoundManagerDialog::~TSoundManagerDialog() = default;

void TSoundManagerDialog::FillList() {
  items_.clear();
  TDFSearchRec rec{};
  // Container entries are gathered first, so that the loose files can then be matched against
  // them.
  for (int32_t r = DFFindFirst(ContainerHandle, "SOUND:*.*", DF_ATTR_ARCHIVE, &rec); r == 0;
       r = DFFindNext(ContainerHandle, &rec)) {
    TSoundItem item;
    // The length is bounded by the field's size, so a name that fills it without a closing zero is
    // still read correctly.
    item.Name = AnsiUpper(std::string(rec.Name, strnlen(rec.Name, sizeof rec.Name)));
    items_.push_back(std::move(item));
  }
  DFFindClose(ContainerHandle, &rec);

  std::error_code ec;
  const fs::path folder = ProgramFolder() + "SOUND/";
  // A missing folder sets the error code at once and the loop does not run, leaving the
  // container's sounds alone in the list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    std::error_code fec;
    if (file.empty() || file[0] == '.' || !HasWaveExtension(file) || !fs::is_regular_file(it->path(), fec)) continue;
    const std::string name = AnsiUpper(cp1251::FromUtf8(file));
    // Names are compared without regard to case, so "Dog.wav" in the folder and "DOG.WAV" in the
    // container share one row. The existing item is switched to the loose file rather than a
    // second one added.
    auto same = std::find_if(items_.begin(), items_.end(),
                             [&](const TSoundItem& i) { return AnsiSameText(i.Name, name); });
    if (same == items_.end()) {
      items_.push_back(TSoundItem{name, true, it->path().string()});
    } else {
      same->Loose = true;
      // The real path is kept beside the upper-case name, which would not open the file on a file
      // system that distinguishes case.
      same->LoosePath = it->path().string();
    }
  }
  // Must precede the creation of the rows: row i has to stand for items_[i], and sorting
  // afterwards would play and export the wrong sounds.
  std::sort(items_.begin(), items_.end(), [](const TSoundItem& a, const TSoundItem& b) { return a.Name < b.Name; });

  SoundCheckListBox->clear();
  for (const TSoundItem& item : items_) {
    auto* row = new QListWidgetItem(ToQString(item.Name), SoundCheckListBox);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
  }
  if (items_.empty())
    SoundCheckListBox->setEnabled(false);
  else
    SoundCheckListBox->setCurrentRow(0);
}

void TSoundManagerDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  UpdateColumns();
}

void TSoundManagerDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Repeated here because the viewport may get its final width just when the dialog is laid out
  // for showing.
  UpdateColumns();
}

void TSoundManagerDialog::UpdateColumns() {
  // Each column takes half the list's width.
  const int width = std::max(40, SoundCheckListBox->viewport()->width() / 2);
  const int height = SoundCheckListBox->fontMetrics().height() + 6;
  SoundCheckListBox->setGridSize(QSize(width, height));
}

void TSoundManagerDialog::OnPlay() {
  const int row = SoundCheckListBox->currentRow();
  // An empty list has current row -1 and ends here.
  if (row < 0 || row >= static_cast<int>(items_.size())) return;
  const TSoundItem& item = items_[static_cast<size_t>(row)];
  BusyCursor busy;
  std::string path;
  bool temporary = false;
  if (item.Loose) {
    path = item.LoosePath;
  } else {
    const std::string& temp = TempFolder();
    if (temp.empty()) return;
    path = temp + "snd64.wav";
    temporary = true;
    try {
      TFileStream copy(path, TFileStream::fmCreate);
      if (!LoadDFFile("SOUND:" + item.Name, copy)) QApplication::beep();
      // A failed close is turned into an exception so that it takes the same path as a failed
      // write: the partial copy is removed and nothing is played. The stream is already destroyed
      // when the handler runs, so the file is no longer held open.
      if (!copy.Close()) throw EStreamError("Stream write error");
    } catch (const std::exception&) {
      std::error_code ec;
      fs::remove(path, ec);
      return;
    }
  }
  player_->SetFileName(path);
  if (player_->Open()) {
    // Set before Play so that the call waits for the end of the sound; the player is closed and
    // the temporary file removed right after it.
    player_->SetWait(true);
    player_->Play();
  }
  player_->Close();
  // A loose file is the user's own and stays; just the temporary copy is removed.
  if (temporary) {
    std::error_code ec;
    fs::remove(path, ec);
  }
}

void TSoundManagerDialog::OnExport() {
  std::string folder;
  BrowseForFolder(this, QStringLiteral("Выберите каталог для экспорта звуковых данных..."), folder);
  // The variable began empty and a cancel leaves it so, which makes empty mean cancelled.
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  for (int row = 0; row < SoundCheckListBox->count() && row < static_cast<int>(items_.size()); ++row) {
    if (SoundCheckListBox->item(row)->checkState() != Qt::Checked) continue;
    const TSoundItem& item = items_[static_cast<size_t>(row)];
    // The sound is read completely before the target is touched, so a failed read cannot leave a
    // damaged file there.
    TMemoryStream data;
    if (item.Loose) {
      try {
        TFileStream source(item.LoosePath, TFileStream::fmOpenRead);
        const int64_t size = source.Size();
        data.Bytes().resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
        if (size > 0) source.ReadBuffer(data.Bytes().data(), size);
      } catch (const std::exception& e) {
        ShowErrorBox(this, e.what());
        // A read or write error ends the whole export after its message; files copied before it
        // remain. A container sound that cannot be loaded, or one without data, is passed over
        // silently and the loop goes on.
        return;
      }
    } else if (!LoadDFFile("SOUND:" + item.Name, data)) {
      continue;
    }
    if (data.Bytes().empty()) continue;
    const std::string target = folder + ExportFileName(item.Name);
    const bool saved = SaveFileAtomically(target, [&](TStream& out) {
      out.WriteBuffer(data.Bytes().data(), static_cast<int64_t>(data.Bytes().size()));
      return true;
    });
    if (!saved) {
      ShowErrorBox(this, "Cannot create file \"" + target + "\"");
      return;
    }
  }
}

void TSoundManagerDialog::reject() { done(kResultCancel); }

void TSoundManagerDialog::OnGetHelp() {
  ShowTrainerHelp(kSoundManagerHelpContext);
}

bool ExecuteSoundManagerDialog(QWidget* owner) {
  // No player is given, so the dialog makes its own and deletes it on return.
  TSoundManagerDialog dialog(owner);
  return dialog.exec() == kResultOk;
}
