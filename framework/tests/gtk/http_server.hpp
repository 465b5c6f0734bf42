#pragma once
// A plain HTTP/1.1 server on 127.0.0.1 for the view tests: fixed routes, one thread per
// connection, every answer closes its connection.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fw/pinned.hpp"

namespace fw_gtk_test {

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The head goes out at once; the body waits until this many requests for the path have come,
  // so that that many downloads are in flight together.
  std::size_t body_after_requests = 0;
  // The connection drops after this many bytes of the body, before the body's end.
  std::optional<std::size_t> cut_body_at = std::nullopt;
};

class HttpServer : fw::Pinned {
 public:
  // On `port` when given (one a test saw refused a moment ago), else on a free one.
  explicit HttpServer(std::uint16_t port = 0);
  ~HttpServer();

  // Routes match the request path without its query.
  void route(const std::string& path, HttpResponse response);
  void page(const std::string& path, std::string html) { route(path, {200, "text/html; charset=utf-8", std::move(html), {}}); }
  [[nodiscard]] std::uint16_t port() const { return m_port; }
  // "http://127.0.0.1:<port>" + path; another_origin gives the same server as "localhost".
  [[nodiscard]] std::string url(const std::string& path) const;
  [[nodiscard]] std::string other_origin_url(const std::string& path) const;
  [[nodiscard]] std::vector<std::string> requests() const;

 private:
  void accept_loop();
  void serve(int client);
  void wait_for_requests(const std::string& path, std::size_t count);

  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::map<std::string, HttpResponse> m_routes;
  std::vector<std::string> m_requests;
  std::condition_variable m_arrived;
  std::vector<std::thread> m_workers;
  std::thread m_acceptor;
};

}  // namespace fw_gtk_test
