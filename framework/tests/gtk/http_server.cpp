/*
 * Serves fixed HTTP responses on the loopback address for tests. The constructor binds and
 * listens, reads back the port it got, and starts an acceptor thread that spawns one worker per
 * connection. Each worker reads the request head, logs the target, looks up the route by path,
 * writes the response and closes. m_mutex guards the routes, the request log and the worker list,
 * and m_arrived wakes workers that wait for a number of requests to a path. The destructor stops
 * accepting and joins every thread.
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>

namespace fw_gtk_test {
namespace {

std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    // Any other status gets the phrase Status, e.g. 500 Status.
    default: return "Status";
  }
}

void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL keeps a peer that closed early from raising SIGPIPE; an error or a zero return
    // ends the send silently, leaving the rest unsent.
    const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

HttpServer::HttpServer(std::uint16_t port) {
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // SO_REUSEADDR lets a port that was just in use be bound again, as a given port may be.
  const int reuse = 1;
  ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 64) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  // Reads back the bound port, which differs from port only when port is 0 and the kernel chose
  // one.
  socklen_t length = sizeof address;
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  {
    const std::lock_guard lock(m_mutex);
    // Set under the lock, so a worker between checking its predicate and sleeping cannot miss it.
    m_stopping = true;
  }
  m_arrived.notify_all();
  ::shutdown(m_listener, SHUT_RDWR);
  // The acceptor is blocked in accept4 until the shutdown above makes it fail, so the join can
  // only come after it.
  m_acceptor.join();
  ::close(m_listener);
  // The acceptor has stopped, so no thread adds to m_workers any more.
  for (auto& worker : m_workers) worker.join();
}

void HttpServer::route(const std::string& path, HttpResponse response) {
  const std::lock_guard lock(m_mutex);
  // Replaces any earlier response for the path; a worker has its own copy of the response it
  // found.
  m_routes[path] = std::move(response);
}

std::string HttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string HttpServer::other_origin_url(const std::string& path) const {
  return "http://localhost:" + std::to_string(m_port) + path;
}

std::vector<std::string> HttpServer::requests() const {
  const std::lock_guard lock(m_mutex);
  // A copy of every target in arrival order, with its query kept.
  return m_requests;
}

void HttpServer::wait_for_requests(const std::string& path, std::size_t count) {
  std::unique_lock lock(m_mutex);
  // Bounded, so a test that never sends the others still ends.
  m_arrived.wait_for(lock, std::chrono::seconds(20), [&] {
    return m_stopping || std::count_if(m_requests.begin(), m_requests.end(), [&](const auto& t) {
                           // Compared without the query: "/file?n=2" counts for "/file".
                           return t.substr(0, t.find('?')) == path;
                         }) >= static_cast<std::ptrdiff_t>(count);
  });
}

void HttpServer::accept_loop() {
  // m_stopping is checked only between accepts; a blocked accept4 is ended by the destructor's
  // shutdown.
  while (!m_stopping) {
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    // m_workers is guarded by the same mutex as the rest of the shared state.
    const std::lock_guard lock(m_mutex);
    m_workers.emplace_back([this, client] { serve(client); });
  }
}

void HttpServer::serve(int client) {
  std::string request;
  char buffer[4096];
  // Bounded: a connection that says nothing for two seconds is dropped.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    // Waits at most 2000 ms for more bytes; the loop also stops at 64 KiB or once the blank line
    // ending the head arrives. Any body is not read.
    pollfd fd{client, POLLIN, 0};
    if (::poll(&fd, 1, 2000) <= 0) break;
    const auto n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // Only the request line is parsed: "GET /a?b=1 HTTP/1.1" gives method GET and target /a?b=1.
  std::istringstream line(request.substr(0, request.find("\r\n")));
  std::string method;
  std::string target;
  line >> method >> target;
  // A connection that sent no usable request line is closed unanswered and is not logged.
  if (target.empty()) {
    ::close(client);
    return;
  }
  // A proxy is asked for the whole address: route it by its path like any other.
  if (const auto scheme_end = target.find("://"); scheme_end != std::string::npos) {
    const auto path_start = target.find('/', scheme_end + 3);
    target = path_start == std::string::npos ? "/" : target.substr(path_start);
  }
  const auto path = target.substr(0, target.find('?'));
  HttpResponse response{404, "text/plain", "not found", {}};
  {
    const std::lock_guard lock(m_mutex);
    // Logged before the answer, so wait_for_requests counts this request even while its own body
    // is held back.
    m_requests.push_back(target);
    if (const auto it = m_routes.find(path); it != m_routes.end()) response = it->second;
  }
  // Wakes workers holding a body until enough requests for their path have come.
  m_arrived.notify_all();
  // A cut body goes out as one chunk that never ends: a client can't take that for the whole.
  const std::string framing = response.cut_body_at
                                  ? "Transfer-Encoding: chunked"
                                  : "Content-Length: " + std::to_string(response.body.size());
  // No-store forbids caching, so each repeat request reaches the server.
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) +
                     "\r\nContent-Type: " + response.content_type + "\r\n" + framing +
                     "\r\nConnection: close\r\nCache-Control: no-store\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  send_all(client, head + "\r\n");
  // The head is already out; this worker blocks here until the count is reached, the server stops,
  // or 20 seconds pass.
  if (response.body_after_requests > 0) wait_for_requests(path, response.body_after_requests);
  // A HEAD request gets the head only.
  if (method != "HEAD" && response.cut_body_at) {
    std::ostringstream chunk;
    // The chunk size is the whole body's length in hex, but only cut_body_at bytes follow and no
    // final chunk is sent: a 100-byte body cut at 10 sends 64, CRLF and then 10 bytes.
    chunk << std::hex << response.body.size() << "\r\n"
          << response.body.substr(0, *response.cut_body_at);
    send_all(client, chunk.str());
  } else if (method != "HEAD") {
    send_all(client, response.body);
  }
  ::shutdown(client, SHUT_WR);
  ::close(client);
}

}  // namespace fw_gtk_test
