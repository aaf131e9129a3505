#include "platform/render/sdl_rasterizer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/ttf_fonts.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::render {

namespace {
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

SDL_Texture* Upload(SDL_Renderer* r, const ui::Pixels& p) {
  if (p.width <= 0 || p.height <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, p.rgba.data(), p.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}
}  // namespace

SdlRasterizer::SdlRasterizer(SDL_Renderer* renderer, TtfFonts& fonts, engine::Runtime& runtime)
    : renderer_(renderer), fonts_(fonts), runtime_(runtime) {}

SdlRasterizer::~SdlRasterizer() {
  for (auto* m : {&textures_, &texts_})
    for (auto& [k, c] : *m)
      if (c.texture) SDL_DestroyTexture(c.texture);
}

SDL_Texture* SdlRasterizer::TextureFor(const std::string& key, bool grey) {
  const ui::Texture* t = ui::UiSystem::Of(runtime_).sprites().FindTexture(key.empty() ? ui::SpriteCatalog::kWhiteTexture : key);
  if (!t) t = ui::UiSystem::Of(runtime_).sprites().FindTexture(ui::SpriteCatalog::kWhiteTexture);
  std::string cacheKey = grey ? t->key + "\n#grey" : t->key;
  Cached& c = textures_[cacheKey];
  if (c.texture && c.version == t->version) return c.texture;
  if (c.texture) SDL_DestroyTexture(c.texture);
  if (grey) {
    ui::Pixels g = t->pixels;
    for (uint32_t& px : g.rgba) {
      Color col = ui::UnpackColor(px);
      float l = Luminance(col);
      px = ui::PackColor({l, l, l, col.a});
    }
    c.texture = Upload(renderer_, g);
  } else {
    c.texture = Upload(renderer_, t->pixels);
  }
  c.version = t->version;
  return c.texture;
}

SdlRasterizer::Cached* SdlRasterizer::TextFor(const ui::DrawCommand& c) {
  int px = std::max(1, static_cast<int>(std::lround(c.pixelSize)));
  std::string key = c.font.family + (c.font.bold ? "b" : "-") + (c.font.italic ? "i" : "-") + (c.underline ? "u" : "-") +
                    (c.strikethrough ? "s" : "-") + std::to_string(px) + "\n" + c.text;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* font = fonts_.Open(c.font, px);
  if (!font || c.text.empty()) return nullptr;
  int style = (c.underline ? TTF_STYLE_UNDERLINE : 0) | (c.strikethrough ? TTF_STYLE_STRIKETHROUGH : 0);
  TTF_SetFontStyle(font, style);
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, c.text.c_str(), SDL_Color{255, 255, 255, 255});
  TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
  if (!s) return nullptr;
  Cached entry;
  entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
  entry.width = s->w;
  entry.height = s->h;
  entry.lastUsed = frame_;
  SDL_FreeSurface(s);
  if (!entry.texture) return nullptr;
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  return &texts_.emplace(std::move(key), entry).first->second;
}

void SdlRasterizer::Evict() {
  // Texts not drawn for a while (changing counters) are dropped.
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > 120) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRasterizer::Draw(const ui::DrawList& list) {
  ++frame_;
  const float h = static_cast<float>(list.screenHeight);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b),
                         Byte(list.clearColor.a));
  SDL_RenderClear(renderer_);
  std::vector<SDL_Vertex> verts;
  for (const ui::DrawCommand& c : list.commands) {
    if (c.vertices.empty()) continue;
    if (c.clipped) {
      int x0 = static_cast<int>(std::floor(c.clip.xMin())), x1 = static_cast<int>(std::ceil(c.clip.xMax()));
      int y0 = static_cast<int>(std::floor(h - c.clip.yMax())), y1 = static_cast<int>(std::ceil(h - c.clip.yMin()));
      SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
      if (r.w == 0 || r.h == 0) continue;
      SDL_RenderSetClipRect(renderer_, &r);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    bool grey = c.shader == ui::ShaderKind::GreyScale;
    SDL_Texture* tex = nullptr;
    if (c.kind == ui::DrawKind::Text) {
      Cached* t = TextFor(c);
      if (!t) continue;
      tex = t->texture;
    } else {
      tex = TextureFor(c.texture, grey);
    }
    verts.clear();
    for (const ui::DrawVertex& v : c.vertices) {
      Color col = v.color;
      if (grey) {
        float l = Luminance(col);
        col = {l, l, l, col.a};
      }
      verts.push_back({{v.position.x, h - v.position.y}, {Byte(col.r), Byte(col.g), Byte(col.b), Byte(col.a)}, {v.uv.x, v.uv.y}});
    }
    SDL_RenderGeometry(renderer_, tex, verts.data(), static_cast<int>(verts.size()), c.indices.data(),
                       static_cast<int>(c.indices.size()));
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_ % 60 == 0) Evict();
}

}  // namespace platform::render
