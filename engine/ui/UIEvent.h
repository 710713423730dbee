// UIEvent: the listener list of a control's event (a button's onClick, a slider's onValueChanged).
// Listeners run in the order they were added; one added or removed while the event runs takes
// effect from the next Invoke. An exception from a listener is logged and does not stop the others.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::ui {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = int;

  ListenerId AddListener(Listener fn) {
    listeners_.push_back({next_, std::move(fn)});
    return next_++;
  }
  void RemoveListener(ListenerId id) { std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) {
    auto snapshot = listeners_;
    for (auto& e : snapshot) {
      try {
        e.fn(args...);
      } catch (const std::exception& ex) {
        Debug::LogError(std::string("UI listener failed: ") + ex.what());
      } catch (...) {
        Debug::LogError("UI listener failed");
      }
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  ListenerId next_ = 1;
};

}  // namespace engine::ui
