#pragma once
// Page zoom kept per host in one small JSON file, read once and written whole on each change.
#include <filesystem>
#include <map>
#include <string>

#include "fw/result.hpp"

namespace fw::detail {

inline constexpr double kMinZoom = 0.3;
inline constexpr double kMaxZoom = 3.0;

// The next level up or down the usual browser steps, within kMinZoom..kMaxZoom; a level between
// two steps moves to the nearer one in that direction.
double zoom_in_step(double level);
double zoom_out_step(double level);

class ZoomLevels {
 public:
  // Reads `file`. A missing or damaged file, or an entry that is no level, counts as 100%.
  explicit ZoomLevels(std::filesystem::path file);

  [[nodiscard]] double level(const std::string& host) const;
  // Keeps `level` (clamped) for the host and writes the file through a temporary one beside it,
  // so a reader never finds half a file. An empty host is never kept.
  Status set(const std::string& host, double level);

  [[nodiscard]] const std::filesystem::path& file() const { return m_file; }

 private:
  Status save() const;

  std::filesystem::path m_file;
  std::map<std::string, double> m_levels;  // only those that differ from 100%
};

}  // namespace fw::detail
