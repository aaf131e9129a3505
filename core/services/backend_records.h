// Request-body records of the backend held by the player model: the card
// collection, decks and skills in the backend's form. Field names are the
// JSON keys. Defined by backend/http (which serialises them), kept here so
// the player model can hold them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

struct UserCollectionSerializable {
  std::string id;
  int32_t level = 0;
  int32_t count = 0;
};

struct UserCollectionHeroSerializable {
  std::string id;
  int32_t level = 0;
  int32_t count = 0;
  int32_t summoned = 0;
};

struct UserDeckSerializable {
  std::string hero;
  std::array<std::string, 5> units;
};

struct UserSkillSerializable {
  std::string id;
  int32_t level = 0;
};

}  // namespace core
