// The lean transfer: HTTP/1.1 over Boost.Asio with Beast's reply parser,
// one connection per request, run as one coroutine on a private io_context
// on the request's worker thread. https:// goes through TlsSession, so
// OpenSSL is opened only by a process that makes such a request.

// Asio 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

// Clang has C++20 coroutines on libstdc++'s <coroutine>, but Asio 1.74 looks
// for them only through <experimental/coroutine> there, so say so here.
#if defined(__clang__) && defined(__cpp_impl_coroutine) && !defined(BOOST_ASIO_HAS_CO_AWAIT)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#endif

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/http/tls_session.h"
#include "platform/http/transfer.h"

namespace platform::http {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Want = TlsSession::Want;

constexpr size_t kSlice = 16u << 10;  // bytes per socket read or write

// Ignores case, as URL schemes and header names do. The sizes are compared first because
// std::equal walks `b` without knowing its end; the casts keep negative chars away from tolower.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct Url {
  bool https = false;
  std::string host;        // a name or an address, without brackets
  uint16_t port = 0;
  std::string hostHeader;  // as the URL wrote it, with a port other than the scheme's
  std::string target;      // path and query
};

// scheme://host[:port][/path][?query][#fragment], the scheme http or https.
std::optional<Url> ParseUrl(std::string_view text, std::string& error) {
  Url url;
  // Without "://" the scheme is empty and is refused below, so `colon` is a real position once the
  // scheme checks have passed.
  const size_t colon = text.find("://");
  const std::string_view scheme = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
  if (SameName(scheme, "https")) {
    url.https = true;
  } else if (!SameName(scheme, "http")) {
    error = "Unsupported URL (http:// or https:// only): " + std::string(text);
    return std::nullopt;
  }
  std::string_view rest = text.substr(colon + 3);
  rest = rest.substr(0, rest.find('#'));
  // find gives npos, the largest size_t, when nothing is found, so min picks whichever comes
  // first, or npos when the authority runs to the end.
  const size_t end = std::min(rest.find('/'), rest.find('?'));
  const std::string_view authority = rest.substr(0, end);
  const std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // A URL with only a query, such as host?q=1, gets the target /?q=1, and one with neither path
  // nor query gets /.
  url.target = target.empty() ? "/" : target.front() == '?' ? "/" + std::string(target) : std::string(target);
  std::string_view host = authority, port;
  // An IPv6 address has colons of its own, so it comes in brackets and the port is looked for only
  // after the closing one: [h]:8080 gives the host h and the port 8080. An emptied host marks a
  // bad form and is refused below.
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) host = {};
    else {
      host = authority.substr(1, close - 1);
      if (close + 1 < authority.size()) {
        if (authority[close + 1] != ':') host = {};
        port = authority.substr(close + 2);
      }
    }
  } else if (const size_t p = authority.rfind(':'); p != std::string_view::npos) {
    host = authority.substr(0, p);
    port = authority.substr(p + 1);
  }
  unsigned long number = url.https ? 443 : 80;
  if (!port.empty()) {
    number = 0;
    // A character that is no digit, or a value already past 65535, sets the number to 65536, so a
    // long run of digits cannot overflow. "80a" gives 8, 80, 65536 and "99999" ends at 99999; the
    // range check below refuses both.
    for (char c : port) number = std::isdigit(static_cast<unsigned char>(c)) && number < 65536 ? number * 10 + (c - '0') : 65536;
  }
  // The target goes into the request line as it stands, so a space or line break in it would split
  // that line. A host with '@' is refused, which rules out user names in the URL.
  if (host.empty() || host.find('@') != std::string_view::npos || number == 0 || number > 65535 ||
      url.target.find_first_of(" \r\n") != std::string::npos) {
    error = "Malformed URL: " + std::string(text);
    return std::nullopt;
  }
  url.host = std::string(host);
  url.port = static_cast<uint16_t>(number);
  // A bracketed address keeps its brackets in the Host header, though `url.host` drops them.
  // Otherwise `host` is a prefix of the authority, so its length cuts the port off.
  url.hostHeader = std::string(authority.substr(0, authority.starts_with('[') ? authority.find(']') + 1 : host.size()));
  if (number != (url.https ? 443u : 80u)) url.hostHeader += ":" + std::to_string(number);
  return url;
}

// The request's head; empty with `error` set when a header cannot be sent.
std::string RequestHead(const Job& job, const Url& url, bool sendsBody, std::string& error) {
  auto has = [&](std::string_view name) {
    return std::any_of(job.headers.begin(), job.headers.end(), [&](const auto& h) { return SameName(h.first, name); });
  };
  std::string head = job.method + " " + url.target + " HTTP/1.1\r\n";
  if (!has("Host")) head += "Host: " + url.hostHeader + "\r\n";
  for (const auto& [name, value] : job.headers) {
    // A line break inside a name or value would end the header early and start another, so one
    // such header fails the whole request.
    if (name.empty() || name.find_first_of(": \t\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      error = "Bad request header: " + name;
      return {};
    }
    head += name + ": " + value + "\r\n";
  }
  if (!has("Accept")) head += "Accept: */*\r\n";
  if (sendsBody && !has("Content-Length")) head += "Content-Length: " + std::to_string(job.body.size()) + "\r\n";
  // With one connection per request, asking the server to close lets a reply without a length end
  // at the close.
  head += "Connection: close\r\n\r\n";
  return head;
}

std::string StatusLine(const beast::http::response<beast::http::string_body>& reply) {
  // Beast packs the version as major * 10 + minor, so 11 becomes HTTP/1.1 and the line reads like
  // "HTTP/1.1 404 Not Found".
  const unsigned version = reply.version();
  std::string line = "HTTP/" + std::to_string(version / 10) + "." + std::to_string(version % 10) + " " +
                     std::to_string(reply.result_int());
  if (!reply.reason().empty()) line += " " + std::string(reply.reason());
  return line;
}

// One request's connection, from resolving the host to the reply's end.
class Exchange {
 public:
  Exchange(const Job& job, WebRequest::Shared& shared, Url url) : job_(job), shared_(shared), url_(std::move(url)) {}

  // Drives the io_context on this thread until the coroutine and the timer are both finished.
  // Afterwards an abort, or else a timeout, replaces the result the coroutine left.
  Outcome Run() {
    // The hook may fire on another thread, while the socket and resolver belong to the one in
    // run(), so Stop is posted rather than called.
    WakeHook hook(shared_, [this] { asio::post(io_, [this] { Stop(); }); });
    if (job_.timeout > 0) {
      deadline_.expires_after(std::chrono::seconds(job_.timeout));
      deadline_.async_wait([this](const error_code& ec) {
        // Cancelling the timer also calls this, with an error, and must not count as a timeout.
        if (ec) return;
        timedOut_ = true;
        Stop();
      });
    }
    asio::co_spawn(io_, Talk(), [this](std::exception_ptr failure) {
      // A timer still waiting would keep run() from returning until the deadline.
      deadline_.cancel();
      if (failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          Fail(Result::ConnectionError, e.what());
        }
      }
    });
    io_.run();
    if (shared_.abort) {
      out_.result = Result::ConnectionError;
      out_.error = "Request aborted";
    } else if (timedOut_) {
      out_.result = Result::ConnectionError;
      out_.error = "Request timeout";
    }
    return std::move(out_);
  }

 private:
  // Ends every pending step; the coroutine then sees `stopped_`.
  void Stop() {
    stopped_ = true;
    error_code ignored;
    resolver_.cancel();
    socket_.close(ignored);
  }

  // The first failure wins; a stop decides the outcome itself.
  void Fail(Result result, std::string error) {
    if (out_.result != Result::InProgress) return;
    out_.result = result;
    out_.error = std::move(error);
  }

  asio::awaitable<void> Talk() {
    // Each step records its own failure before it returns false, so nothing is added here. `tls_`
    // stays null for plain http, which is how Send and ReadSome choose their path.
    if (!co_await Connect() || !co_await Handshake()) co_return;
    const bool sendsBody = !(job_.method == "GET" && job_.body.empty());
    std::string error;
    const std::string head = RequestHead(job_, url_, sendsBody, error);
    if (head.empty()) co_return Fail(Result::ConnectionError, error);
    if (!co_await Send(head, false)) co_return;
    if (sendsBody && !co_await Send(job_.body, true)) co_return;
    co_await Receive();
  }

  asio::awaitable<bool> Connect() {
    error_code ec;
    std::vector<tcp::endpoint> endpoints;
    // An address written in the URL is used at once, without the resolver; an error here only
    // means that the host is a name.
    if (const auto address = asio::ip::make_address(url_.host, ec); !ec) {
      endpoints.emplace_back(address, url_.port);
    } else {
      const auto found = co_await resolver_.async_resolve(url_.host, std::to_string(url_.port),
                                                          asio::redirect_error(asio::use_awaitable, ec));
      if (stopped_) co_return false;
      if (ec) {
        Fail(Result::ConnectionError, "Could not resolve host: " + url_.host);
        co_return false;
      }
      for (const auto& entry : found) endpoints.push_back(entry.endpoint());
    }
    // async_connect opens the socket itself, so a stop that had already closed it would be undone
    // without this check.
    if (stopped_) co_return false;
    co_await asio::async_connect(socket_, endpoints, asio::redirect_error(asio::use_awaitable, ec));
    if (stopped_) co_return false;
    if (ec) {
      Fail(Result::ConnectionError, "Could not connect to " + url_.hostHeader + ": " + ec.message());
      co_return false;
    }
    socket_.set_option(tcp::no_delay(true), ec);
    co_return true;
  }

  asio::awaitable<bool> Handshake() {
    if (!url_.https) co_return true;
    error_code ec;
    // OpenSSL works on the descriptor directly. On a blocking socket its calls would hold the only
    // thread, and neither the deadline nor an abort could be handled.
    socket_.non_blocking(true, ec);
    std::string error;
    bool certificateProblem = false;
    tls_ = TlsSession::Open(socket_.native_handle(), url_.host, job_.caFile, error, certificateProblem);
    if (!tls_) {
      Fail(Result::ConnectionError, certificateProblem ? std::string(WebRequest::kCertificateError) : error);
      co_return false;
    }
    const auto step = co_await Tls([this] { return tls_->Handshake(); });
    if (step.want == Want::Done) co_return true;
    FailTls("TLS handshake failed");
    co_return false;
  }

  void FailTls(const std::string& what) {
    if (stopped_) return;
    if (tls_->certificateRejected()) return Fail(Result::ConnectionError, std::string(WebRequest::kCertificateError));
    Fail(Result::ConnectionError, what + (tls_->error().empty() ? "" : ": " + tls_->error()));
  }

  // Runs a TLS step until it no longer waits for the socket.
  template <class Step>
  asio::awaitable<TlsSession::Step> Tls(Step step) {
    // A step that has to wait is called again in full once the socket is ready, so its lambda must
    // give the same buffer and size each time, as SSL_write expects.
    for (;;) {
      const TlsSession::Step done = step();
      if (done.want != Want::Read && done.want != Want::Write) co_return done;
      error_code ec;
      co_await socket_.async_wait(done.want == Want::Read ? tcp::socket::wait_read : tcp::socket::wait_write,
                                  asio::redirect_error(asio::use_awaitable, ec));
      if (ec || stopped_) co_return TlsSession::Step{};
    }
  }

  asio::awaitable<bool> Send(const std::string& bytes, bool isBody) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // A body of 40000 bytes goes out as 16384, 16384 and 7232 when each write takes its whole
      // slice; a short write just moves `sent` less far.
      const size_t slice = std::min(kSlice, bytes.size() - sent);
      size_t n = 0;
      if (tls_) {
        const auto step = co_await Tls([&] { return tls_->Write(bytes.data() + sent, slice); });
        if (step.want != Want::Done) {
          FailTls("Send failed");
          co_return false;
        }
        n = step.bytes;
      } else {
        error_code ec;
        n = co_await socket_.async_write_some(asio::buffer(bytes.data() + sent, slice),
                                              asio::redirect_error(asio::use_awaitable, ec));
        if (stopped_) co_return false;
        if (ec) {
          Fail(Result::ConnectionError, "Send failed: " + ec.message());
          co_return false;
        }
      }
      sent += n;
      if (isBody) shared_.uploaded = sent;
    }
    co_return true;
  }

  // Reads into `data`: the bytes read, 0 at the end of the stream, -1 on a failure.
  asio::awaitable<long> ReadSome(char* data, size_t size) {
    if (tls_) {
      const auto step = co_await Tls([&] { return tls_->Read(data, size); });
      if (step.want == Want::Done) co_return static_cast<long>(step.bytes);
      if (step.want == Want::Closed) co_return 0;
      FailTls("Receive failed");
      co_return -1;
    }
    error_code ec;
    const size_t n = co_await socket_.async_read_some(asio::buffer(data, size), asio::redirect_error(asio::use_awaitable, ec));
    if (stopped_) co_return -1;
    // The orderly close of a plain connection arrives as eof, which is no failure yet: Receive
    // decides whether the reply was whole.
    if (ec == asio::error::eof) co_return 0;
    if (ec) {
      Fail(Result::ConnectionError, "Receive failed: " + ec.message());
      co_return -1;
    }
    co_return static_cast<long>(n);
  }

  asio::awaitable<void> Receive() {
    using Parser = beast::http::response_parser<beast::http::string_body>;
    std::optional<Parser> parser;
    auto fresh = [&] {
      parser.emplace();
      parser->body_limit(WebRequest::kMaxReplyBytes);
      // Not eager until the header is parsed: Beast 1.74 parses on past the
      // header when eager and loses its own error for a length above the
      // limit (after reserving it).
      parser->eager(false);
    };
    fresh();
    beast::flat_buffer buffer;
    bool any = false;  // bytes of a reply arrived
    for (;;) {
      // put may take only part of the buffer, so it is called until the bytes run out or the
      // message is done. On need_more the unparsed rest stays in the buffer and the next read is
      // joined to it.
      while (buffer.size() > 0 && !parser->is_done()) {
        beast::error_code ec;
        buffer.consume(parser->put(buffer.data(), ec));
        if (parser->is_header_done()) parser->eager(true);
        if (ec == beast::http::error::need_more) break;
        if (ec) co_return FailReply(*parser, ec);
      }
      if (parser->is_header_done()) {
        // Stays 0 when the reply names no length, as with chunks.
        shared_.downloadTotal = parser->content_length().value_or(0);
        shared_.downloaded = parser->get().body().size();
      }
      if (parser->is_done()) {
        const unsigned status = parser->get().result_int();
        // Codes from 100 to 199 other than 101 announce a later reply. The loop then goes on with
        // the bytes still in the buffer, since that reply may have come in the same read.
        if (status < 100 || status >= 200 || status == 101) break;
        fresh();  // an interim reply (100 Continue): the real one follows
        continue;
      }
      const auto room = buffer.prepare(kSlice);
      const long n = co_await ReadSome(static_cast<char*>(room.data()), room.size());
      if (n < 0) co_return;
      if (n == 0) {
        if (!any) co_return Fail(Result::ConnectionError, "Empty reply from server");
        beast::error_code ec;
        // The close is a valid end for a reply with neither a length nor chunks; when either of
        // those is cut short, put_eof reports partial_message.
        parser->put_eof(ec);
        if (ec) co_return FailReply(*parser, ec);
        break;
      }
      any = true;
      buffer.commit(static_cast<size_t>(n));
    }
    auto reply = parser->release();
    out_.responseCode = reply.result_int();
    if (out_.responseCode >= 200 && out_.responseCode < 300) {
      out_.result = Result::Success;
    } else {
      out_.result = Result::ProtocolError;
      out_.error = StatusLine(reply);
    }
    out_.text = std::move(reply.body());
  }

  template <class Parser>
  void FailReply(Parser& parser, const beast::error_code& ec) {
    // The status is kept even when the body fails, as the header was already read whole.
    if (parser.is_header_done()) out_.responseCode = parser.get().result_int();
    if (ec == beast::http::error::body_limit) return Fail(Result::DataProcessingError, "Reply too long");
    if (ec == beast::http::error::partial_message) return Fail(Result::DataProcessingError, "Transferred a partial file");
    Fail(Result::DataProcessingError, "Malformed reply: " + ec.message());
  }

  const Job& job_;
  WebRequest::Shared& shared_;
  const Url url_;
  asio::io_context io_{1};
  tcp::resolver resolver_{io_};
  tcp::socket socket_{io_};
  asio::steady_timer deadline_{io_};
  // Declared after the socket whose descriptor it uses, so it is destroyed before it.
  std::unique_ptr<TlsSession> tls_;
  bool stopped_ = false, timedOut_ = false;
  Outcome out_;
};

}  // namespace

Outcome LeanTransfer(const Job& job, WebRequest::Shared& shared) {
  std::string error;
  auto url = ParseUrl(job.url, error);
  if (!url) {
    Outcome out;
    out.result = Result::ConnectionError;
    out.error = error;
    return out;
  }
  return Exchange(job, shared, std::move(*url)).Run();
}

}  // namespace platform::http
