/*
 * Shows the uninstaller's two pages and carries out the removal. The constructor builds both pages
 * and the three buttons, and the question is filled in from the event loop. "Далее>>" hides the
 * first two buttons, switches to the progress page and runs Remove, which works through its steps
 * in a single call and repaints the status itself. An early failure ends Remove with a red message
 * and leaves the remaining steps undone. "Готово" appears once Remove has returned, whatever its
 * outcome.
 */
#include "dostrelwindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "folders.h"
#include "dostrelsteps.h"
#include "setupboxes.h"
#include "setupentries.h"
#include "setupfolders.h"
#include "setuplinks.h"
#include "setupstate.h"
#include "shelllinks.h"

namespace {

// The side picture: the product's name on a blue gradient, drawn here.
QPixmap SidePicture() {
  QPixmap pixmap(120, 232);
  QPainter p(&pixmap);
  QLinearGradient g(0, 0, 0, pixmap.height());
  g.setColorAt(0, QColor(0, 0, 128));
  g.setColorAt(1, QColor(64, 128, 208));
  // A new pixmap has undefined contents, so the gradient has to cover all of it.
  p.fillRect(pixmap.rect(), g);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPointSize(14);
  p.setFont(f);
  // The origin moves to x 68, y 216, near the bottom, before the turn, so the text runs upwards
  // from there. The letters rise to the left of their baseline, and the 8 extra pixels bring them
  // back towards the middle.
  p.translate(pixmap.width() / 2 + 8, pixmap.height() - 16);
  p.rotate(-90);
  p.drawText(0, 0, QStringLiteral("Lexorin"));
  return pixmap;
}

QLabel* PageLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QFrame* Panel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  return panel;
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName("MainWindow");
  setWindowTitle(QStringLiteral("Lexorin: Удаление системы"));
  InitProgramsFolderId();

  PicturePanel = new QLabel(this);
  PicturePanel->setObjectName("PicturePanel");
  PicturePanel->setPixmap(SidePicture());
  PicturePanel->setFrameShape(QFrame::StyledPanel);

  Step_0_Panel = Panel(this, "Step_0_Panel");
  Step_0_Label = PageLabel(Step_0_Panel, "Step_0_Label");
  auto* page0 = new QVBoxLayout(Step_0_Panel);
  page0->addWidget(Step_0_Label);

  Step_1_Panel = Panel(this, "Step_1_Panel");
  MsgLabel = PageLabel(Step_1_Panel, "MsgLabel");
  ProgressBar = new QProgressBar(Step_1_Panel);
  ProgressBar->setObjectName("ProgressBar");
  // The four values match the steps that Remove sets one after another.
  ProgressBar->setRange(0, 4);
  ProgressBar->setValue(0);
  auto* page1 = new QVBoxLayout(Step_1_Panel);
  page1->addWidget(MsgLabel, 1);
  page1->addWidget(ProgressBar);

  NextBitBtn = new QPushButton(QStringLiteral("Далее>>"), this);
  NextBitBtn->setObjectName("NextBitBtn");
  CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBitBtn->setObjectName("CancelBitBtn");
  CloseBitBtn = new QPushButton(QStringLiteral("Готово"), this);
  CloseBitBtn->setObjectName("CloseBitBtn");
  // Shown only after the removal, so the window offers no "Готово" beforehand.
  CloseBitBtn->hide();

  auto* pages = new QVBoxLayout;
  // Both pages sit in the same column. ShowPage hides one of them, and the other takes the whole
  // space.
  pages->addWidget(Step_0_Panel, 1);
  pages->addWidget(Step_1_Panel, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(PicturePanel);
  top->addLayout(pages, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(NextBitBtn);
  buttons->addWidget(CancelBitBtn);
  buttons->addWidget(CloseBitBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  connect(NextBitBtn, &QPushButton::clicked, this, &TMainWindow::NextBitBtnClick);
  connect(CancelBitBtn, &QPushButton::clicked, this, &QWidget::close);
  connect(CloseBitBtn, &QPushButton::clicked, this, &QWidget::close);

  // Needed before the window is shown, otherwise both pages would appear together.
  ShowPage(0);
  setFixedSize(440, 300);
  // The question comes once the window is up, as a posted message would.
  QTimer::singleShot(0, this, &TMainWindow::ShowQuestion);
}

void TMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centred on the first show only, so a later show leaves the window where the user put it.
  if (centred_) return;
  centred_ = true;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

void TMainWindow::keyPressEvent(QKeyEvent* event) {
  // Esc is "Отмена"; Enter presses the focused button, else the page's
  // default ("Далее>>", then "Готово").
  QPushButton* button = nullptr;
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) button = CancelBitBtn;
  // The keypad's Enter carries its own modifier, which is masked out so that both Enter keys act
  // alike. This is a plain QWidget, so it has none of a dialog's default button handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // The focused button counts only while visible, since focus alone does not prove that the user
    // can see it. With "Далее>>" hidden the choice falls to "Готово".
    button = focused != nullptr && focused->isVisible() ? focused : NextBitBtn->isVisible() ? NextBitBtn : CloseBitBtn;
  }
  // This keeps Enter without effect until "Готово" is shown, and Esc without effect once "Отмена"
  // is hidden.
  if (button != nullptr && button->isVisible() && button->isEnabled()) {
    button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TMainWindow::ShowQuestion() {
  Step_0_Label->setText(QStringLiteral(
      "Вы действительно хотите удалить систему пополнения лексического запаса Lexorin компании Kavrel Software "
      "House с Вашего компьютера?"));
}

void TMainWindow::ShowPage(int page) {
  page_ = page;
  Step_0_Panel->setVisible(page == 0);
  Step_1_Panel->setVisible(page == 1);
}

void TMainWindow::Status(const QString& text, bool error) {
  // The empty style also clears the red of an earlier error.
  MsgLabel->setStyleSheet(error ? QStringLiteral("color: red;") : QString());
  MsgLabel->setText(text);
  // Remove does not return to the event loop between its steps, so an ordinary update would show
  // only the last text.
  repaint();
}

void TMainWindow::NextBitBtnClick() {
  // Hidden before the work starts, so the removal cannot be started twice or cancelled half way.
  NextBitBtn->hide();
  CancelBitBtn->hide();
  ShowPage(1);
  Remove();
  // Also reached when Remove gave up early; the page then still shows its error text.
  CloseBitBtn->show();
}

void TMainWindow::Remove() {
  ProgressBar->setValue(1);
  Status(QStringLiteral("Определение базового каталога."));
  std::string home;
  ReadHomePath(home);
  // Without a recorded folder nothing is touched, and the bar stays at 1.
  if (home.empty()) {
    Status(QStringLiteral("Невозможно определить базовый каталог, в который был установлен пакет."), true);
    return;
  }

  ProgressBar->setValue(2);
  Status(QStringLiteral("Удаление базового каталога."));
  // Only an installed program folder is deleted; one that is gone already
  // counts as removed, so the entry can still be cleaned up.
  const THomeFolder kind = CheckHomeFolder(home);
  // Deletion is tried only for Remove, while Gone passes straight on. A refusal or a failed
  // deletion stops here with the bar at 2, before the menu group and the uninstall entry are
  // touched, so the uninstaller can be started again.
  if (kind == THomeFolder::Refused || (kind == THomeFolder::Remove && !DeleteFolderTree(home))) {
    Status(QStringLiteral("Невозможно удалить базовый каталог, в который был установлен пакет."), true);
    return;
  }

  ProgressBar->setValue(3);
  Status(QStringLiteral("Удаление програмной группы."));
  // From here on a failure no longer stops the removal: the message is shown and the later steps
  // still run.
  if (!RemoveProgramGroup(this))
    setupboxes::Error(this, "Error!!!", "Невозможно удалить програмную группу системы.");

  ProgressBar->setValue(4);
  std::string desktop;
  if (GetDesktopFolder(desktop)) {
    // Folder and link name are joined as they stand, so the desktop path has to end with a
    // separator.
    DeleteShellLink(desktop + kBackgroundLinkName);
    DeleteShellLink(desktop + kTrainerLinkName);
  }
  // Kept for last, because it deletes the running program's own file and its registration, which
  // the early returns above leave in place.
  UnregisterUninstaller();
  Status(QStringLiteral(
      "Система пополнения лексического запаса Lexorin компании Kavrel Software House успешно удалена с Вашего "
      "компьютера. Вы должны перезагрузить компьютер для завершения процесса деинсталяции."));
}
