// WAV encoding with libsndfile's virtual I/O: its writes, and its seek back
// to fill in the header's sizes, land in a vector.
#include "tools/render/wav_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace xyscope {

namespace {

// The state the callbacks share through libsndfile's user pointer: the caller's vector, not owned,
// and the position of the next read or write, which may lie past the end.
struct Memory {
  std::vector<std::uint8_t>* bytes = nullptr;
  sf_count_t at = 0;
};

extern "C" sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes->size());
}

extern "C" sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Memory*>(user);
  const sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? MemoryLength(user) : 0;
  // A seek before the start leaves the position as it was. One past the end is allowed, and a
  // later write fills the gap with zeros through resize.
  if (base + offset < 0) return -1;
  m->at = base + offset;
  return m->at;
}

extern "C" sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  const sf_count_t length = MemoryLength(user);
  // With 100 bytes and the position at 90, a request for 20 gives 10; at 120 the difference is
  // negative and gives 0.
  const sf_count_t n = std::clamp<sf_count_t>(length - m->at, 0, count);
  if (n > 0) std::memcpy(ptr, m->bytes->data() + m->at, static_cast<std::size_t>(n));
  m->at += n;
  return n;
}

// libsndfile calls back from C: no exception may pass, so a failed
// allocation is a short write, which it reports.
extern "C" sf_count_t MemoryWrite(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  const auto end = static_cast<std::size_t>(m->at + count);
  try {
    // Grows only when needed: 4 bytes written at position 4 of 1000 overwrite the header and keep
    // the length.
    if (end > m->bytes->size()) m->bytes->resize(end);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::memcpy(m->bytes->data() + m->at, ptr, static_cast<std::size_t>(count));
  m->at += count;
  return count;
}

extern "C" sf_count_t MemoryTell(void* user) { return static_cast<Memory*>(user)->at; }

}  // namespace

std::string EncodeWav(const std::vector<std::int16_t>& samples, int channels, int sample_rate,
                      std::vector<std::uint8_t>& out) {
  // MemoryWrite never shrinks the vector, so older, longer content would leave its tail behind the
  // new file.
  out.clear();
  Memory memory{&out, 0};
  // The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
  SF_VIRTUAL_IO io = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info = {};
  info.samplerate = sample_rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (!file) return std::string("WAV encoding failed: ") + sf_strerror(nullptr);
  // Whole frames only: 11 samples in 2 channels make 5 frames, and the last sample is left out.
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
  const sf_count_t written = sf_writef_short(file, samples.data(), frames);
  std::string cause = written == frames ? "" : std::string("WAV encoding failed: ") + sf_strerror(file);
  // Closes even after a failed write, to release the handle, but the first cause is the one kept.
  // The close can itself write through memory, so out is complete only after it; the handle is
  // gone by then, hence the message by number.
  if (const int error = sf_close(file); error != 0 && cause.empty()) {
    cause = std::string("WAV encoding failed: ") + sf_error_number(error);
  }
  return cause;
}

}  // namespace xyscope
