/*
 * Runs HTTP requests without blocking, on one libcurl multi handle that advances when Poll is
 * called. Send turns a request into a heap-allocated Transfer, which goes to transfers_, or to
 * failedAtStart_ if it cannot start. During Poll libcurl fills the Transfer through its two
 * callbacks; ended ones are then taken out and their results handed to Finish. A queued Transfer
 * must leave the multi handle before it is destroyed, so Cancel, Poll and the destructor each
 * remove it first.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/Config.h"
#include "engine/core/Log.h"

namespace engine::net {
namespace {

constexpr const char* kCaFileKey = "net.ca_file";

// The function-local static makes this run once however many clients exist. The constructor calls
// it, so the key is declared before Send reads it.
void GlobalInit() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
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

}  // namespace

void DeclareConfig() { GlobalInit(); }

// libcurl keeps raw pointers into this object (request body, error buffer, callback argument). It
// therefore lives behind a unique_ptr, whose moves between lists leave its address unchanged.
struct HttpClient::Transfer {
  RequestId id = 0;
  HttpRequest request;
  Completion completion;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpResponse response;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  // Returning less than was offered makes libcurl fail the transfer, and tooLarge lets Poll tell
  // this from other errors. With a limit of 10 and 8 bytes held, a chunk of 2 is still appended
  // and one of 3 aborts.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->response.body.size() + n > t->request.maxResponseBytes) {
      t->tooLarge = true;
      return 0;  // aborts the transfer
    }
    t->response.body.append(data, n);
    return n;
  }

  // Gets one header line per call: "Content-Type: text/html\r\n" is kept as "content-type" and
  // "text/html". Only the first colon splits, and repeated names stay separate entries. Skipped
  // lines still return n, since a smaller count would abort the transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    // A new status line (after a 100 Continue) starts a new header set.
    if (line.rfind("HTTP/", 0) == 0) {
      t->response.headers.clear();
      return n;
    }
    auto colon = line.find(':');
    if (colon == std::string::npos) return n;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.pop_back();
    t->response.headers.emplace_back(std::move(name), std::move(value));
    return n;
  }
};

HttpClient::HttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
  engine_ = Engine::TryCurrent();
  if (engine_) hook_ = engine_->AddHook(Phase::Input, [this] { Poll(); }, HookOrder::NetCompletions);
}

// The hook goes first so that no frame polls a client being torn down. Completions still waiting
// are dropped without being called.
HttpClient::~HttpClient() {
  if (engine_ && hook_) engine_->RemoveHook(hook_);
  for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  failedAtStart_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Get() { return Engine::Current().GetService<HttpClient>(); }

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion completion) {
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->request = std::move(request);
  t->completion = std::move(completion);
  RequestId id = t->id;
  const HttpRequest& r = t->request;

  // Moves t away, so callers return at once. The error waits for the next Poll, which keeps a
  // completion from ever running inside Send.
  auto failLater = [&](std::string why) {
    HttpResult result;
    result.error = std::move(why);
    failedAtStart_.emplace_back(std::move(t), std::move(result));
    return id;
  };
  if (!IsHttpUrl(r.url)) return failLater("not an http or https address");
  t->easy = curl_easy_init();
  if (!t->easy || !multi_) return failLater("the HTTP client could not start a transfer");

  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string caFile = r.caFile.empty() ? Config::GetString(kCaFileKey) : r.caFile;
  if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
  // libcurl takes a timeout of 0 as no limit, so zero or negative seconds become 1 ms here; 2.5
  // becomes 2500.
  long timeoutMs = static_cast<long>(std::max(0.001, r.timeoutSeconds) * 1000.0);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

  if (r.method == "GET" && !r.body) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    if (r.body) {
      // The body is not copied by libcurl, which reads it from t->request during the transfer.
      // Giving the size lets it contain zero bytes.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body->data());
    }
    // Setting POSTFIELDS turns the request into a POST, so any other method, such as a GET with a
    // body, needs its own name put back.
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  bool hasContentType = false;
  for (const auto& [name, value] : r.headers) {
    std::string line = name + ": " + value;
    if (value.empty()) line = name + ";";  // curl's form for a header with an empty value
    t->headerList = curl_slist_append(t->headerList, line.c_str());
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    hasContentType = hasContentType || lower == "content-type";
  }
  // curl adds "Expect: 100-continue" to large bodies; the servers answer directly.
  t->headerList = curl_slist_append(t->headerList, "Expect:");
  if (!r.allowCache) t->headerList = curl_slist_append(t->headerList, "Cache-Control: no-cache");
  (void)hasContentType;
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
    return failLater("the HTTP client could not queue the transfer");
  transfers_.push_back(std::move(t));
  return id;
}

void HttpClient::Cancel(RequestId id) {
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if ((*it)->id == id) {
      curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
      transfers_.erase(it);
      return;
    }
  }
  std::erase_if(failedAtStart_, [id](const auto& p) { return p.first->id == id; });
}

std::size_t HttpClient::pending() const { return transfers_.size() + failedAtStart_.size(); }

void HttpClient::Finish(Transfer& t, const HttpResult& result) {
  if (!t.completion) return;
  // An exception stops here, so one failing completion does not keep the others of the same Poll
  // from running.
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
  // Swapping the list out means that a request which fails to start inside a completion waits for
  // the next Poll instead of growing the list being walked.
  done.swap(failedAtStart_);
  if (multi_ && !transfers_.empty()) {
    CURLM* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      // The message is no longer valid after curl_multi_remove_handle, so its handle and result
      // are copied first.
      CURLcode code = msg->data.result;
      auto it = std::find_if(transfers_.begin(), transfers_.end(), [easy](const auto& t) { return t->easy == easy; });
      if (it == transfers_.end()) continue;
      std::unique_ptr<Transfer> t = std::move(*it);
      transfers_.erase(it);
      curl_multi_remove_handle(m, easy);
      HttpResult result;
      if (code == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->response.status);
        result.response = std::move(t->response);
      } else if (t->tooLarge) {
        result.error = "the reply is larger than " + std::to_string(t->request.maxResponseBytes) + " bytes";
      } else {
        result.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(code));
      }
      done.emplace_back(std::move(t), std::move(result));
    }
  }
  // Completions run after the bookkeeping, so that they may send new requests.
  for (auto& [t, result] : done) Finish(*t, result);
}

void HttpClient::Wait(int ms) {
  // Requests that failed at start need no network, so they do not cause a wait. Nothing is
  // advanced here; the caller still has to Poll.
  if (!multi_ || transfers_.empty() || ms <= 0) return;
  int fds = 0;
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, &fds);
}

}  // namespace engine::net
