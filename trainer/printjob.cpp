/*
 * Prints the selected blocks page by page while a modal dialog shows the progress.
 * ExecuteDataPrintDialog wraps the shared printer in a device and runs the dialog; the queued
 * OnStartPrint then calls PrintDocument and closes the dialog with its result. PrintDocument
 * begins the document, builds the layout on the device's canvas, counts the pages, draws the
 * blocks and finishes with either EndDoc or Abort. Stopping is cooperative: the button, Esc and
 * closing only set cancelled_, which the block loop reads between blocks. The page count and the
 * print loop apply the same breaking rule, so they must change together.
 */
#include "printjob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "cp1251.h"
#include "dataindex.h"
#include "messages/messages.h"
#include "sharedprinter.h"
#include "trainerboxes.h"
#include "trainrun.h"

namespace {

constexpr const char* kDocumentName = "Mnemora";
constexpr int kExposeWait = 1000;  // ms

// Clamps instead of wrapping, so a huge height still compares as too tall. A sum overflows only
// when both operands have the same sign, so the sign of b tells which limit applies.
int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// The job's paging: a block that does not fit the rest of the page starts a
// new one, unless the page holds nothing yet (no blank pages).
int32_t PagesFor(const std::vector<int64_t>& heights, int64_t printable) {
  // With 100 printable, heights 60, 30, 20 run to 60, 90, 110: the third block opens page 2 and
  // used restarts at 20. A first block of 150 stays on page 1, and the next block then breaks. No
  // blocks still count as one page.
  int32_t pages = 1;
  int64_t used = 0;
  bool pageUsed = false;
  for (int64_t h : heights) {
    used = SatAdd(used, h);
    if (used > printable && pageUsed) {
      ++pages;
      used = h;
    }
    pageUsed = true;
  }
  return pages;
}

}  // namespace

// ---- TQPrinterDevice

TQPrinterDevice::TQPrinterDevice(QPrinter& printer) : printer_(printer) {}

TQPrinterDevice::~TQPrinterDevice() {
  // A painter is left only when BeginDoc succeeded and neither EndDoc nor Abort followed; such a
  // document is dropped, not printed.
  if (painter_ && painter_->isActive()) Abort();
}

void TQPrinterDevice::SetDocumentName(const QString& name) { printer_.setDocName(name); }

bool TQPrinterDevice::BeginDoc() {
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&printer_)) {
    // A null painter_ marks that no document is open, which the destructor relies on.
    painter_.reset();
    return false;
  }
  canvas_ = std::make_unique<TQPainterPrintCanvas>(*painter_);
  return true;
}

TPrintCanvas& TQPrinterDevice::Canvas() { return *canvas_; }

void TQPrinterDevice::NewPage() { printer_.newPage(); }

bool TQPrinterDevice::EndDoc() {
  // The canvas draws through the painter, so it goes first, here and in Abort.
  canvas_.reset();
  const bool ok = painter_->end();
  painter_.reset();
  return ok;
}

void TQPrinterDevice::Abort() {
  canvas_.reset();
  const bool pdf = printer_.outputFormat() == QPrinter::PdfFormat;
  // Aborted before the painter ends, because ending the painter is what completes a document in
  // EndDoc.
  const bool aborted = printer_.abort();
  if (painter_->isActive()) painter_->end();
  painter_.reset();
  // The PDF writer cannot take a document back; the file it began is ours (it
  // was truncated at the begin), so an aborted job leaves none.
  if (pdf && !aborted && !printer_.outputFileName().isEmpty()) QFile::remove(printer_.outputFileName());
}

QString TQPrinterDevice::PrinterName() const {
  // Any other output format, such as PDF, gives an empty name, which the dialog shows as the
  // default printer.
  return printer_.outputFormat() == QPrinter::NativeFormat ? printer_.printerName() : QString();
}

// ---- TDataPrintDialog

TDataPrintDialog::TDataPrintDialog(QWidget* owner, const TTrainDataList* list, const TDataIndex* selection,
                                   TPrintDevice& device)
    : QDialog(owner), list_(list), selection_(selection), device_(device) {
  setWindowTitle(QStringLiteral("Печать данных"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(400, 150);

  auto* logo = new QLabel(this);
  logo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  logo->setPixmap(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon))
                      .pixmap(48, 48));
  logo->setFixedSize(64, 64);
  logo->setAlignment(Qt::AlignCenter);
  MessageLabel = new QLabel(QStringLiteral("Подготовка данных для печати документа."), this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setAlignment(Qt::AlignCenter);
  MessageLabel->setWordWrap(true);
  CancelBitBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
  connect(CancelBitBtn, &QPushButton::clicked, this, [this] { cancelled_ = true; });

  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addWidget(MessageLabel, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CancelBitBtn);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  // The job starts once the modal loop runs, so the dialog is on screen.
  QMetaObject::invokeMethod(this, &TDataPrintDialog::OnStartPrint, Qt::QueuedConnection);
}

TDataPrintDialog::~TDataPrintDialog() = default;

void TDataPrintDialog::OnStartPrint() {
  if (list_ == nullptr || selection_ == nullptr || list_->Count() == 0 || selection_->Count() == 0) {
    done(kPrintJobCancelled);
    return;
  }
  // A window system may map the dialog only after the modal loop began; the
  // job's progress is shown only on a window that is on screen.
  QElapsedTimer waited;
  waited.start();
  // Stops on exposure, on hiding or after kExposeWait, so a window that is never exposed delays
  // the job but does not block it.
  while (isVisible() && windowHandle() != nullptr && !windowHandle()->isExposed() &&
         waited.elapsed() < kExposeWait)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  if (!isVisible()) return;  // closed while it appeared
  done(PrintDocument());
}

std::vector<int32_t> TDataPrintDialog::FoundBlocks() const {
  std::vector<int32_t> found;
  if (list_ == nullptr || selection_ == nullptr) return found;
  for (int32_t i = 0; i < selection_->Count(); ++i) {
    const TDataIndexEntry* e = selection_->Get(i);
    // A block named by two entries is returned, and so counted and printed, twice.
    const int32_t block = list_->IndexOfBlock(MakeBlockName(e->Topic, e->Group, e->SubGroup));
    if (block >= 0) found.push_back(block);
  }
  return found;
}

int32_t TDataPrintDialog::CountPages() {
  // The layout exists only while PrintDocument runs; at other times the answer is -1.
  if (!layout_) return -1;
  TPrintCanvas& canvas = device_.Canvas();
  int64_t width = 0;
  int64_t height = 0;
  layout_->GetPrintableArea(canvas, width, height);
  std::vector<int64_t> heights;
  for (int32_t block : FoundBlocks()) {
    const TPrintBlockSize size = layout_->MeasureBlock(canvas, block);
    if (width < size.BlockWidth || height < size.BlockHeight || width <= 0 || height <= 0) return -1;
    heights.push_back(size.BlockHeight);
  }
  return PagesFor(heights, height);
}

// Skips the fit check of CountPages for a job the user chose to continue. With 100 printable,
// heights 40, 150, 30 give three pages, the oversized block alone on the second.
int32_t TDataPrintDialog::CountJobPages() {
  TPrintCanvas& canvas = device_.Canvas();
  int64_t width = 0;
  int64_t height = 0;
  layout_->GetPrintableArea(canvas, width, height);
  std::vector<int64_t> heights;
  for (int32_t block : FoundBlocks()) heights.push_back(layout_->MeasureBlock(canvas, block).BlockHeight);
  return PagesFor(heights, height);
}

QString TDataPrintDialog::PrinterLabel() const {
  const QString name = device_.PrinterName();
  return name.isEmpty() ? QStringLiteral("Принтер по умолчанию") : name;
}

void TDataPrintDialog::ShowPage(int32_t page, int32_t total) {
  // The printer name is substituted last, so a "%1" inside it is not taken for a placeholder.
  MessageLabel->setText(
      QStringLiteral("Печатается страница %1 из %2 на принтере %3").arg(page).arg(total).arg(PrinterLabel()));
  // Paints at once, since drawing the next block would hold up an ordinary queued update.
  MessageLabel->repaint();
}

int TDataPrintDialog::PrintDocument() {
  cancelled_ = false;
  // From here reject and closeEvent only request a stop, which keeps the dialog open until the job
  // has unwound.
  running_ = true;
  repaint();
  device_.SetDocumentName(QString::fromLatin1(kDocumentName));
  if (!device_.BeginDoc()) {
    running_ = false;
    ShowErrorBox(this, FormatText("Не удалось начать печать на принтере %s.", PrinterLabel().toStdString()));
    return kPrintJobCancelled;
  }
  TPrintCanvas& canvas = device_.Canvas();
  // Must follow BeginDoc, as the canvas is available only while a document is open.
  layout_ = std::make_unique<TPrintTrainingData>(list_, &canvas);
  int32_t total = CountPages();
  int32_t page = 1;
  if (total == -1) {
    const std::string text = cp1251::FromUtf8(
        "Несоответствие между размером листа и требованиям к полям печатаемых данных. Продолжить печать?");
    const int answer = ErrorMessageExt(this, cp1251::FromUtf8("Ошибка").c_str(), text.c_str(), 1);
    if (answer != 1)
      cancelled_ = true;
    else
      total = CountJobPages();
  }

  int result = kPrintJobCancelled;
  if (!cancelled_) {
    ShowPage(page, total);
    int64_t width = 0;
    int64_t printable = 0;
    layout_->GetPrintableArea(canvas, width, printable);
    result = kPrintJobDone;
    int64_t used = 0;
    int64_t nextTop = 0;
    bool pageUsed = false;
    for (int32_t block : FoundBlocks()) {
      if (cancelled_) break;
      const int64_t h = layout_->MeasureBlock(canvas, block).BlockHeight;
      // Page breaks depend on the measured heights in used, while the drawing position nextTop
      // comes from PrintBlock; both restart on a new page.
      used = SatAdd(used, h);
      if (used > printable && pageUsed) {
        used = h;
        device_.NewPage();
        ++page;
        ShowPage(page, total);
        nextTop = 0;
      }
      if (cancelled_) break;
      const int64_t next = layout_->PrintBlock(canvas, block, nextTop);
      // A negative answer leaves the position where it was, so the next block starts at the same
      // top.
      if (next >= 0) nextTop = next;
      pageUsed = true;
      // Lets a click on "Отмена" (or Esc, or a close) set the flag before the next block.
      QApplication::processEvents();
    }
  }

  // Events also run after the last block, so a late cancel still drops the whole document.
  if (cancelled_) {
    device_.Abort();
    result = kPrintJobCancelled;
  } else if (!device_.EndDoc()) {
    result = kPrintJobCancelled;
  }
  layout_.reset();
  running_ = false;
  return result;
}

void TDataPrintDialog::reject() {
  if (running_) {
    // Calling done here would end the modal loop while PrintDocument is still on the stack;
    // OnStartPrint closes the dialog once the job returns.
    cancelled_ = true;
    return;
  }
  done(kPrintJobCancelled);
}

void TDataPrintDialog::closeEvent(QCloseEvent* event) {
  if (running_) {
    cancelled_ = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

int ExecuteDataPrintDialog(QWidget* owner, const TTrainDataList* list, const TDataIndex* selection) {
  // Declared before the dialog, which keeps a reference to it, so the device is destroyed last.
  TQPrinterDevice device(SharedPrinter());
  TDataPrintDialog dialog(owner, list, selection, device);
  return dialog.exec();
}
