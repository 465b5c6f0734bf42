#pragma once
// A desktop whose default application for the given types is a script that writes down each
// argument it was started with, one a line, under private XDG data and config folders. GIO
// reads these folders on first use, so make it before anything opens a link or a file.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace fw_test {

struct FakeDefaultApp {
  std::filesystem::path root;
  std::filesystem::path record;

  // `name` names the temporary folder; `types` are MIME types and x-scheme-handler/* entries.
  FakeDefaultApp(const std::string& name, std::initializer_list<const char*> types) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    record = root / "record.txt";
    std::filesystem::create_directories(root / "data" / "applications");
    std::filesystem::create_directories(root / "config");
    const auto script = root / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                          << record.string() << "'; done\n";
    chmod(script.c_str(), 0755);
    std::string mime_types;
    for (const char* type : types) mime_types += std::string(type) + ";";
    std::ofstream(root / "data" / "applications" / "qv-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec="
        << script.string() << " %u\nMimeType=" << mime_types << "\n";
    std::ofstream defaults(root / "config" / "mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const char* type : types) defaults << type << "=qv-recorder.desktop\n";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  ~FakeDefaultApp() { std::filesystem::remove_all(root); }
  FakeDefaultApp(const FakeDefaultApp&) = delete;
  FakeDefaultApp& operator=(const FakeDefaultApp&) = delete;
  FakeDefaultApp(FakeDefaultApp&&) = delete;
  FakeDefaultApp& operator=(FakeDefaultApp&&) = delete;

  // The arguments the application was started with so far, in order.
  [[nodiscard]] std::vector<std::string> received() const {
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace fw_test
