/*
 * Keeps page zoom per host in memory and on disk as one JSON object mapping host to level, and
 * finds the next step up or down a fixed ladder. The constructor loads the file once and drops
 * entries that are not finite numbers within kMinZoom..kMaxZoom or that equal 100%. set clamps the
 * level, updates the map and rewrites the whole file through save. save writes a mkstemp file
 * beside the target, then fsyncs, closes and renames it over the target, and unlinks it on any
 * failure.
 */
#include "core/zoom/zoom_levels.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace fw::detail {
namespace {

// Ascending order: zoom_in_step scans it forward and zoom_out_step backward. Its ends equal
// kMinZoom and kMaxZoom.
constexpr std::array kSteps{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};
constexpr double kSame = 0.005;  // levels this close are one step

bool is_default(double level) {
  return std::abs(level - 1.0) < kSame;
}

// The file's JSON, or null when it cannot be read or parsed.
nlohmann::json read_json(const std::filesystem::path& file) {
  std::error_code code;
  // The error_code overload keeps a missing path or a directory from throwing; either gives null.
  if (!std::filesystem::is_regular_file(file, code)) return nullptr;
  try {
    std::ifstream in(file, std::ios::binary);
    // With exceptions off, bad JSON comes back as a discarded value, which read_levels rejects as
    // not an object.
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  } catch (const std::exception&) {
    return nullptr;  // the stream itself failed, as on a file that vanished while read
  }
}

std::map<std::string, double> read_levels(const std::filesystem::path& file) {
  std::map<std::string, double> levels;
  const auto json = read_json(file);
  if (!json.is_object()) return levels;
  for (const auto& [host, value] : json.items()) {
    if (host.empty() || !value.is_number()) continue;
    const double level = value.get<double>();
    // Entries within kSame of 1.0 are skipped, so the map holds only levels that differ from 100%.
    if (!std::isfinite(level) || level < kMinZoom || level > kMaxZoom || is_default(level)) {
      continue;
    }
    levels.emplace(host, level);
  }
  return levels;
}

Error io_error(const std::string& what, int code) {
  return make_error(what + ": " + std::strerror(code));
}

Status write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const auto written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      // An interrupted write is retried, and a short write moves done forward, until every byte is
      // out.
      if (errno == EINTR) continue;
      return io_error("cannot write the zoom levels", errno);
    }
    done += static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

double zoom_in_step(double level) {
  for (const double step : kSteps) {
    // The first step more than kSame above level: 1.0 gives 1.1; 1.104 gives 1.2, because 1.1 is
    // not above 1.109; 3.0 finds none and gives kMaxZoom.
    if (step > level + kSame) return step;
  }
  return kMaxZoom;
}

double zoom_out_step(double level) {
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) {
    // Mirror of zoom_in_step: 1.0 gives 0.9, and 0.3 finds no step below 0.295, so it gives
    // kMinZoom.
    if (*step < level - kSame) return *step;
  }
  return kMinZoom;
}

ZoomLevels::ZoomLevels(std::filesystem::path file)
    : m_file(std::move(file)), m_levels(read_levels(m_file)) {}

double ZoomLevels::level(const std::string& host) const {
  const auto it = m_levels.find(host);
  return it == m_levels.end() ? 1.0 : it->second;
}

Status ZoomLevels::set(const std::string& host, double level) {
  if (host.empty()) return make_error("no host to keep a zoom level for");
  // For example, 5.0 becomes 3.0 and 0.1 becomes 0.3.
  level = std::clamp(level, kMinZoom, kMaxZoom);
  if (is_default(level)) {
    // Resetting a host that had no stored level changes nothing, so the file is not rewritten.
    if (m_levels.erase(host) == 0) return {};
  } else {
    m_levels[host] = level;
  }
  return save();
}

Status ZoomLevels::save() const {
  std::error_code code;
  std::filesystem::create_directories(m_file.parent_path(), code);
  if (code)
    return make_error("cannot make " + m_file.parent_path().string() + ": " + code.message());
  const std::string text = nlohmann::json(m_levels).dump(2) + "\n";
  std::string temporary = m_file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return io_error("cannot write beside " + m_file.string(), errno);
  auto written = write_all(fd, text);
  // Each step runs only if all before it succeeded; close always runs, but its error is kept only
  // when nothing failed earlier.
  if (written && ::fsync(fd) != 0) written = io_error("cannot write the zoom levels", errno);
  if (::close(fd) != 0 && written) written = io_error("cannot write the zoom levels", errno);
  if (written && ::rename(temporary.c_str(), m_file.c_str()) != 0) {
    written = io_error("cannot replace " + m_file.string(), errno);
  }
  // After a successful rename the temporary name no longer exists, so it is unlinked only on
  // failure.
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace fw::detail
