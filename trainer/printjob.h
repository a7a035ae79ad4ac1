// The print job: prints the blocks of a training list named by a selection
// index on the shared printer, one block never split over two pages, and shows
// which page is printing; "Отмена" stops the job.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "printlayout.h"

class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class TDataIndex;
class TTrainDataList;

// A printer as the job sees it: one document of pages drawn on a canvas.
class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;
  virtual void SetDocumentName(const QString& name) = 0;
  // Starts the document on the first page; false when the printer cannot start.
  virtual bool BeginDoc() = 0;
  // REQUIRES: between a successful BeginDoc and EndDoc or Abort.
  virtual TPrintCanvas& Canvas() = 0;
  virtual void NewPage() = 0;
  // Sends the document to the printer; false when that failed.
  virtual bool EndDoc() = 0;
  // Drops the document, pages already drawn included, as far as the printer allows.
  virtual void Abort() = 0;
  // The chosen printer's name, empty when none is chosen (the default one prints).
  virtual QString PrinterName() const = 0;
};

// A QPrinter (usually SharedPrinter()) through a QPainter. A PDF file of an
// aborted document is removed.
class TQPrinterDevice : public TPrintDevice {
 public:
  explicit TQPrinterDevice(QPrinter& printer);
  ~TQPrinterDevice() override;
  TQPrinterDevice(const TQPrinterDevice&) = delete;
  TQPrinterDevice& operator=(const TQPrinterDevice&) = delete;

  void SetDocumentName(const QString& name) override;
  bool BeginDoc() override;
  TPrintCanvas& Canvas() override;
  void NewPage() override;
  bool EndDoc() override;
  void Abort() override;
  QString PrinterName() const override;

 private:
  QPrinter& printer_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TQPainterPrintCanvas> canvas_;
};

// Modal results of the job.
constexpr int kPrintJobDone = 1;       // the document was ended (sent to the printer)
constexpr int kPrintJobCancelled = 2;  // cancelled, aborted, failed or nothing to print

class TDataPrintDialog : public QDialog {
  Q_OBJECT
 public:
  // Everything is borrowed. The job starts once the dialog's modal loop runs;
  // with no list, no selection or either empty the dialog closes at once with
  // kPrintJobCancelled.
  TDataPrintDialog(QWidget* owner, const TTrainDataList* list, const TDataIndex* selection, TPrintDevice& device);
  ~TDataPrintDialog() override;
  TDataPrintDialog(const TDataPrintDialog&) = delete;
  TDataPrintDialog& operator=(const TDataPrintDialog&) = delete;

  QLabel* MessageLabel;
  QPushButton* CancelBitBtn;

  // Pages the selection needs on the device's printable area, or -1 when a
  // block is wider or taller than that area (or the area is empty).
  // REQUIRES: the document was begun (the canvas answers real metrics).
  int32_t CountPages();
  // The whole job; answers kPrintJobDone or kPrintJobCancelled.
  int PrintDocument();
  // True while the job runs, after "Отмена", Esc or a close asked it to stop.
  bool Cancelled() const { return cancelled_; }

  // Esc and closing the window during the job only ask the job to stop.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnStartPrint();
  void ShowPage(int32_t page, int32_t total);
  // The printer's name for the texts ("Принтер по умолчанию" when none is chosen).
  QString PrinterLabel() const;
  // Indexes of the selection's blocks in the list, in selection order; entries
  // without a block are left out.
  std::vector<int32_t> FoundBlocks() const;
  // Pages as the job itself breaks them, also when a block does not fit.
  int32_t CountJobPages();

  const TTrainDataList* list_;
  const TDataIndex* selection_;
  TPrintDevice& device_;
  std::unique_ptr<TPrintTrainingData> layout_;  // from the document's begin to its end
  bool cancelled_ = false;
  bool running_ = false;
};

// Runs the job on SharedPrinter(); answers the dialog's result.
int ExecuteDataPrintDialog(QWidget* owner, const TTrainDataList* list, const TDataIndex* selection);
