/*
 * Shows one record of a word list after another in a small window that stays on top, and plays the
 * sound of each. The constructor builds the widgets, OnCreateWindow loads fonts, sound container
 * and the last list, and only then does the timer start. Each timeout runs SetTimerData, which
 * stops the timer, picks a record through Cycle, draws it, plays it and starts the timer again.
 * The flags inTick_ and closePending_ keep suspending and closing from interfering with a tick in
 * progress. OnDestroyWindow undoes the setup once, whether the window is closed or destroyed.
 */
#include "bktrainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <random>

#include "aboutbox.h"
#include "bkhelp.h"
#include "bksettings.h"
#include "colors.h"
#include "cp1251.h"
#include "dfstream.h"
#include "fileprompts.h"
#include "folders.h"
#include "fonts.h"
#include "inifile.h"
#include "kestor.h"
#include "messages.h"
#include "qtext.h"
#include "sampa.h"
#include "samplepane.h"
#include "sounds.h"
#include "stream.h"
#include "trayicon.h"
#include "waveplayer.h"

namespace {

const char kIniSection[] = "background";
const char kIniKey[] = "filename";

// The engine is held by shared_ptr because std::function copies its target: all copies then
// advance one generator instead of repeating the same sequence. The seed comes from
// std::random_device.
TBKCycle::TRandom ClockSeededRandom() {
  auto rng = std::make_shared<std::mt19937>(std::random_device{}());
  return [rng](int32_t range) {
    // Both bounds are inclusive, hence range - 1: a range of 5 gives 0 to 4, and a range of 1
    // gives just 0. A range below 1 would make the bounds invalid.
    std::uniform_int_distribution<int32_t> d(0, range - 1);
    return d(*rng);
  };
}

QFont LabelFont(const QString& family, bool bold) {
  QFont f(family);
  f.setPixelSize(19);
  f.setBold(bold);
  return f;
}

std::string IniPath() { return ProgramFolder() + "Zarnok.ini"; }

// Inserts one line at the top of the document in the given format; the line
// keeps one trailing blank, as the pane always showed it.
void InsertTopLine(QTextEdit& edit, const QString& text, const QFont& font, const QColor& colour) {
  QTextDocument* doc = edit.document();
  QTextCursor c(doc);
  c.movePosition(QTextCursor::Start);
  // An empty document already has one block to write into. Otherwise a new block is split off at
  // the start, which pushes the old text down, and the cursor goes back up into the new empty
  // block; without that step the text would join the old first line.
  const bool empty = doc->isEmpty();
  if (!empty) {
    c.insertBlock();
    c.movePosition(QTextCursor::Start);
  }
  QTextBlockFormat block;
  block.setAlignment(Qt::AlignLeft);
  c.setBlockFormat(block);
  QTextCharFormat fmt;
  fmt.setFont(font);
  fmt.setForeground(colour);
  // The added blank also makes the document non-empty when text is empty, so the next call opens a
  // line of its own.
  c.insertText(text + QLatin1Char(' '), fmt);
}

}  // namespace

// Answers the top left corner of the client area, without the frame, so that the framed window
// sits in the bottom right corner, raised by controlPanelHeight. For an area of 1920x1040 at 0,0,
// a client of 306x228, right and bottom margins of 8 and a panel of 33: x = 1920 - 8 - 306 = 1606,
// y = 1040 - 33 - 8 - 228 = 771.
QPoint BKWindowPlacement(const QRect& available, QSize client, const QMargins& frame, int controlPanelHeight) {
  const int frameRight = available.x() + available.width();
  const int frameBottom = available.y() + available.height() - controlPanelHeight;
  return QPoint(frameRight - frame.right() - client.width(), frameBottom - frame.bottom() - client.height());
}

TBKTrainWindow::TBKTrainWindow(TMediaPlayer* player, TBKCycle::TRandom random)
    : Cycle(random ? std::move(random) : ClockSeededRandom()) {
  Q_INIT_RESOURCE(bktrainer);
  // A player passed in stays the caller's and has to outlive this window, since OnDestroyWindow
  // closes it; otherwise the window owns one through ownPlayer_.
  if (player == nullptr) {
    ownPlayer_ = std::make_unique<TWavePlayer>();
    player = ownPlayer_.get();
  }
  MainMediaPlayer = player;

  setWindowTitle(QStringLiteral("Фоновая тренировка"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setWindowIcon(QIcon(QStringLiteral(":/bktrainer/statusbaricon.svg")));

  // Menu and tool bar.
  QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
  OpenAction = file->addAction(QIcon(QStringLiteral(":/bktrainer/open.svg")), QStringLiteral("Открыть..."));
  PreferancesAction =
      file->addAction(QIcon(QStringLiteral(":/bktrainer/preferences.svg")), QStringLiteral("Предпочтения..."));
  HideAction = file->addAction(QIcon(QStringLiteral(":/bktrainer/hide.svg")), QStringLiteral("Скрыть окно"));
  ExitAction = file->addAction(QStringLiteral("Выход"));
  ExitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  QMenu* help = menuBar()->addMenu(QStringLiteral("Помощь"));
  QAction* contents = help->addAction(QStringLiteral("Содержание"));
  QAction* about = help->addAction(QStringLiteral("О программе..."));

  connect(OpenAction, &QAction::triggered, this, &TBKTrainWindow::OnOpenLesson);
  connect(PreferancesAction, &QAction::triggered, this, &TBKTrainWindow::OnRunPreferancesDialog);
  connect(HideAction, &QAction::triggered, this, &TBKTrainWindow::OnHideWindow);
  connect(ExitAction, &QAction::triggered, this, &TBKTrainWindow::OnCloseAction);
  connect(contents, &QAction::triggered, this, &TBKTrainWindow::OnGetHelpContext);
  connect(about, &QAction::triggered, this, &TBKTrainWindow::OnAboutDialog);

  QToolBar* bar = addToolBar(QStringLiteral("Панель"));
  bar->setMovable(false);
  bar->setIconSize(QSize(16, 16));
  auto tool = [bar](QAction* action, const QString& hint) {
    auto* b = new QToolButton(bar);
    // The button follows its action, so disabling HideAction disables HideToolButton too.
    // setDefaultAction also takes over the action's tool tip, so the hint has to be set after it.
    b->setDefaultAction(action);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  OpenToolButton = tool(OpenAction, QStringLiteral("Открыть..."));
  PreferancesToolButton = tool(PreferancesAction, QStringLiteral("Предпочтения..."));
  HideToolButton = tool(HideAction, QStringLiteral("Скрыть окно"));
  HelpToolButton = new QToolButton(bar);
  HelpToolButton->setIcon(QIcon(QStringLiteral(":/bktrainer/help.svg")));
  HelpToolButton->setToolTip(QStringLiteral("Помощь"));
  HelpToolButton->setAutoRaise(true);
  bar->addWidget(HelpToolButton);

  // The record pane and the suspend box below it.
  auto* central = new QWidget(this);
  DataPanel = new QFrame(central);
  DataPanel->setAutoFillBackground(true);
  QPalette dp = DataPanel->palette();
  dp.setColor(QPalette::Window, toQColor(0x00E6FFE6));
  DataPanel->setPalette(dp);

  // Hidden font holders, as the record's lines are drawn.
  SourceLabel = new QLabel(DataPanel);
  SourceLabel->setFont(LabelFont(QStringLiteral("Times New Roman"), true));
  QPalette sp = SourceLabel->palette();
  sp.setColor(QPalette::WindowText, toQColor(clGreen));
  SourceLabel->setPalette(sp);
  PhoneticLabel = new QLabel(DataPanel);
  PhoneticLabel->setFont(TranscriptionFont(LabelFont(QStringLiteral("Sampa"), true)));
  QPalette pp = PhoneticLabel->palette();
  pp.setColor(QPalette::WindowText, toQColor(clPurple));
  PhoneticLabel->setPalette(pp);
  TranslateLabel = new QLabel(DataPanel);
  TranslateLabel->setFont(LabelFont(QStringLiteral("Times New Roman"), false));
  QPalette tp = TranslateLabel->palette();
  tp.setColor(QPalette::WindowText, toQColor(clWindowText));
  TranslateLabel->setPalette(tp);
  // Never shown: ShowTrainingData reads fonts and colours from them.
  for (QLabel* l : {SourceLabel, PhoneticLabel, TranslateLabel}) l->hide();

  RichEdit = new QTextEdit(DataPanel);
  RichEdit->setReadOnly(true);
  QPalette rp = RichEdit->palette();
  rp.setColor(QPalette::Base, toQColor(0x00EAFFFF));
  RichEdit->setPalette(rp);
  QFont rf(QStringLiteral("Times New Roman"));
  rf.setPixelSize(13);
  RichEdit->setFont(rf);
  auto* dataLayout = new QVBoxLayout(DataPanel);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->addWidget(RichEdit);

  ControlPanel = new QFrame(central);
  ControlPanel->setFixedHeight(33);
  SuspendChkBox = new QCheckBox(QStringLiteral("Приостановить тренинг"), ControlPanel);
  auto* controlLayout = new QHBoxLayout(ControlPanel);
  controlLayout->setContentsMargins(8, 0, 8, 0);
  controlLayout->addWidget(SuspendChkBox);
  controlLayout->addStretch();
  // clicked reports the user's clicks only; a setChecked call from code would not reach
  // OnSetSuspendMode.
  connect(SuspendChkBox, &QCheckBox::clicked, this, &TBKTrainWindow::OnSetSuspendMode);

  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(DataPanel, 1);
  layout->addWidget(ControlPanel);
  setCentralWidget(central);
  resize(306, 228);

  Timer = new QTimer(this);
  // Just the delay before the first record; the first tick replaces it with FrameInterval.
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, &TBKTrainWindow::SetTimerData);
  connect(HelpToolButton, &QToolButton::clicked, this, [this] { ShowBKHelp(this, kBKHelpWindow); });
  BindBKHelpKey(this, kBKHelpWindow);

  // Needs the labels, RichEdit, ControlPanel and HideAction, so it runs after they are built, and
  // before the first tick can ask for a record.
  OnCreateWindow();
  Timer->start();
}

TBKTrainWindow::~TBKTrainWindow() { OnDestroyWindow(); }

void TBKTrainWindow::OnCreateWindow() {
  Cycle.Reset();
  PlaceWindow();

  if (!LoadFonts(ProgramFolder() + "FONTS/"))
    ErrorMessageExt(this, cp1251::FromUtf8("Ошибка").c_str(),
                    cp1251::FromUtf8("Ошибка загрузки используемых шрифтов.").c_str(), 0);
  // The fonts of "FONTS/" may bring the transcription face.
  PhoneticLabel->setFont(TranscriptionFont(PhoneticLabel->font()));

  TDFInitRec init{};
  init.WindowHandle = 0;
  init.Compress = 1;
  // The library is set up before the container is opened through it.
  DFInitLibrary(init);
  ContainerHandle = OpenDFContainer();

  IniFile ini(IniPath());
  ini.SetReportErrors(false);  // the background trainer ignores its settings errors
  FileName = ini.ReadString(kIniSection, kIniKey, "");
  // A failed load is passed over quietly. FileName keeps its value even then, and OnDestroyWindow
  // writes it back, so the list is tried again at the next start.
  if (!FileName.empty()) LoadList(FileName, List);

  // Fills the pane from an empty record until the first tick.
  ShowTrainingData(TTrainingRecord{});
  iconAdded_ = AddStatusBarIcon(this, windowTitle());
  // Without a notification area a hidden window could never come back; a
  // panel started after the program still gets the icon.
  HideAction->setEnabled(iconAdded_);
  if (!iconAdded_) {
    auto* retry = new QTimer(this);
    retry->setInterval(2000);
    connect(retry, &QTimer::timeout, this, [this, retry] {
      // The window object can outlive its closing; without this check a late attempt would add an
      // icon again after OnDestroyWindow has removed it.
      if (destroyed_) return retry->stop();
      iconAdded_ = AddStatusBarIcon(this, windowTitle());
      HideAction->setEnabled(iconAdded_);
      if (iconAdded_) retry->deleteLater();
    });
    retry->start();
  }
}

void TBKTrainWindow::OnDestroyWindow() {
  // closeEvent and the destructor both come here; the flag lets the second call do nothing, so the
  // settings are saved and the resources released once.
  if (destroyed_) return;
  destroyed_ = true;
  // Stopped first, so that no tick can reach for the list, the player or the container while they
  // are being released.
  Timer->stop();
  IniFile ini(IniPath());
  ini.SetReportErrors(false);
  ini.WriteString(kIniSection, kIniKey, FileName);
  UnloadFonts(ProgramFolder() + "FONTS/");
  List.Clear();
  MainMediaPlayer->Close();
  CloseDFContainer();
  CleanupWordSounds();
  if (iconAdded_) RemoveStatusBarIcon(this);
  iconAdded_ = false;
}

// Answers false for a file that cannot be opened or read, as long as the failure is a
// std::exception. The content of `into` should not be relied on after false.
bool TBKTrainWindow::LoadList(const std::string& path, TTrainingList& into) {
  try {
    TFileStream f(path, TFileStream::fmOpenRead);
    into.LoadFromStream(f);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TBKTrainWindow::SetTimerData() {
  // Stopped for the whole tick, so ticks cannot overlap however long the sound lasts.
  // FrameInterval is thus counted from the end of one tick: a sound of 800 ms and an interval of
  // 1500 put about 2300 ms between records.
  Timer->stop();
  if (FrameInterval != Timer->interval()) Timer->setInterval(FrameInterval);
  inTick_ = true;
  try {
    TTrainingRecord record{};
    int32_t index = Cycle.Next(List.Count(), RandomizeData);
    // An empty list gives -1; the record then keeps its default value and the pane is drawn from
    // that.
    if (index >= 0) record = *List.Get(index);
    // The pane is cleared and rebuilt line by line; with updates off the user sees just the
    // finished record.
    RichEdit->setUpdatesEnabled(false);
    ShowTrainingData(record);
    RichEdit->setUpdatesEnabled(true);
    RichEdit->viewport()->update();
    std::string key = SoundKeyOf(record.Source);
    if (!key.empty()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      PlayWordSound(*MainMediaPlayer, key, true);
      QApplication::restoreOverrideCursor();
    }
  } catch (const std::exception&) {
    // A broken record must not stop the trainer.
    RichEdit->setUpdatesEnabled(true);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
  // Has to be cleared before close() below, or closeEvent would put the request off again.
  inTick_ = false;
  // Carries out the close that closeEvent postponed. The return keeps the timer from being started
  // again after OnDestroyWindow has stopped it.
  if (closePending_) {
    close();
    return;
  }
  // The box is read here, at the end, so ticking or clearing it during the sound still counts.
  if (!SuspendChkBox->isChecked()) Timer->start();
}

// Builds the pane from the bottom up, because InsertTopLine puts each line above the earlier ones.
// The sample goes in first, then translation, transcription and source, which reads from the top
// as source, transcription, translation, sample. A part whose bit is off in ShowDataParts takes no
// line.
void TBKTrainWindow::ShowTrainingData(const TTrainingRecord& record) {
  RichEdit->clear();
  if (ShowDataParts & kShowSample) {
    if (!LoadSamplePane(*RichEdit, record.Sample, "", "sample.tmp")) RichEdit->clear();
  }
  // The translation is drawn in the source font without bold; TranslateLabel lends only its
  // colour.
  const QFont sourceFont = SourceLabel->font();
  QFont regular = sourceFont;
  regular.setBold(false);
  if (ShowDataParts & kShowTranslate)
    InsertTopLine(*RichEdit, ToQString(record.Translate), regular,
                  TranslateLabel->palette().color(QPalette::WindowText));
  if (ShowDataParts & kShowPhonetic) {
    QFont phonetic = PhoneticLabel->font();
    phonetic.setBold(false);
    InsertTopLine(*RichEdit, TranscriptionText(record.Phonetic), phonetic, toQColor(clPurple));
  }
  if (ShowDataParts & kShowSource) InsertTopLine(*RichEdit, ToQString(record.Source), sourceFont, toQColor(clGreen));
  RichEdit->moveCursor(QTextCursor::Start);
}

void TBKTrainWindow::OnSetSuspendMode() {
  // During a tick the timer is left alone, since SetTimerData starts it at its end if the box is
  // clear. Starting it here could begin a second tick inside the first.
  if (SuspendChkBox->isChecked())
    Timer->stop();
  else if (!inTick_)
    Timer->start();
}

void TBKTrainWindow::OnOpenLesson() {
  // Remembered so that cancelling or choosing an unusable file leaves the pace as it was. When
  // called during a tick this is false, and the tick itself starts the timer again.
  const bool running = Timer->isActive();
  Timer->stop();
  prompts::Request r{prompts::Kind::OpenFile, this, QStringLiteral("Открыть файлы тренинга"),
                     QStringLiteral("Файлы для тренинга (*.lst)|*.lst"), QStringLiteral("lst"),
                     QString::fromStdString(FileName)};  // a native path, never cp1251
  const QString chosen = prompts::Ask(r);
  if (!chosen.isEmpty()) {
    // Only a list that opened and holds records replaces the one shown, and its name.
    TTrainingList fresh;
    const std::string path = chosen.toStdString();
    if (LoadList(path, fresh) && fresh.Count() > 0) {
      List.Clear();
      // Moves the records from fresh to List in their order. Each is detached before it is added,
      // so that it has one owner and fresh does not free it when it goes out of scope; the loop
      // ends because detaching lowers fresh.Count().
      while (fresh.Count() > 0) {
        void* item = fresh.GetItem(0);
        fresh.DetachAt(0);
        List.Add(item);
      }
      // Without this the new list would begin at the position reached in the old one.
      Cycle.Reset();
      FileName = path;
    }
  }
  if (running && !SuspendChkBox->isChecked()) Timer->start();
}

void TBKTrainWindow::OnRunPreferancesDialog() {
  ExecutePreferancesDialog(this);
  // Applies a new interval at once. On a running timer this restarts the wait; a stopped one, as
  // when suspended, stays stopped.
  Timer->setInterval(FrameInterval);
}

void TBKTrainWindow::OnHideWindow() {
  if (iconAdded_) hide();
}

void TBKTrainWindow::OnCloseAction() { close(); }

void TBKTrainWindow::OnAboutDialog() { ShowAboutBox(this); }

void TBKTrainWindow::OnGetHelpContext() { ShowBKHelp(this, kBKHelpContents); }

void TBKTrainWindow::PlaceWindow() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // Frame and client rectangles differ by the window manager's border and title; before the window
  // is framed they may be equal, which gives margins of 0.
  const QRect frame = frameGeometry(), client = geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  // move() positions the frame, while BKWindowPlacement answers the client corner, so the left and
  // top margins come off. With a client corner of 1606,771 and margins of 8 and 31 the window
  // moves to 1598,740.
  move(BKWindowPlacement(screen->availableGeometry(), size(), margins, ControlPanel->height()) -
       QPoint(margins.left(), margins.top()));
}

bool TBKTrainWindow::event(QEvent* e) {
  const bool r = QMainWindow::event(e);
  // Before the window is shown its frame is unknown; once the window manager
  // has framed it, it is placed again by the real frame.
  if (!placedByFrame_ && isVisible() && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
    if (frameGeometry() != geometry()) {
      // Set before PlaceWindow, whose move() can send another Move event into this method. It also
      // limits the correction to one time, so a window dragged elsewhere by the user stays there.
      placedByFrame_ = true;
      PlaceWindow();
    }
  }
  return r;
}

void TBKTrainWindow::closeEvent(QCloseEvent* event) {
  // A close asked for while a sound plays takes effect once the tick is over.
  if (inTick_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  // Runs before the close is accepted, while the window and its player still exist; the
  // destructor's later call then does nothing.
  OnDestroyWindow();
  event->accept();
  // By default Qt does not count a Qt::Tool window when it ends the program with the last window
  // closed, so quitting is asked for explicitly.
  if (QuitOnClose) QApplication::quit();
}
