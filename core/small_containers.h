// Small shared helpers: a fixed-size window of the latest values, a random
// pick from a list, vectors built from their components, and the signed
// angle of a 2D direction against the up axis.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace core {

// The latest `size` values pushed, oldest first.
template <class T>
class ConstantSizeQueue {
 public:
  explicit ConstantSizeQueue(int size) : _values(static_cast<size_t>(size < 1 ? 1 : size)) {}

  void Push(const T& value) {
    const int size = Capacity();
    if (_lastPos + 1 == size) ShiftValues();
    _lastPos = std::min(size - 1, _lastPos + 1);
    _values[static_cast<size_t>(_lastPos)] = value;
  }

  // Moves every value one slot to the front, dropping the oldest; the last
  // slot keeps its value until overwritten.
  void ShiftValues() {
    for (size_t i = 0; i + 1 < _values.size(); ++i) _values[i] = _values[i + 1];
  }

  std::vector<T> GetValues() const {
    const int n = std::min(_lastPos + 1, Capacity());
    return std::vector<T>(_values.begin(), _values.begin() + n);
  }

  // Forgets the values (the slots keep them but they are no longer reported).
  void Clear() { _lastPos = -1; }

  int Capacity() const { return static_cast<int>(_values.size()); }

  // "[1, 2, ]" for 1 and 2 (each value is followed by ", "); "[]" when empty.
  template <class ToText>
  std::string ToString(ToText&& toText) const {
    std::string s = "[";
    for (const auto& v : GetValues()) s += toText(v) + ", ";
    return s + "]";
  }
  std::string ToString() const {
    return ToString([](const T& v) {
      using std::to_string;
      return to_string(v);
    });
  }

 private:
  std::vector<T> _values;
  int _lastPos = -1;
};

namespace detail {
// A uniform index in [0, count) from the current Runtime's general random source.
int GeneralRandomIndex(int count);
}  // namespace detail

struct ListExtensions {
  // A uniformly drawn element, from the engine's general random source (not a
  // seeded match stream). The list must not be empty (std::out_of_range).
  template <class T>
  static const T& GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("GetRandomElement of an empty list");
    return list[static_cast<size_t>(detail::GeneralRandomIndex(static_cast<int>(list.size())))];
  }
};

struct NonAllocVector {
  static constexpr platform::Vector3 Vector3(float x, float y, float z) { return {x, y, z}; }
  static constexpr platform::Vector2 Vector2(float x, float y) { return {x, y}; }
};

struct AngleCalculateor {
  // Degrees between the up axis and `to - from`: 0 up, 90 right, -90 left;
  // 0 when the points coincide.
  static float AngleBetweenTwoVectors(platform::Vector2 from, platform::Vector2 to);
};

}  // namespace core
