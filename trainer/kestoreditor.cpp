/*
 * Imports the sound files named in a list into the data container, and can create that container
 * anew. ImportList drives the work: for each entry it resolves the source path, builds the target
 * name, reads the file whole and saves it, adding a memo line on failure. The import runs on the
 * GUI thread and pumps events between entries, so busy_ guards the entry points that could start a
 * second import or close the dialog meanwhile.
 */
#include "kestoreditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cp1251.h"
#include "dfstream.h"
#include "dialogutil.h"
#include "fileprompts.h"
#include "qtext.h"
#include "srcfilelist.h"
#include "stream.h"

namespace fs = std::filesystem;

namespace {

// The values exec() returns; cancel is 2, not QDialog's usual 0.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

// The entry of `folder` named `name`, exactly or else case-blind; empty when none.
std::string FindEntry(const fs::path& folder, const std::string& name) {
  // The error_code overloads keep a failed lookup from throwing. exists() follows links and is
  // false for a dangling one, so is_symlink() is asked as well.
  std::error_code ec;
  if (fs::exists(folder / name, ec) || fs::is_symlink(folder / name, ec)) return name;
  // Both names are compared as cp1251, the encoding AnsiSameText is given here.
  const std::string wanted = cp1251::FromUtf8(name);
  // A folder that cannot be read, or an error midway, ends the search as "not found".
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (AnsiSameText(cp1251::FromUtf8(entry), wanted)) return entry;
  }
  return {};
}

}  // namespace

// With the folder "/d" holding "snd/a.wav", the entry "Snd\A.WAV" gives "/d/snd/a.wav".
std::string ResolveSourcePath(const std::string& listFolder, const std::string& filePart) {
  std::string rel = cp1251::ToUtf8(filePart);
  for (char& c : rel)
    if (c == '\\') c = '/';
  fs::path path = listFolder;
  bool matching = true;
  size_t start = 0;
  // The last part ends at rel.size(), which moves start one past it and ends the loop: "a/b"
  // yields 0..1, then 2..3, then start is 4. An empty file part adds nothing and returns the
  // folder itself.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string part = rel.substr(start, end - start);
    start = end + 1;
    // Leading and doubled slashes are dropped, so "\a.wav" stays under the list's folder instead
    // of replacing it as an absolute path would.
    if (part.empty()) continue;
    if (matching && part != "." && part != "..") {
      const std::string found = FindEntry(path, part);
      if (!found.empty()) {
        path /= found;
        continue;
      }
      // Below a part that was not found there is no folder to search, so the rest is joined as
      // written.
      matching = false;
    }
    path /= part;
  }
  return path.string();
}

std::string SoundTargetName(const std::string& word) {
  // Upper-casing comes before the suffix test, so "cat" and "cat.wav" both become "SOUND:CAT.WAV".
  std::string target = "SOUND:" + AnsiUpper(word);
  if (target.size() < 4 || target.compare(target.size() - 4, 4, ".WAV") != 0) target += ".WAV";
  return target;
}

TKestorEditor::TKestorEditor(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("KestorEditor"));
  setWindowTitle(QStringLiteral("Редактор даполнительных данных"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(520, 420);

  ActionsGroupBox = new QGroupBox(QStringLiteral(" Действия "), this);
  ActionsGroupBox->setObjectName(QStringLiteral("ActionsGroupBox"));
  KestorCreateBitBtn = MakeButton(ActionsGroupBox, "KestorCreateBitBtn", "Создать библиотеку...");
  UpdateSoundBitBtn = MakeButton(ActionsGroupBox, "UpdateSoundBitBtn", "Обновить фонетические данные...");
  auto* actions = new QHBoxLayout(ActionsGroupBox);
  actions->addWidget(KestorCreateBitBtn);
  actions->addWidget(UpdateSoundBitBtn);
  actions->addStretch();
  // A group box has no click signal; eventFilter watches its mouse releases instead.
  ActionsGroupBox->installEventFilter(this);

  StateGroupBox = new QGroupBox(QStringLiteral(" Состояние "), this);
  StateGroupBox->setObjectName(QStringLiteral("StateGroupBox"));
  SourceFileNameEdit = new QLineEdit(StateGroupBox);
  SourceFileNameEdit->setObjectName(QStringLiteral("SourceFileNameEdit"));
  SourceFileNameEdit->setReadOnly(true);
  DestFileNameEdit = new QLineEdit(StateGroupBox);
  DestFileNameEdit->setObjectName(QStringLiteral("DestFileNameEdit"));
  ErrorsMemo = new QPlainTextEdit(StateGroupBox);
  ErrorsMemo->setObjectName(QStringLiteral("ErrorsMemo"));
  ErrorsMemo->setReadOnly(true);
  auto* state = new QFormLayout(StateGroupBox);
  state->addRow(QStringLiteral("Исходный файл:"), SourceFileNameEdit);
  state->addRow(QStringLiteral("Целевой файл:"), DestFileNameEdit);
  state->addRow(QStringLiteral("Ошибки:"), ErrorsMemo);
  // Stays hidden until the first import, which shows it and leaves it open.
  StateGroupBox->hide();

  // Sets the three button pointers, which the connects below and SetButtonsEnabled rely on.
  MakeClosingButtons(this, OkBitBtn, CancelBitBtn, HelpBitBtn);
  auto* buttons = ClosingRow(OkBitBtn, CancelBitBtn, HelpBitBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ActionsGroupBox);
  layout->addWidget(StateGroupBox, 1);
  layout->addStretch();
  layout->addLayout(buttons);

  connect(KestorCreateBitBtn, &QPushButton::clicked, this, &TKestorEditor::OnCreateContainer);
  connect(UpdateSoundBitBtn, &QPushButton::clicked, this, &TKestorEditor::OnUpdateSounds);
  connect(OkBitBtn, &QPushButton::clicked, this, [this] { done(kResultOk); });
  connect(CancelBitBtn, &QPushButton::clicked, this, &TKestorEditor::reject);
}

void TKestorEditor::OnCreateContainer() {
  if (busy_) return;
  // Only a positive value is an open container; zero or an error code needs no closing.
  if (ContainerHandle > 0) CloseDFContainer();
  ContainerHandle = CreateDFContainer();
}

void TKestorEditor::OnUpdateSounds() {
  if (busy_) return;
  const QString file = prompts::Ask({prompts::Kind::OpenFile, this, QStringLiteral("Файлы списка данных..."),
                                     QStringLiteral("Список импортируемых данных *.lst|*.lst"), QString(), QString()});
  if (file.isEmpty()) return;
  ImportList(file.toStdString());
}

void TKestorEditor::ImportList(const std::string& listFile) {
  if (busy_) return;
  // Set before events are first pumped below, and cleared only by Restore.
  busy_ = true;
  StateGroupBox->show();
  SetButtonsEnabled(false);
  // The buttons come back however the import ends.
  struct Restore {
    // A struct local to a member function may reach the editor's private members.
    TKestorEditor* editor;
    ~Restore() {
      editor->SetButtonsEnabled(true);
      editor->busy_ = false;
    }
  } restore{this};

  TSRCFileList list;
  if (list.LoadFromFile(listFile)) {
    const std::string folder = fs::path(listFile).parent_path().string();
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TSRCFileItem* item = list.Item(i);
      const std::string source = ResolveSourcePath(folder, item->FileName);
      const std::string target = SoundTargetName(item->Word);
      // The source is already UTF-8 from ResolveSourcePath, while the target keeps the list's
      // encoding, hence the two conversions.
      SourceFileNameEdit->setText(QString::fromStdString(source));
      DestFileNameEdit->setText(ToQString(target));
      // The loop holds up normal painting, so the names are drawn by hand. User input stays queued
      // until the import is over.
      repaint();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

      // The source is read whole first, so an unreadable one leaves an
      // earlier sound of the word in place.
      bool ok = false;
      std::vector<uint8_t> bytes;
      std::error_code ec;
      // An empty name resolves to the list's folder, so it is refused first; is_regular_file()
      // also turns away folders and missing files.
      if (!item->FileName.empty() && fs::is_regular_file(source, ec) && ReadWholeFile(source, bytes)) {
        TMemoryStream data(std::move(bytes));
        ok = SaveDFFile(data, target);
      }
      // A failed entry costs one memo line and the loop goes on to the next.
      if (!ok) AddError(source);
    }
  }
}

void TKestorEditor::AddError(const std::string& nativeSource) {
  ErrorsMemo->appendPlainText(QString::fromStdString(nativeSource) + QStringLiteral(" : Ошибка обработки."));
}

void TKestorEditor::SetButtonsEnabled(bool enabled) {
  KestorCreateBitBtn->setEnabled(enabled);
  UpdateSoundBitBtn->setEnabled(enabled);
  OkBitBtn->setEnabled(enabled);
  CancelBitBtn->setEnabled(enabled);
  HelpBitBtn->setEnabled(enabled);
}

bool TKestorEditor::eventFilter(QObject* watched, QEvent* event) {
  // A left click on the box beside its buttons acts like the import button. Returning true ends
  // the event here.
  if (watched == ActionsGroupBox && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    OnUpdateSounds();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TKestorEditor::reject() {
  // Leaving now would destroy the editor, a stack object in ExecuteKestorEditor, while ImportList
  // still uses it.
  if (busy_) return;
  done(kResultCancel);
}

void TKestorEditor::closeEvent(QCloseEvent* event) {
  // When idle, QDialog::closeEvent calls reject(), so closing the window also gives result 2.
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void ExecuteKestorEditor(QWidget* owner) {
  TKestorEditor editor(owner);
  editor.exec();
}
