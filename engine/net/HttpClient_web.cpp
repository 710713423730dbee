// HTTP requests in a browser, through its fetch (emscripten_fetch). The browser completes them between
// frames; the completions are kept and run from Poll, on the frame, exactly as on the desktop.
// What a browser does not allow: a GET with a body (sent as a POST with the same body to the same
// address, which the game server answers alike), a CA file (the browser's own trust decides), and
// headers that only the browser may set (left out).
#include "engine/net/HttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <exception>

#include "engine/core/Config.h"
#include "engine/core/Log.h"

namespace engine::net {
namespace {

constexpr const char* kCaFileKey = "net.ca_file";

void GlobalInit() {
  static const bool done = [] {
    Config::Declare(kCaFileKey, "\"\"", "CA certificate file (PEM) for the game server; empty: the system's");
    return true;
  }();
  (void)done;
}

bool IsHttpUrl(const std::string& url) {
  auto starts = [&](const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("https://") || starts("http://");
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Headers a page may not set (the browser refuses them, and some abort the request).
bool BrowserOwnsHeader(const std::string& lowerName) {
  static constexpr std::array<const char*, 14> kOwned = {
      "accept-charset", "accept-encoding", "connection", "content-length", "cookie", "date", "expect", "host",
      "keep-alive", "origin", "referer", "te", "transfer-encoding", "user-agent"};
  for (const char* owned : kOwned)
    if (lowerName == owned) return true;
  return lowerName.rfind("sec-", 0) == 0 || lowerName.rfind("proxy-", 0) == 0;
}

}  // namespace

void DeclareConfig() { GlobalInit(); }

struct HttpClient::Transfer {
  RequestId id = 0;
  HttpRequest request;
  Completion completion;
  HttpClient* owner = nullptr;
  emscripten_fetch_t* fetch = nullptr;
  std::string method;
  std::vector<std::string> headerStrings;
  bool done = false;
  HttpResult result;

  ~Transfer() {
    if (fetch) emscripten_fetch_close(fetch);  // aborts one still running
  }

  static HttpResponse ResponseOf(emscripten_fetch_t* f) {
    HttpResponse response;
    response.status = f->status;
    if (f->data && f->numBytes > 0) response.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
    std::size_t length = emscripten_fetch_get_response_headers_length(f);
    if (length > 0) {
      std::string text(length + 1, '\0');
      emscripten_fetch_get_response_headers(f, text.data(), text.size());
      if (char** pairs = emscripten_fetch_unpack_response_headers(text.c_str())) {
        for (char** p = pairs; p[0] && p[1]; p += 2) {
          std::string value = p[1];
          while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
          while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.pop_back();
          response.headers.emplace_back(Lower(p[0]), std::move(value));
        }
        emscripten_fetch_free_unpacked_response_headers(pairs);
      }
    }
    return response;
  }

  // Called by the browser between frames; the result waits for the next Poll.
  static void OnEnd(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    if (!t || t->fetch != f || t->done) return;
    t->done = true;
    if (f->status > 0) {
      if (static_cast<std::size_t>(f->numBytes) > t->request.maxResponseBytes) {
        t->result.error = "the reply is larger than " + std::to_string(t->request.maxResponseBytes) + " bytes";
      } else {
        t->result.response = ResponseOf(f);
      }
    } else {
      // The browser does not say why (no connection, refused certificate, refused by CORS, time-out).
      t->result.error = f->statusText[0] ? std::string(f->statusText) : std::string("the request did not complete");
    }
    t->fetch = nullptr;
    emscripten_fetch_close(f);
  }
};

HttpClient::HttpClient() {
  GlobalInit();
  engine_ = Engine::TryCurrent();
  if (engine_) hook_ = engine_->AddHook(Phase::Input, [this] { Poll(); }, HookOrder::NetCompletions);
}

HttpClient::~HttpClient() {
  if (engine_ && hook_) engine_->RemoveHook(hook_);
  transfers_.clear();
  failedAtStart_.clear();
}

HttpClient& HttpClient::Get() { return Engine::Current().GetService<HttpClient>(); }

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion completion) {
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->request = std::move(request);
  t->completion = std::move(completion);
  t->owner = this;
  RequestId id = t->id;
  const HttpRequest& r = t->request;

  auto failLater = [&](std::string why) {
    HttpResult result;
    result.error = std::move(why);
    failedAtStart_.emplace_back(std::move(t), std::move(result));
    return id;
  };
  if (!IsHttpUrl(r.url)) return failLater("not an http or https address");

  t->method = r.method;
  if (t->method == "GET" && r.body) t->method = "POST";
  for (const auto& [name, value] : r.headers) {
    if (BrowserOwnsHeader(Lower(name))) continue;
    t->headerStrings.push_back(name);
    t->headerStrings.push_back(value);
  }
  std::vector<const char*> headers;
  for (const std::string& s : t->headerStrings) headers.push_back(s.c_str());
  headers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", t->method.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0.001, r.timeoutSeconds) * 1000.0);
  attr.requestHeaders = headers.data();
  if (r.body) {
    attr.requestData = r.body->data();
    attr.requestDataSize = r.body->size();
  }
  attr.userData = t.get();
  attr.onsuccess = &Transfer::OnEnd;
  attr.onerror = &Transfer::OnEnd;
  // The browser copies the method, headers and body when the request starts.
  t->fetch = emscripten_fetch(&attr, r.url.c_str());
  if (!t->fetch) return failLater("the browser could not start the request");
  transfers_.push_back(std::move(t));
  return id;
}

void HttpClient::Cancel(RequestId id) {
  std::erase_if(transfers_, [id](const auto& t) { return t->id == id; });
  std::erase_if(failedAtStart_, [id](const auto& p) { return p.first->id == id; });
}

std::size_t HttpClient::pending() const { return transfers_.size() + failedAtStart_.size(); }

void HttpClient::Finish(Transfer& t, const HttpResult& result) {
  if (!t.completion) return;
  try {
    t.completion(t.request, result);
  } catch (const std::exception& ex) {
    Debug::LogError(std::string("HTTP completion failed: ") + ex.what());
  } catch (...) {
    Debug::LogError("HTTP completion failed");
  }
}

void HttpClient::Poll() {
  std::vector<std::pair<std::unique_ptr<Transfer>, HttpResult>> done;
  done.swap(failedAtStart_);
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if ((*it)->done) {
      HttpResult result = std::move((*it)->result);
      done.emplace_back(std::move(*it), std::move(result));
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  // Completions run after the bookkeeping, so that they may send new requests.
  for (auto& [t, result] : done) Finish(*t, result);
}

void HttpClient::Wait(int) {
  // The browser completes requests only once control returns to it, between frames.
}

}  // namespace engine::net
