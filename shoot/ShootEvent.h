// A small event: handlers are added and removed by id and called in the order they were added.
// It starts with one handler that does nothing, so raising it never finds it empty.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Zenmoor::Game::Shoot {

template <class... Args>
class ShootEvent {
 public:
  using Handler = std::function<void(Args...)>;
  ShootEvent() { handlers_.push_back({0, [](Args...) {}}); }

  int Add(Handler h) {
    handlers_.push_back({++lastId_, std::move(h)});
    return lastId_;
  }
  void Remove(int id) {
    if (id <= 0) return;
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  // Handlers added or removed by a handler take effect from the next raise.
  void Raise(Args... args) {
    snapshot_ = handlers_;
    for (auto& e : snapshot_) e.fn(args...);
    snapshot_.clear();
  }
  size_t size() const { return handlers_.size(); }

 private:
  struct Entry {
    int id;
    Handler fn;
  };
  std::vector<Entry> handlers_;
  std::vector<Entry> snapshot_;
  int lastId_ = 0;
};

}  // namespace Zenmoor::Game::Shoot
