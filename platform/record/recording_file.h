#pragma once
// A recording on its way to disk: written beside its final name under a temporary one, chunk by
// chunk as the run goes on, and renamed into place when the run ends; nothing half-written ever
// carries the final name.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace platform::record {

class RecordingFile {
 public:
  RecordingFile() = default;
  ~RecordingFile();  // a file never finished is removed
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Creates the temporary file; false, with the reason in `error`, when it cannot be.
  bool open(const std::string& path, std::string& error);
  // Appends and flushes; a failure is kept and reported by finish().
  void write(std::span<const uint8_t> bytes);
  // Closes the file and renames it into place; false, with the reason, on any failure so far.
  bool finish(std::string& error);

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  int writeErrno_ = 0;
};

}  // namespace platform::record
