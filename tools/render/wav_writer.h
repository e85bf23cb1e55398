// Sound as a WAV file, through libsndfile: 16-bit PCM, encoded in memory so
// that the file is reached as every output of the renderer is
// (tools/render/file_writer.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xyscope {

// Encodes frames of `channels` interleaved 16-bit samples at sample_rate
// into out, a whole WAV file. Returns an empty string, or one line with
// libsndfile's own words.
std::string EncodeWav(const std::vector<std::int16_t>& samples, int channels, int sample_rate,
                      std::vector<std::uint8_t>& out);

}  // namespace xyscope
