/*
 * Looks up named properties in one map per value type. The getters use find, so a read never
 * inserts an entry, and an unset name yields the fallback.
 */
#include "platform/ui/material.h"

namespace platform::ui {

std::shared_ptr<Material> Material::GreyScale() {
  // A new one each time: nothing mutable is shared between Runtimes.
  return std::make_shared<Material>("GreyScale", ShaderKind::GreyScale);
}

float Material::GetFloat(std::string_view p, float fallback) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? fallback : it->second;
}
Color Material::GetColor(std::string_view p, Color fallback) const {
  auto it = colors_.find(p);
  return it == colors_.end() ? fallback : it->second;
}
std::string Material::GetTexture(std::string_view p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? std::string() : it->second;
}
// Tells an unset property from one whose stored value happens to equal the fallback.
bool Material::HasProperty(std::string_view p) const {
  return floats_.contains(p) || colors_.contains(p) || textures_.contains(p);
}

}  // namespace platform::ui
