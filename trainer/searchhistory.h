// The texts searched for during one run of the trainer, offered again by the
// find dialog's combo box. Never saved; no length limit; repeats are kept.
#pragma once

#include <string_view>

#include "basearray.h"
#include "dictnode.h"

class QComboBox;

// One text searched for (cp1251).
struct THistoryItem {
  TFieldString<255> Text;
};

// The texts in the order searched (owns them).
class THistoryList : public TOwningArray<THistoryItem> {
 public:
  THistoryList() = default;
  ~THistoryList() override { Clear(); }

  using TBaseArray::Add;
  // Appends a copy of `text`, cut to 255 bytes. Throws std::bad_alloc when the
  // list cannot grow.
  void Add(std::string_view text);
  // Adds the texts to the end of the combo box's list, the last added first.
  void FillComboBox(QComboBox* comboBox) const;
};
