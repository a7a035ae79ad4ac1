/*
 * Moves search texts into owned list items and out to a combo box.
 */
#include "searchhistory.h"

#include <QComboBox>
#include <memory>
#include <new>

#include "qtext.h"

void THistoryList::Add(std::string_view text) {
  auto item = std::make_unique<THistoryItem>();
  item->Text = text;
  // Ownership passes once Add succeeds; until then the throw frees the item.
  if (!TBaseArray::Add(item.get())) throw std::bad_alloc();
  item.release();
}

void THistoryList::FillComboBox(QComboBox* comboBox) const {
  if (comboBox == nullptr) return;
  for (int32_t i = Count() - 1; i >= 0; --i) comboBox->addItem(ToQString(Get(i)->Text.view()));
}
