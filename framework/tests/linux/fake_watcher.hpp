#pragma once
// A StatusNotifierWatcher as a panel runs it: it records which items register, by sender.
#include <string>
#include <vector>

#include "bus_peer.hpp"

namespace fw::linux_desktop::testing {

class FakeWatcher {
 public:
  struct Registration {
    std::string sender;
    std::string service;
  };

  FakeWatcher();

  [[nodiscard]] const std::vector<Registration>& registrations() const { return m_registrations; }
  [[nodiscard]] BusPeer& peer() { return m_peer; }

 private:
  BusPeer m_peer;
  std::vector<Registration> m_registrations;
};

}  // namespace fw::linux_desktop::testing
