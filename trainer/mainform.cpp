// The main window's construction, start-up and shutdown.
#include "mainform.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "aphorisms.h"
#include "captioned.h"
#include "colors.h"
#include "cp1251.h"
#include "dfstream.h"
#include "dictfile.h"
#include "finddialog.h"
#include "folders.h"
#include "fonts.h"
#include "fontspec_qt.h"
#include "gridcolumns.h"
#include "gridpainters.h"
#include "help.h"
#include "inifile.h"
#include "kestor.h"
#include "logodialog.h"
#include "mainform_internal.h"
#include "preferences.h"
#include "qtext.h"
#include "sharedplayer.h"
#include "sounds.h"
#include "stringgrid.h"
#include "tipswindow.h"
#include "trainerboxes.h"
#include "trainerpaths.h"
#include "treefill.h"
#include "waveplayer.h"

namespace fs = std::filesystem;

// Read by the grid's draw handler for every cell, so a change shows at the next repaint.
int32_t InputFontCol = 0;

namespace {

// The private start-up message, posted by the window to itself.
QEvent::Type StartUpEventType() {
  // registerEventType() hands out a new number at each call, so the first one is kept: the sender
  // and event() must compare the same value. The argument is only a wish; Qt picks another number
  // if it is taken.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + 1000));
  return type;
}

// The form's background picture: a quiet gradient behind the panels.
class TBackGround : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The gradient's end follows the widget's height, so the whole colour range shows at whatever
    // size it has.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(92, 112, 160));
    g.setColorAt(1, QColor(180, 192, 220));
    p.fillRect(rect(), g);
  }
};

// Item views and text edits fill with Base, other widgets with Window; setting both gives one
// colour either way. The rest of the widget's palette is kept.
void SetBase(QWidget* w, TColor colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, toQColor(colour));
  p.setColor(QPalette::Window, toQColor(colour));
  w->setPalette(p);
}

// The panels in BuildViews add up to these sizes. Across, 4 + 444 + 4 = 452. Down, the panels span
// 4-154, 158-372 and 376-486, and 4 more make 490, which is 510 less the 20 of the status bar.
// Change a panel and these must follow.
constexpr int kClientWidth = 452;
constexpr int kClientHeight = 510;
constexpr int kStatusHeight = 20;

}  // namespace

// Qt stacks override cursors, so these objects may nest; each constructor is paired with one
// restore by its destructor.
TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

// A player passed in stays the caller's and must outlive the window. Without one the window makes
// its own, and ownPlayer_ deletes it.
TMainForm::TMainForm(TMediaPlayer* player, TMainFormRunners runners)
    : QMainWindow(nullptr), Runners(std::move(runners)) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Lexorin 2005: Mnemora"));
  if (player != nullptr) {
    MainMediaPlayer = player;
  } else {
    auto* wave = new TWavePlayer(nullptr);
    ownPlayer_.reset(wave);
    MainMediaPlayer = wave;
  }
  BuildViews();
  BuildMenu();
  // Comes last, since it hides a menu that BuildMenu made and shares the player chosen above.
  OnCreateWindow();
}

// Runs while the members and child widgets still exist; the base class deletes the children only
// afterwards.
TMainForm::~TMainForm() { OnDestroyWindow(); }

QString TMainForm::HelpFile() const { return QString::fromStdString(ProgramFolder() + "Zarnok.hlp"); }

// Lays out the fixed panels and wires their events. The widgets have Qt parents, which delete
// them, so the pointers here own nothing.
void TMainForm::BuildViews() {
  BackGroundImage = new TBackGround(this);
  BackGroundImage->setObjectName(QStringLiteral("BackGroundImage"));
  BackGroundImage->setFixedSize(kClientWidth, kClientHeight - kStatusHeight);
  setCentralWidget(BackGroundImage);

  NavigatorZephPanel = new TZephPanel(BackGroundImage);
  NavigatorZephPanel->setObjectName(QStringLiteral("NavigatorZephPanel"));
  NavigatorZephPanel->SetOptions(ocSmallCaption | ocNoDragUsingCaption);
  NavigatorZephPanel->SetCaption(cp1251::FromUtf8("Навигатор"));
  NavigatorZephPanel->setGeometry(4, 4, 444, 150);
  NavigatorTreeView = new QTreeWidget(NavigatorZephPanel);
  NavigatorTreeView->setObjectName(QStringLiteral("NavigatorTreeView"));
  NavigatorTreeView->setHeaderHidden(true);
  NavigatorTreeView->setIndentation(19);
  NavigatorTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetBase(NavigatorTreeView, clSilver);
  auto* navLayout = new QVBoxLayout(NavigatorZephPanel);
  navLayout->setContentsMargins(0, 0, 0, 0);
  navLayout->addWidget(NavigatorTreeView);
  // Current is null when the tree loses its last node. Code that refills the tree blocks this
  // signal and calls NavigatorTreeViewChange once by itself.
  connect(NavigatorTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { NavigatorTreeViewChange(current); });

  DataPanel = new QWidget(BackGroundImage);
  DataPanel->setObjectName(QStringLiteral("DataPanel"));
  DataPanel->setGeometry(4, 158, 444, 214);
  ZephDataStringsGrid = new TZephStringsGrid(DataPanel);
  ZephDataStringsGrid->setObjectName(QStringLiteral("ZephDataStringsGrid"));
  ZephDataStringsGrid->SetColCount(2);
  ZephDataStringsGrid->SetFixedCols(0);
  ZephDataStringsGrid->SetRowCount(20);
  ZephDataStringsGrid->SetFixedRows(1);
  ZephDataStringsGrid->SetDefaultRowHeight(16);
  ZephDataStringsGrid->SetColWidths(0, 205);
  ZephDataStringsGrid->SetColWidths(1, 202);
  ZephDataStringsGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
  // The grid shows no bar of its own; GridScrollBar beside it does the scrolling. Their widths,
  // 428 and 16, fill the panel's 444.
  ZephDataStringsGrid->SetScrollBars(ssNone);
  // The cells are painted by the OnDrawCell handler below instead.
  ZephDataStringsGrid->SetDefaultDrawing(false);
  ZephDataStringsGrid->SetColor(clSilver);
  ZephDataStringsGrid->SetExOptions(ocSmallCaption | ocNoDragUsingCaption);
  ZephDataStringsGrid->SetCaptionColor(clNavy);
  ZephDataStringsGrid->SetCaptionTextColor(clYellow);
  ZephDataStringsGrid->SetCaption(cp1251::FromUtf8("Содержимое раздела"));
  ZephDataStringsGrid->setGeometry(0, 0, 444 - 16, 214);
  GridScrollBar = new QScrollBar(Qt::Vertical, DataPanel);
  GridScrollBar->setObjectName(QStringLiteral("GridScrollBar"));
  GridScrollBar->setGeometry(444 - 16, 0, 16, 214);
  GridScrollBar->setEnabled(false);

  // While no tip is shown, -1 is passed for both column and row, which matches no cell. The state
  // is read at each paint, so a change of ViewMode needs only a repaint.
  ZephDataStringsGrid->OnDrawCell = [this](QObject*, int32_t aCol, int32_t aRow, const QRect& r, TGridDrawState s) {
    const bool tip = TipsShown;
    DrawWordGridCell(ZephDataStringsGrid, ViewMode, InputFontCol, tip ? ZephDataStringsGrid->Col() : -1,
                     tip ? ZephDataStringsGrid->Row() : -1, aCol, aRow, r, s);
  };
  // Clicks the grid raises while fillingGrid_ is set are passed over, as they do not come from the
  // learner.
  ZephDataStringsGrid->OnClick = [this](QObject*) {
    if (!fillingGrid_) OnChangeCurrentCell();
  };
  ZephDataStringsGrid->OnMouseDown = [this](QObject*, TMouseButton b, TShiftState, int x, int y) {
    // A button other than right or middle counts as left.
    TransListMouseDown(b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton, x, y);
  };
  ZephDataStringsGrid->OnMouseMove = [this](QObject*, TShiftState, int, int) { TransListMouseMove(); };
  ZephDataStringsGrid->OnMouseUp = [this](QObject*, TMouseButton, TShiftState, int, int) { TransListMouseUp(); };
  // Turns Qt's slider actions into scroll codes. Qt emits this signal after sliderPosition() has
  // moved but before value() follows, so a drag must read the former. The step, page and end codes
  // carry 0, as the position matters only for a drag.
  connect(GridScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: GridScrollBarScroll(scLineUp, 0); break;
      case QAbstractSlider::SliderSingleStepAdd: GridScrollBarScroll(scLineDown, 0); break;
      case QAbstractSlider::SliderPageStepSub: GridScrollBarScroll(scPageUp, 0); break;
      case QAbstractSlider::SliderPageStepAdd: GridScrollBarScroll(scPageDown, 0); break;
      case QAbstractSlider::SliderToMinimum: GridScrollBarScroll(scTop, 0); break;
      case QAbstractSlider::SliderToMaximum: GridScrollBarScroll(scBottom, 0); break;
      case QAbstractSlider::SliderMove: GridScrollBarScroll(scTrack, GridScrollBar->sliderPosition()); break;
      default: break;
    }
  });
  // A drag sends a run of scTrack codes, and the release closes it with one scPosition.
  connect(GridScrollBar, &QScrollBar::sliderReleased, this,
          [this] { GridScrollBarScroll(scPosition, GridScrollBar->sliderPosition()); });

  SampleZephPanel = new TZephPanel(BackGroundImage);
  SampleZephPanel->setObjectName(QStringLiteral("SampleZephPanel"));
  SampleZephPanel->SetOptions(ocSmallCaption | ocNoDragUsingCaption);
  SampleZephPanel->SetCaptionColor(clNavy);
  SampleZephPanel->SetCaptionTextColor(clSilver);
  SampleZephPanel->SetCaption(cp1251::FromUtf8("Дополнительная информация"));
  SampleZephPanel->setGeometry(4, 376, 444, 110);
  SampleRichEdit = new QTextEdit(SampleZephPanel);
  SampleRichEdit->setObjectName(QStringLiteral("SampleRichEdit"));
  SampleRichEdit->setReadOnly(true);
  SampleRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SetBase(SampleRichEdit, static_cast<TColor>(0x00D5FFFF));
  auto* sampleLayout = new QVBoxLayout(SampleZephPanel);
  sampleLayout->setContentsMargins(0, 0, 0, 0);
  sampleLayout->addWidget(SampleRichEdit);

  StatusText = new QLabel(this);
  StatusText->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(StatusText, 1);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setFixedHeight(kStatusHeight);
  SetStatusText(cp1251::FromUtf8("Импортируйте или загрузите урок"));

  Timer = new QTimer(this);
  // Five ticks a second, but only from the end of WMStartUp, which starts the timer.
  Timer->setInterval(200);
  connect(Timer, &QTimer::timeout, this, &TMainForm::OnTimer);

  NavigatorTreeView->setFocus();
  // Focus given to the window itself lands in the tree.
  setFocusProxy(NavigatorTreeView);
}

void TMainForm::BuildMenu() {
  // Adds a menu entry whose handler takes no argument; the checked flag that triggered() carries
  // is dropped.
  auto item = [this](QMenu* menu, const char* caption, void (TMainForm::*handler)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QMenuBar* bar = menuBar();

  FileMenu = bar->addMenu(QStringLiteral("&Файл"));
  OpenDataItem = item(FileMenu, "Открыть...", &TMainForm::OnOpenData);
  SaveDataItem = item(FileMenu, "Сохранить как...", &TMainForm::OnSaveData);
  FileMenu->addSeparator();
  ChangePreferancesItem = item(FileMenu, "Предпочтения...", &TMainForm::OnChangePreferances);
  SavePreferancesItem = item(FileMenu, "Сохранить предпочтения", &TMainForm::OnSavePreferances);
  SavePreferancesAsItem = item(FileMenu, "Сохранить предпочтения как...", &TMainForm::OnSavePreferancesAs);
  LoadPreferancesItem = item(FileMenu, "Загрузить предпочтения...", &TMainForm::OnLoadPreferances);
  FileMenu->addSeparator();
  PrinterSetupItem = item(FileMenu, "Настройки принтера...", &TMainForm::OnChangePrinterProperty);
  PrintDataItem = item(FileMenu, "Печать...", &TMainForm::OnPrintData);
  FileMenu->addSeparator();
  CloseItem = item(FileMenu, "Закрыть", &TMainForm::OnAppTerminate);
  CloseItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  ViewMenu = bar->addMenu(QStringLiteral("&Вид"));
  // The group keeps exactly one of the three modes ticked, without code in the handler.
  auto* modes = new QActionGroup(this);
  modes->setExclusive(true);
  BothColumnsItem = ViewMenu->addAction(QStringLiteral("Родной и иностранный"));
  OnlyNativeItem = ViewMenu->addAction(QStringLiteral("Только родной"));
  OnlyForeignItem = ViewMenu->addAction(QStringLiteral("Только иностранный"));
  for (QAction* a : {BothColumnsItem, OnlyNativeItem, OnlyForeignItem}) {
    a->setCheckable(true);
    modes->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { OnChangeViewMode(a); });
  }
  // setChecked() does not emit triggered(), so OnChangeViewMode does not run here; OnCreateWindow
  // sets the matching ViewMode of 0.
  BothColumnsItem->setChecked(true);
  ViewMenu->addSeparator();
  InvertDictionItem = ViewMenu->addAction(QStringLiteral("Инвертировать словарь"));
  InvertDictionItem->setCheckable(true);
  // The handler toggles the mark itself; undo the toggle the menu made.
  connect(InvertDictionItem, &QAction::triggered, this, [this] {
    // This does not emit triggered() either, so the handler is not entered again.
    InvertDictionItem->setChecked(!InvertDictionItem->isChecked());
    OnInvertDiction();
  });
  ViewMenu->addSeparator();
  FindItem = item(ViewMenu, "Найти...", &TMainForm::OnDictFindMenuItem);
  FindNextItem = item(ViewMenu, "Найти далее", &TMainForm::OnDictFindNextMenuItem);
  FindNextItem->setShortcut(QKeySequence(Qt::Key_F3));

  DataMenu = bar->addMenu(QStringLiteral("Данные"));
  RunDataEditorItem = item(DataMenu, "Редактировать данные...", &TMainForm::OnRunDataEditor);
  WriteTreningDataItem = item(DataMenu, "Данные для фонового тренинга...", &TMainForm::OnWriteTreningData);
  DataMenu->addSeparator();
  GroupsDataItem = item(DataMenu, "Группировка данных...", &TMainForm::OnGroupsDataMenuItem);
  SelectTaskItem = item(DataMenu, "Выбор задания...", &TMainForm::OnSelectTaskMenuItem);
  DataMenu->addSeparator();
  ExternalDataEditorItem = item(DataMenu, "Библиотека внешних данных...", &TMainForm::OnRunExternalDataEditor);
  // Visibility is separate from the enabled state, which UpdateCommandStates still sets for this
  // entry.
  ExternalDataEditorItem->setVisible(false);
  SoundManagerItem = item(DataMenu, "Управление библиотекой звуков...", &TMainForm::OnRunSoundManager);
  ExportPhoneticDataItem =
      item(DataMenu, "Экспорт текущих фонетических данных...", &TMainForm::OnExportPhoneticData);
  CheckUpDictionaryItem =
      item(DataMenu, "Сверить словарь и фонетическую библиотеку...", &TMainForm::OnCheckUpDictionary);
  CheckUpDictionaryItem->setVisible(false);

  TrainingMenu = bar->addMenu(QStringLiteral("&Тренинг"));
  QMenu* native = TrainingMenu->addMenu(QStringLiteral("Родной язык базовый"));
  NativeFromStartItem = native->addAction(QStringLiteral("С начала словаря..."));
  NativeFromCurrentItem = native->addAction(QStringLiteral("С текущей позиции..."));
  QMenu* foreign = TrainingMenu->addMenu(QStringLiteral("Иностранный язык базовый"));
  ForeignFromStartItem = foreign->addAction(QStringLiteral("С начала словаря..."));
  ForeignFromCurrentItem = foreign->addAction(QStringLiteral("С текущей позиции..."));
  // The handler gets the action itself, which is how it can tell "from the start" from "from the
  // current position". The foreign pair below works the same way.
  for (QAction* a : {NativeFromStartItem, NativeFromCurrentItem})
    connect(a, &QAction::triggered, this, [this, a] { OnStartTrainingNativeLang(a); });
  for (QAction* a : {ForeignFromStartItem, ForeignFromCurrentItem})
    connect(a, &QAction::triggered, this, [this, a] { OnStartTrainingForiginLang(a); });

  PlugInsMainMenuItem = bar->addMenu(QStringLiteral("&Дополнительно"));

  HelpMenu = bar->addMenu(QStringLiteral("&Помощь"));
  ContentsHelpItem = item(HelpMenu, "Содержимое", &TMainForm::OnGetContentsHelp);
  HelpIndexItem = item(HelpMenu, "Индекс", &TMainForm::OnGetHelpIndex);
  HelpMenu->addSeparator();
  DoYouKnowItem = item(HelpMenu, "Знаете ли Вы...", &TMainForm::OnGetDoYouKnowDialog);
  AboutItem = item(HelpMenu, "О программе...", &TMainForm::OnAboutMenuItem);

  // F1 opens the window's own help page.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { Help::show(HelpFile(), kMainFormHelpContext); });

  // The window keeps the size its panels were laid out for, centred on the screen.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Settles the final size before the move below, which needs the true width and height to centre
  // the window. Without a screen the position is left to the window system.
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  // Must come after all the entries are made, since it dereferences them.
  UpdateCommandStates();
}

// Enables a command only when the runner that carries it out is set, so a window built without
// some dialogs greys out their entries. Call it again after changing Runners. Entries not named
// here keep their state.
void TMainForm::UpdateCommandStates() {
  const TMainFormRunners& r = Runners;
  OpenDataItem->setEnabled(static_cast<bool>(r.DefaultDict));
  ChangePreferancesItem->setEnabled(static_cast<bool>(r.Preferances));
  PrinterSetupItem->setEnabled(static_cast<bool>(r.PrinterSetup));
  // Printing needs both the set-up dialog and the printing itself; one alone leaves the entry
  // grey.
  PrintDataItem->setEnabled(r.SetPrinterData && r.DataPrint);
  FindItem->setEnabled(static_cast<bool>(r.DictFind));
  for (QAction* a : {NativeFromStartItem, NativeFromCurrentItem, ForeignFromStartItem, ForeignFromCurrentItem})
    a->setEnabled(static_cast<bool>(r.Training));
  GroupsDataItem->setEnabled(static_cast<bool>(r.TrainDataGroup));
  SelectTaskItem->setEnabled(static_cast<bool>(r.TaskSelect));
  RunDataEditorItem->setEnabled(static_cast<bool>(r.DictDataEditor));
  WriteTreningDataItem->setEnabled(static_cast<bool>(r.BkData));
  ExternalDataEditorItem->setEnabled(static_cast<bool>(r.KestorEditor));
  SoundManagerItem->setEnabled(static_cast<bool>(r.SoundManager));
  ExportPhoneticDataItem->setEnabled(r.SoundExportSetup && r.PhoneticExport);
  DoYouKnowItem->setEnabled(static_cast<bool>(r.DoYouKnow));
  AboutItem->setEnabled(static_cast<bool>(r.AboutBox));
}

void TMainForm::OnCreateWindow() {
  // 1: help context 2 of "Zarnok.hlp"; F1 above opens it.
  // 2: the splash, on top, painted now.
  LogoDialog = new TLogoDialog(this);
  // Shown before the slower work below, so the learner sees something while the settings and the
  // container are opened.
  LogoDialog->ShowAndPaint();
  // 3: the hidden player, shared with the training dialog.
  SharedPlayer = MainMediaPlayer;
  {
    // 4-9.
    TWaitCursor wait;
    // A missing entry gives the default in the last argument: no dictionary, and no task selection
    // at start.
    IniFile ini(ProgramFolder() + "Zarnok.ini");
    DefaultDictionary = ini.ReadString("Dictionary", "Active", "");
    SelectTaskOnStartUp = ini.ReadBool("Dictionary", "SelectTaskOnStartUp", false);
    ShownSample = -1;
    // closeEvent uses this pointer without a test, so it must be set before the window can be
    // closed.
    TipsWindow = new TTipsWindow(this);
    ViewMode = 0;
    // The braces zero whatever fields are not set below.
    TDFInitRec init{};
    init.WindowHandle = 0;
    init.Compress = 1;
    // The library must be initialised before the container is opened; OnDestroyWindow undoes the
    // two in reverse.
    DFInitLibrary(init);
    // Keeps the answer as it comes; the container editor treats only a positive value as open.
    ContainerHandle = OpenDFContainer();
    LastSoundWord.clear();
  }
  // 10: no plug-in is loaded, so their menu stays hidden.
  PlugInsMainMenuItem->menuAction()->setVisible(false);
  // 11-12: the window shows only when the start-up event has run.
  QCoreApplication::postEvent(this, new QEvent(StartUpEventType()));
}

// The start-up event was posted from the constructor, so it arrives once the application's loop
// runs. Returning true marks it as handled; other events go to the base class.
bool TMainForm::event(QEvent* e) {
  if (e->type() == StartUpEventType()) {
    WMStartUp();
    return true;
  }
  return QMainWindow::event(e);
}

// Can be called again at no cost: WMStartUp calls it on its normal path and once more after a
// failure, and OnDestroyWindow does too. The splash is deleted at once, not on a later turn of the
// loop.
void TMainForm::RemoveSplash() {
  if (LogoDialog) delete LogoDialog.data();
  LogoDialog = nullptr;
}

void TMainForm::ApplyTreeFont() { NavigatorTreeView->setFont(ToQFont(Preferances.InputFont)); }

// Second half of the start: loads the data behind the splash, swaps the splash for the window,
// then offers the tip and the task choice. The flags let it run once, and not after shutdown has
// begun.
void TMainForm::WMStartUp() {
  if (startedUp_ || destroyed_) return;
  startedUp_ = true;
  // Qt does not support exceptions leaving an event handler, so they must stop here.
  try {
    LoadStartUpData();
    RemoveSplash();
    show();
    ApplyTreeFont();
    ZephDataStringsGrid->viewport()->update();
    // Comes after show(), so the dialog opens over a visible window.
    if (Runners.DoYouKnow) Runners.DoYouKnow(this, true);
    // With a task list and the setting on, the learner picks a task; if the pick is cancelled,
    // CurrentTask keeps the -1 set by LoadDictionary. Otherwise -1 is set here, meaning no task.
    if (TaskList.Count() > 0 && SelectTaskOnStartUp)
      OnSelectTaskMenuItem();
    else
      TaskList.CurrentTask = -1;
    // Loading the dictionary showed its first node already; under the same
    // task a second fill would show the same words and sample again.
    QTreeWidgetItem* first = NavigatorTreeView->topLevelItem(0);
    // An empty tree gives a null first node, and the call is still made so the views get to hear
    // of it. A changed task also forces a refill, because the same node may then show other words.
    if (first == nullptr || first != shownNode_ || TaskList.CurrentTask != shownNodeTask_)
      NavigatorTreeViewChange(first);
  } catch (...) {
    // The remaining steps are skipped without a message.
  }
  // Whatever failed, the learner gets the window, never a splash on top of nothing.
  RemoveSplash();
  // Needed when something threw before show() above, for example while the data was loading.
  if (!isVisible()) show();
  Timer->start();
}

// Loads fonts, preferences and the default dictionary in that order. A step that fails is reported
// and the next one still runs.
void TMainForm::LoadStartUpData() {
  // A box of start-up must not open behind the splash that stays on top.
  auto report = [this](const char* text) {
    if (LogoDialog) LogoDialog->hide();
    ShowErrorBox(this, text);
  };
  if (!LoadFonts(ProgramFolder() + "FONTS/")) report("Ошибка загрузки используемых шрифтов.");

  const std::string prf = ProgramFolder() + "Zarnok.prf";
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as missing instead of throwing. No
  // preferences file is a normal case and gives no message.
  if (fs::exists(prf, ec)) {
    PreferancesFileName = prf;
    if (!LoadPreferancesFile(prf, Preferances)) report("Ошибка при чтении предпочтений из файла конфигурации.");
  }

  // An empty name means no default dictionary was set, so nothing is said.
  if (!DefaultDictionary.empty()) {
    if (fs::exists(DefaultDictionary, ec)) {
      // False means only that the file could not be opened. A bad format is reported inside
      // LoadDictionary, which then returns true, so the learner does not get two messages.
      if (!LoadDictionary(DefaultDictionary)) {
        if (LogoDialog) LogoDialog->hide();
        ShowErrorBox(this, FormatText(kOpenFileError, DefaultDictionary));
      }
    } else {
      report("Файл, определенный как словарь по умолчанию, не существует.");
    }
  }
}

// Replaces the dictionary and its tasks, then shows the first result. The old data is dropped
// before the new file is opened, so after false the trainer is empty.
bool TMainForm::LoadDictionary(const std::string& path) {
  TWaitCursor wait;
  ClearViews();
  {
    // Clearing the tree would otherwise signal a change of node and call NavigatorTreeViewChange
    // in the middle of the swap.
    const QSignalBlocker block(NavigatorTreeView);
    NavigatorTreeView->clear();
  }
  DictTopics.Clear();
  TaskList.Clear();
  // Indexes from the old task list mean nothing in the new one.
  TaskList.CurrentTask = -1;

  std::unique_ptr<TFileStream> file;
  // The stream's constructor reports a file it cannot open by throwing; this is turned into the
  // false result.
  try {
    file = std::make_unique<TFileStream>(path, TFileStream::fmOpenRead);
  } catch (const std::exception&) {
    return false;
  }
  // A read error does not stop the load: the message is shown, then the tree is filled from
  // whatever DictTopics holds.
  if (!DictTopics.LoadFromStream(file.get()))
    ShowErrorBox(this,
                 "Ошибка чтения файла. Неподдерживаемый формат файла или, возможно, поврежден файл данных.");
  // The stream is released here, not held open while the tasks and the tree are loaded.
  file.reset();
  DictionaryFileName = path;
  // A missing or damaged task file is no error: the dictionary has no tasks.
  LoadTaskListFile(path, TaskList);
  {
    const QSignalBlocker block(NavigatorTreeView);
    FillTree(DictTopics, NavigatorTreeView);
  }
  // One explicit call replaces the signals blocked during the fill. The current item is null for
  // an empty dictionary.
  NavigatorTreeViewChange(NavigatorTreeView->currentItem());
  return true;
}

void TMainForm::OnSelectTaskMenuItem() {
  if (!Runners.TaskSelect) return;
  const int32_t index = Runners.TaskSelect(this, &TaskList);
  // Goes on only for a new, valid choice. With 3 tasks and task 1 current, 0 and 2 pass, while -1
  // (nothing chosen), 1 and 3 return and leave the tree as it is.
  if (index < 0 || index == TaskList.CurrentTask || index >= TaskList.Count()) return;
  TaskList.CurrentTask = index;
  {
    const QSignalBlocker block(NavigatorTreeView);
    // The range test above is what allows Get(index) to be dereferenced.
    FillTreeForTask(DictTopics, NavigatorTreeView, *TaskList.Get(index));
    // The node is made current under the blocker, so the views are filled once, by the call below.
    if (NavigatorTreeView->topLevelItemCount() > 0)
      NavigatorTreeView->setCurrentItem(NavigatorTreeView->topLevelItem(0));
  }
  NavigatorTreeViewChange(NavigatorTreeView->currentItem());
  SaveTaskFile();
}

void TMainForm::SaveTaskFile() {
  // The task file's path is derived from the dictionary's, so without a dictionary there is
  // nowhere to save.
  if (DictionaryFileName.empty()) return;
  // Write failures are not reported; a file that cannot be made is.
  if (SaveTaskListFile(DictionaryFileName, TaskList) == TTaskFileSave::NotCreated)
    ShowErrorBox(this, FormatText(kCreateFileError, TaskListFile(DictionaryFileName).string()));
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // Closing only hides the tips. The shutdown work is in OnDestroyWindow, run by the destructor,
  // so it does not depend on this event arriving.
  TipsWindow->HideTips();
  QMainWindow::closeEvent(e);
}

// Goes through close(), so closeEvent runs just as for the window's own close button.
void TMainForm::OnAppTerminate() { close(); }

// Undoes the start-up. The flag makes a second call harmless and stops a start-up event that is
// still queued from loading anything.
void TMainForm::OnDestroyWindow() {
  if (destroyed_) return;
  destroyed_ = true;
  // No tick may reach the lists and the player once they are being taken down.
  Timer->stop();
  RemoveSplash();
  MainMediaPlayer->Close();
  // The container must be closed while the library is still up; DFFreeLibrary comes further down.
  CloseDFContainer();
  // Names the same folder that LoadStartUpData loaded the fonts from.
  UnloadFonts(ProgramFolder() + "FONTS/");
  ShownItems.Clear();
  DictTopics.Clear();
  TaskList.Clear();
  SelectionIndex.Clear();
  DFFreeLibrary();
  CleanupWordSounds();
  // ownPlayer_ may delete the player right after this, so the shared pointer must not keep it. If
  // another player has been shared since, that one is left alone.
  if (SharedPlayer == MainMediaPlayer) SharedPlayer = nullptr;
}
