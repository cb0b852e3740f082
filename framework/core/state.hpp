// Managed state: one value per type, registered with the builder and found by
// its type through the application handle.
//
// Registration happens on the main thread while the application is built
// (the builder's own state, then each plugin's setup). The build then freezes
// the registry: from then on it only answers lookups, which any thread may
// make, and a registration is a programming error that ends the process. A
// registered value guards itself if threads share it.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "core/fatal.hpp"

namespace fw {

class StateRegistry {
 public:
  // False when a value of this type is already registered (the first stays).
  template <class T>
  bool manage(T value) {
    if (frozen_) fatal(std::string("state registered after the application was built: ") + typeid(T).name());
    return items_.try_emplace(std::type_index(typeid(T)), std::make_shared<T>(std::move(value))).second;
  }

  // The registered value, or nullptr when none of this type was registered.
  template <class T>
  T* try_get() const {
    auto it = items_.find(std::type_index(typeid(T)));
    return it == items_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  void freeze() { frozen_ = true; }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
  bool frozen_ = false;
};

}  // namespace fw
