// A memory stream whose writes fail after a set number of bytes, for the
// writers' failure paths.
#pragma once

#include "stream.h"

namespace testutil {

class TFullStream : public TMemoryStream {
 public:
  explicit TFullStream(int64_t limit) : limit_(limit) {}
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t room = limit_ - Size();
    if (room <= 0) return 0;
    return TMemoryStream::Write(buffer, count < room ? count : room);
  }

 private:
  int64_t limit_;
};

}  // namespace testutil
