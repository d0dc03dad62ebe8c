/*
 * Wraps zstd for whole buffers in memory and holds the little-endian u32 helpers used for file
 * headers. Decompression runs in chunks so that it can stop soon after the cap is passed.
 * Compression comes in two forms: one call over a single buffer, or a streaming context fed piece
 * by piece. The zstd objects are owned by unique_ptr, so each early return frees them.
 */
#include "tervane_block_assets/detail/zstd.hpp"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace tervane_block_assets::detail {

std::expected<std::vector<std::uint8_t>, ZstdFailure> decompress_capped(std::span<const std::uint8_t> input,
                                                                        std::size_t cap) {
  std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), &ZSTD_freeDStream);
  if (!stream) return std::unexpected(ZstdFailure{true, "cannot create a zstd decompressor"});
  std::size_t init = ZSTD_initDStream(stream.get());
  if (ZSTD_isError(init)) return std::unexpected(ZstdFailure{true, ZSTD_getErrorName(init)});

  std::vector<std::uint8_t> out;
  // Empty input gives empty content and no error, which leaves the refusal to the caller's header
  // check.
  if (input.empty()) return out;
  const std::size_t chunk = ZSTD_DStreamOutSize();
  const std::size_t feed = ZSTD_DStreamInSize();
  std::size_t offset = 0;
  // Frames that follow one another are decoded into the same output, and hint then describes the
  // last one that made progress.
  std::size_t hint = 0;  // 0 once a frame is complete
  while (offset < input.size()) {
    ZSTD_inBuffer in{input.data() + offset, std::min(feed, input.size() - offset), 0};
    bool full = false;
    do {
      std::size_t before = out.size();
      // Each call gets one fresh chunk to write into, and the resize after the call trims it to
      // the bytes produced. The size before the call is at most cap, so the overshoot is less than
      // or equal to one chunk.
      out.resize(before + chunk);
      ZSTD_outBuffer target{out.data() + before, chunk, 0};
      std::size_t consumed = in.pos;
      std::size_t result = ZSTD_decompressStream(stream.get(), &target, &in);
      out.resize(before + target.pos);
      if (ZSTD_isError(result)) return std::unexpected(ZstdFailure{false, ZSTD_getErrorName(result)});
      // A call that only finds the frame already finished asks for the next frame's header.
      if (target.pos > 0 || in.pos > consumed) hint = result;
      // Cutting to cap + 1 keeps the sign that there was more. The rest of the stream is not
      // looked at, so damage further on goes unreported in this case.
      if (out.size() > cap) {
        out.resize(cap + 1);
        return out;
      }
      // A full chunk may mean that zstd still holds output, so the loop calls again even when the
      // input is used up. Without this the tail of the content could be lost.
      full = target.pos == chunk;
    } while (in.pos < in.size || full);
    offset += in.pos;
  }
  // The input ran out while zstd still expected more of the frame, so the stream was cut short.
  if (hint != 0) return std::unexpected(ZstdFailure{false, "the stream ends inside a frame"});
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> input, int level) {
  // Room for the worst case, left untouched beyond what zstd writes: filling it first would
  // fault in every page of a buffer several times the size of the result.
  const std::size_t bound = ZSTD_compressBound(input.size());
  const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  const std::size_t size = ZSTD_compress(room.get(), bound, input.data(), input.size(), level);
  if (ZSTD_isError(size)) return std::unexpected(std::string(ZSTD_getErrorName(size)));
  // Copies just the bytes written, so the result does not hold on to the worst-case buffer.
  return std::vector<std::uint8_t>(room.get(), room.get() + size);
}

std::expected<std::vector<std::uint8_t>, std::string> compress_pieces(
    std::span<const std::span<const std::uint8_t>> pieces, std::size_t total, int level) {
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
  if (!context) return std::unexpected(std::string("cannot create a zstd compressor"));
  for (const auto& [parameter, value] :
       {std::pair{ZSTD_c_compressionLevel, level}, std::pair{ZSTD_c_contentSizeFlag, 1}}) {
    if (const std::size_t set = ZSTD_CCtx_setParameter(context.get(), parameter, value); ZSTD_isError(set))
      return std::unexpected(std::string(ZSTD_getErrorName(set)));
  }
  // The pledged size goes into the frame header, and zstd fails the compression if the pieces do
  // not add up to it. So total must be the exact sum of the piece sizes.
  if (const std::size_t set = ZSTD_CCtx_setPledgedSrcSize(context.get(), total); ZSTD_isError(set))
    return std::unexpected(std::string(ZSTD_getErrorName(set)));
  std::vector<std::uint8_t> out;
  // A first guess of a four to one ratio plus one output block; the buffer grows when that is too
  // little.
  out.reserve(ZSTD_CStreamOutSize() + total / 4);
  const auto step = [&](std::span<const std::uint8_t> piece,
                        ZSTD_EndDirective mode) -> std::expected<void, std::string> {
    ZSTD_inBuffer in{piece.data(), piece.size(), 0};
    for (;;) {
      // The first reserve makes the capacity at least one output block, so doubling it leaves room
      // for a block even when the buffer is full.
      if (out.capacity() - out.size() < ZSTD_CStreamOutSize()) out.reserve(2 * out.capacity());
      const std::size_t before = out.size();
      out.resize(out.capacity());
      ZSTD_outBuffer target{out.data() + before, out.size() - before, 0};
      const std::size_t left = ZSTD_compressStream2(context.get(), &target, &in, mode);
      out.resize(before + target.pos);
      if (ZSTD_isError(left)) return std::unexpected(std::string(ZSTD_getErrorName(left)));
      // While pieces are being fed, a step is done once its input is consumed, though zstd may
      // still hold back output. The ending step has no input and must repeat until zstd reports
      // nothing left to flush.
      if (mode == ZSTD_e_end ? left == 0 : in.pos == in.size) return {};
    }
  };
  for (const auto piece : pieces) {
    if (auto done = step(piece, ZSTD_e_continue); !done) return std::unexpected(done.error());
  }
  if (auto done = step({}, ZSTD_e_end); !done) return std::unexpected(done.error());
  return out;
}

// The caller must provide four readable bytes. Bytes 2, 1, 0, 0 give 2 + 256 = 258; widening
// before the shift keeps a high top byte out of a signed int's sign bit.
std::uint32_t read_u32_le(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Appends the lowest byte first, the reverse of read_u32_le: 258 becomes 2, 1, 0, 0.
void put_u32_le(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace tervane_block_assets::detail
