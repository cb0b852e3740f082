// Between the shell plugin and its process keeper: the keeper runs one child
// program for the plugin and ends that program's whole process tree when told
// to or when the plugin's process goes.
//
// The keeper starts with the program's standard streams as its own 0, 1 and 2
// and the control socket (a sequenced-packet socket pair) as fd 3. Each packet
// from the keeper side is one Record. The plugin asks for the end of the tree
// by shutting down its sending side; its process ending closes the socket, and
// both mean the same to the keeper.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw::shell::keeper {

// The keeper's file name, installed beside the executable like a sidecar.
inline constexpr std::string_view kProgramName = "process-keeper";

inline constexpr int kControlFd = 3;

enum class Report : std::int32_t {
  KeeperNotStarted = 1,   // value: errno of starting the keeper itself
  ProgramNotStarted = 2,  // value: errno of starting the program
  ProgramStarted = 3,     // value: the program's process id
  ProgramEnded = 4,       // value: the program's wait status
};

struct Record {
  Report kind;
  std::int32_t value;
};

}  // namespace fw::shell::keeper
