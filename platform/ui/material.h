// Materials of widgets: a shader kind and named float, colour and texture
// properties. Widgets share a material until one asks for its own copy.
// The renderers know the Default and GreyScale kinds; properties a renderer
// does not use are kept for the code that reads them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace platform::ui {

enum class ShaderKind { Default, GreyScale };

class Material {
 public:
  explicit Material(std::string name = "Default", ShaderKind shader = ShaderKind::Default)
      : name(std::move(name)), shader(shader) {}
  // A grey-scale material (drawn without colour); share it between widgets
  // by handing the same pointer to each.
  static std::shared_ptr<Material> GreyScale();

  std::string name;
  ShaderKind shader;

  void SetFloat(const std::string& property, float v) { floats_[property] = v; }
  float GetFloat(std::string_view property, float fallback = 0) const;
  void SetColor(const std::string& property, Color c) { colors_[property] = c; }
  Color GetColor(std::string_view property, Color fallback = Color::white()) const;
  void SetTexture(const std::string& property, std::string textureKey) { textures_[property] = std::move(textureKey); }
  std::string GetTexture(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::string, std::less<>> textures_;
};

}  // namespace platform::ui
