// Managed state: one value per type, registered with the builder and found by
// its type through the application handle.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace fw {

class StateRegistry {
 public:
  // False when a value of this type is already registered (the first stays).
  template <class T>
  bool manage(T value) {
    return items_.try_emplace(std::type_index(typeid(T)), std::make_shared<T>(std::move(value))).second;
  }

  // The registered value, or nullptr when none of this type was registered.
  template <class T>
  T* try_get() const {
    auto it = items_.find(std::type_index(typeid(T)));
    return it == items_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

}  // namespace fw
