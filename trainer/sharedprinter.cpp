/*
 * Builds the printer inside the first call; later calls return the same object.
 */
#include "sharedprinter.h"

#include <QPrinter>
#include <memory>

QPrinter& SharedPrinter() {
  static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer;
}
