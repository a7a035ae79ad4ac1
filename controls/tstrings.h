// A minimal list of cp1251 strings with an object reference per position: the
// common face of the sparse string list and of the grid's row and column views.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Index errors of the list classes ("List index out of bounds (%d)").
class EListError : public std::runtime_error {
 public:
  explicit EListError(const std::string& message) : std::runtime_error(message) {}
  // The standard out-of-bounds error for `index`.
  static EListError OutOfBounds(int32_t index);
};

class TStrings {
 public:
  TStrings() = default;
  virtual ~TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  virtual int32_t GetCount() const = 0;
  virtual std::string Get(int32_t index) const = 0;
  // The base replaces the position by delete and insert, keeping its object.
  virtual void Put(int32_t index, const std::string& s);
  // Objects are references the list does not own; the base keeps none.
  virtual void* GetObject(int32_t index) const;
  virtual void PutObject(int32_t index, void* object);
  virtual void Insert(int32_t index, const std::string& s) = 0;
  virtual void Delete(int32_t index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int32_t index1, int32_t index2);
  // Appends and answers the position taken.
  virtual int32_t Add(const std::string& s);
  virtual void Move(int32_t curIndex, int32_t newIndex);
  // Replaces the contents by text and object of every position of `source`.
  virtual void Assign(const TStrings& source);

  int32_t AddObject(const std::string& s, void* object);
  void InsertObject(int32_t index, const std::string& s, void* object);
  // First position whose text equals `s` by the ANSI case-blind rule, or -1.
  int32_t IndexOf(const std::string& s) const;

  // Nested brackets; SetUpdateState sees only the outermost begin and end.
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return updateCount_; }

 protected:
  virtual void SetUpdateState(bool updating);

 private:
  int32_t updateCount_ = 0;  // depth of BeginUpdate brackets
};
