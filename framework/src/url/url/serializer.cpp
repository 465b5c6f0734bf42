// The URL serializer, the path serializer and the origin.
#include <string>

#include "fw/url.hpp"

namespace fw {
namespace {

void append_path(std::string& out, const Url& url) {
  // An opaque path is kept as a single segment and written without any slash.
  if (url.m_opaque_path) {
    if (!url.m_path.empty()) out += url.m_path.front();
    return;
  }
  for (const auto& segment : url.m_path) {
    out.push_back('/');
    out += segment;
  }
}

void append_port(std::string& out, const Url& url) {
  if (!url.m_port) return;
  out.push_back(':');
  out += std::to_string(*url.m_port);
}

std::string tuple_origin(const Url& url) {
  std::string out = url.m_scheme;
  out += "://";
  out += url.m_host.value_or("");
  append_port(out, url);
  return out;
}

}  // namespace

std::string Url::href() const {
  std::string out = m_scheme;
  out.push_back(':');
  // The "//" authority is written whenever a host is present, even an empty one.
  if (m_host) {
    out += "//";
    // Either credential alone brings in the "@"; an empty username with password "p" gives
    // "//:p@host".
    if (!m_username.empty() || !m_password.empty()) {
      out += m_username;
      if (!m_password.empty()) {
        out.push_back(':');
        out += m_password;
      }
      out.push_back('@');
    }
    out += *m_host;
    append_port(out, *this);
  }
  // Keeps "/.//x" from reading back as a host when there is none.
  if (!m_host && !m_opaque_path && m_path.size() > 1 && m_path.front().empty()) out += "/.";
  append_path(out, *this);
  if (m_query) {
    out.push_back('?');
    out += *m_query;
  }
  if (m_fragment) {
    out.push_back('#');
    out += *m_fragment;
  }
  return out;
}

std::string Url::pathname() const {
  std::string out;
  append_path(out, *this);
  return out;
}

std::string Url::origin() const {
  if (m_scheme == "blob") {
    const auto inner = parse_url(pathname());
    if (inner && (inner->m_scheme == "http" || inner->m_scheme == "https")) return tuple_origin(*inner);
    return "null";
  }
  if (m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" || m_scheme == "wss" || m_scheme == "ftp") {
    return tuple_origin(*this);
  }
  // Opaque origins, file: among them.
  return "null";
}

}  // namespace fw
