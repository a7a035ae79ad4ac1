// Small helpers shared by the tests: a scratch folder and byte images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace testutil {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "zarnok-test-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void WriteFile(const std::filesystem::path& p, std::string_view s) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
}

// Byte image builder for hand-written fixtures.
class Image {
 public:
  Image& u8(uint8_t v) { b_.push_back(v); return *this; }
  Image& i32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  Image& i16(int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    b_.push_back(static_cast<uint8_t>(u));
    b_.push_back(static_cast<uint8_t>(u >> 8));
    return *this;
  }
  Image& bytes(std::initializer_list<uint8_t> l) { b_.insert(b_.end(), l); return *this; }
  Image& raw(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); return *this; }
  Image& zeros(size_t n) { b_.insert(b_.end(), n, 0); return *this; }
  // A ShortString field: length byte, the bytes, zeros to capacity.
  Image& sstr(std::string_view s, size_t capacity) {
    b_.push_back(static_cast<uint8_t>(s.size()));
    raw(s);
    zeros(capacity - s.size());
    return *this;
  }
  const Bytes& bytes() const { return b_; }
  size_t size() const { return b_.size(); }

 private:
  Bytes b_;
};

// Runs `fn` while files may grow to at most `limit` bytes (a full disk, as a
// writer sees it), and answers what it answered.
inline bool UnderFileSizeLimit(rlim_t limit, const std::function<bool()>& fn) {
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool result = fn();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  return result;
}

// How many entries a folder holds.
inline size_t FileCount(const std::filesystem::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

}  // namespace testutil
