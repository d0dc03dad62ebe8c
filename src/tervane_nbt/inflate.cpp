#include "tervane_nbt/inflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace tervane_nbt {
namespace {

constexpr std::size_t kInputWindow = 32 * 1024;
constexpr std::size_t kFirstOutput = 64 * 1024;

class Stream {
 public:
  Stream(Wrapper wrapper, std::span<const std::uint8_t> input) : input_(input) {
    // 15 window bits; +16 asks zlib for the gzip header and trailer instead of the zlib ones.
    ok_ = inflateInit2(&z_, wrapper == Wrapper::Gzip ? 15 + 16 : 15) == Z_OK;
  }
  ~Stream() {
    if (ok_) {
      inflateEnd(&z_);
    }
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool ok() const { return ok_; }
  z_stream& z() { return z_; }
  // Hands zlib the next window of the input once it has taken the last one.
  void refill() {
    if (z_.avail_in != 0 || consumed_ >= input_.size()) return;
    const std::size_t take = std::min(kInputWindow, input_.size() - consumed_);
    z_.next_in = const_cast<Bytef*>(input_.data() + consumed_);  // zlib's API is not const-correct
    z_.avail_in = static_cast<uInt>(take);
    consumed_ += take;
  }
  bool input_spent() const { return z_.avail_in == 0 && consumed_ >= input_.size(); }

 private:
  z_stream z_{};
  bool ok_ = false;
  std::span<const std::uint8_t> input_;
  std::size_t consumed_ = 0;
};

InflateError failed(const z_stream& z, const char* fallback) {
  return InflateError{InflateError::Kind::Failed, z.msg != nullptr ? z.msg : fallback};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, InflateError> inflate(std::span<const std::uint8_t> input, Wrapper wrapper,
                                                               std::size_t limit) {
  Stream stream(wrapper, input);
  if (!stream.ok()) {
    return std::unexpected(InflateError{InflateError::Kind::Failed, "could not start the decompressor"});
  }
  z_stream& z = stream.z();
  const std::size_t hard_cap = limit + 1;
  std::vector<std::uint8_t> out;
  out.resize(std::min(hard_cap, std::max(kFirstOutput, std::min(input.size() * 4, hard_cap))));
  std::size_t produced = 0;

  for (;;) {
    stream.refill();
    if (produced == out.size()) {
      if (out.size() >= hard_cap) {
        return std::unexpected(InflateError{InflateError::Kind::TooLarge, {}});
      }
      const std::size_t grown = std::min(hard_cap, out.size() * 2);
      // Exactly: resize alone would round the last step, to one byte past the limit, up to
      // twice the old size.
      out.reserve(grown);
      out.resize(grown);
    }
    std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(room);
    int rc = ::inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    if (rc == Z_STREAM_END) {
      if (produced > limit) {
        return std::unexpected(InflateError{InflateError::Kind::TooLarge, {}});
      }
      out.resize(produced);
      return out;
    }
    if (rc == Z_BUF_ERROR) {
      // No progress was possible: either more output room is needed or the input is spent.
      if (z.avail_out != 0 && stream.input_spent()) {
        return std::unexpected(InflateError{InflateError::Kind::Failed, "unexpected end of compressed data"});
      }
      continue;
    }
    if (rc != Z_OK) {
      return std::unexpected(failed(z, "compressed data is damaged"));
    }
    if (produced > limit) {
      return std::unexpected(InflateError{InflateError::Kind::TooLarge, {}});
    }
  }
}

std::expected<std::size_t, InflateError> inflated_size(std::span<const std::uint8_t> input, Wrapper wrapper,
                                                       std::size_t limit) {
  Stream stream(wrapper, input);
  if (!stream.ok()) {
    return std::unexpected(InflateError{InflateError::Kind::Failed, "could not start the decompressor"});
  }
  z_stream& z = stream.z();
  std::vector<std::uint8_t> scratch(kFirstOutput);
  std::size_t produced = 0;
  for (;;) {
    stream.refill();
    z.next_out = scratch.data();
    z.avail_out = static_cast<uInt>(scratch.size());
    int rc = ::inflate(&z, Z_NO_FLUSH);
    produced += scratch.size() - z.avail_out;
    // Before the return code: `inflate` stops at the limit before it could meet what follows.
    if (produced > limit) {
      return std::unexpected(InflateError{InflateError::Kind::TooLarge, {}});
    }
    if (rc == Z_STREAM_END) {
      return produced;
    }
    if (rc == Z_BUF_ERROR) {
      if (stream.input_spent()) {
        return std::unexpected(InflateError{InflateError::Kind::Failed, "unexpected end of compressed data"});
      }
      continue;
    }
    if (rc != Z_OK) {
      return std::unexpected(failed(z, "compressed data is damaged"));
    }
  }
}

}  // namespace tervane_nbt
