#pragma once
// A free name for a new file among others of the same name, the way browsers pick one:
// "report.pdf", then "report (1).pdf", "report (2).pdf", ...
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "fw/result.hpp"

namespace fw::detail {

// `name` with the counter `n` before its last extension ("report (2).pdf", "a.tar (2).gz"); a
// name without one, or whose only dot comes first (".bashrc"), gets it at the end. n == 0 gives
// the name itself. The stem is shortened so that a numbered name still fits in 255 bytes.
std::string numbered_name(std::string_view name, unsigned n);

// A new, empty file that this process created itself.
struct ReservedFile {
  std::filesystem::path path;
  dev_t device = 0;
  ino_t inode = 0;
};

// Creates `wanted`, or else the first of its numbered names that is free. Creation is exclusive,
// so two callers never get the same file and no existing file is opened, let alone changed. A
// name also counts as taken while the name + `companion_suffix` exists (a side file that
// whoever writes the reserved file will make).
Result<ReservedFile> reserve_free_file(const std::filesystem::path& wanted,
                                       std::string_view companion_suffix = {});

// Removes the reserved file while it is still the empty file that was created; whatever else
// now stands at that path stays.
void release_reserved_file(const ReservedFile& file);

}  // namespace fw::detail
