// Cuts a pipe's output into lines as it arrives, one read at a time.
//
// A line ends at the first line feed of the bytes read so far and not yet
// taken; when they hold none, at the first carriage return; when they hold
// neither, they are kept and the line goes on with the next read. The ending
// stays in the line, so "\r\n" arrives as part of it, and a carriage return
// that ends one read is a line of its own even when a line feed follows next.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fw::shell {

class LineCutter {
 public:
  // The size of one read of the pipe.
  static constexpr std::size_t kReadSize = 8192;

  // `chunk` is what one read gave. Calls `emit(std::string line)` per line.
  template <class Emit>
  void push(std::string_view chunk, Emit&& emit) {
    bool has_line_feed = true;  // once none is left, later parts of the chunk hold none either
    while (!chunk.empty()) {
      std::size_t end = has_line_feed ? chunk.find('\n') : std::string_view::npos;
      if (end == std::string_view::npos) {
        has_line_feed = false;
        end = chunk.find('\r');
      }
      if (end == std::string_view::npos) {
        partial_.append(chunk);
        return;
      }
      partial_.append(chunk.substr(0, end + 1));
      chunk.remove_prefix(end + 1);
      emit(std::exchange(partial_, std::string()));
    }
  }

  // At the end of the pipe: what was gathered without an ending, if anything.
  std::optional<std::string> finish() {
    if (partial_.empty()) return std::nullopt;
    return std::exchange(partial_, std::string());
  }

 private:
  std::string partial_;
};

}  // namespace fw::shell
