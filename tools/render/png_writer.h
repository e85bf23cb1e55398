// Writes a screen as an indexed 16-colour PNG, reaching the path as
// PendingFile does (tools/render/file_writer.h): a file gets the whole new
// picture or keeps the whole old one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/file_writer.h"

namespace xyscope {

// Encodes pixels (palette indices, width x height), each enlarged to
// scale x scale, as a PNG into out; an empty string, or libpng's words.
std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int scale,
                      std::vector<std::uint8_t>& out);

// A picture on its way to a path, in PendingFile's two steps.
class PendingPng {
 public:
  // Encodes pixels (palette indices, width x height) scaled by scale, and
  // stages the PNG for path. Call once.
  std::string Stage(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height, int scale);
  // Puts the staged picture in place.
  std::string Commit() { return file_.Commit(); }

 private:
  PendingFile file_;
};

// Stage and Commit at once.
std::string WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                     int scale);

}  // namespace xyscope
