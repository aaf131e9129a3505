#include "platform/render/sdl_rasterizer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

SdlRasterizer::Cached* SdlRasterizer::TextureFor(const std::string& key, bool grey) {
  const ui::Texture* t = ui::UiSystem::Of(runtime_).sprites().FindTexture(key.empty() ? ui::SpriteCatalog::kWhiteTexture : key);
  if (!t) t = ui::UiSystem::Of(runtime_).sprites().FindTexture(ui::SpriteCatalog::kWhiteTexture);
  std::string cacheKey = grey ? t->key + "\n#grey" : t->key;
  Cached& c = textures_[cacheKey];
  if (c.texture && c.version == t->version) return &c;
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
  c.opaque = std::all_of(t->pixels.rgba.begin(), t->pixels.rgba.end(),
                         [](uint32_t px) { return ui::UnpackColor(px).a >= 1.0f; });
  return c.texture ? &c : nullptr;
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

namespace {
bool AllAlpha(const ui::DrawCommand& c, float alpha) {
  for (const ui::DrawVertex& v : c.vertices)
    if (v.color.a != alpha) return false;
  return true;
}
}  // namespace

void SdlRasterizer::Draw(const ui::DrawList& list) {
  ++frame_;
  const float h = static_cast<float>(list.screenHeight);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b),
                         Byte(list.clearColor.a));
  SDL_RenderClear(renderer_);
  // Consecutive commands with the same texture, clip and blending go out as
  // one batch. Invisible commands are skipped, plain colours are drawn
  // without a texture, and opaque ones without blending: a software
  // rasteriser pays for every pixel it reads back.
  struct Batch {
    SDL_Texture* texture = nullptr;
    bool clipped = false;
    SDL_Rect clip{};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  } batch;
  bool open = false, clipSet = false;
  SDL_Rect currentClip{};
  drawCalls_ = 0;
  verts_.clear();
  indices_.clear();
  auto flush = [&] {
    if (!open || indices_.empty()) return;
    if (batch.clipped != clipSet || (batch.clipped && std::memcmp(&batch.clip, &currentClip, sizeof currentClip) != 0)) {
      SDL_RenderSetClipRect(renderer_, batch.clipped ? &batch.clip : nullptr);
      clipSet = batch.clipped;
      currentClip = batch.clip;
    }
    if (batch.texture) SDL_SetTextureBlendMode(batch.texture, batch.blend);
    else SDL_SetRenderDrawBlendMode(renderer_, batch.blend);
    ++drawCalls_;
    SDL_RenderGeometry(renderer_, batch.texture, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    verts_.clear();
    indices_.clear();
  };
  for (const ui::DrawCommand& c : list.commands) {
    if (c.vertices.empty() || AllAlpha(c, 0)) continue;
    Batch next;
    if (c.clipped) {
      int x0 = static_cast<int>(std::floor(c.clip.xMin())), x1 = static_cast<int>(std::ceil(c.clip.xMax()));
      int y0 = static_cast<int>(std::floor(h - c.clip.yMax())), y1 = static_cast<int>(std::ceil(h - c.clip.yMin()));
      next.clip = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
      if (next.clip.w == 0 || next.clip.h == 0) continue;
      next.clipped = true;
    }
    bool grey = c.shader == ui::ShaderKind::GreyScale;
    bool opaque = AllAlpha(c, 1);
    if (c.kind == ui::DrawKind::Text) {
      Cached* t = TextFor(c);
      if (!t) continue;
      next.texture = t->texture;
      opaque = false;  // glyph edges blend
    } else if (c.texture.empty() || c.texture == ui::SpriteCatalog::kWhiteTexture) {
      next.texture = nullptr;
    } else {
      Cached* t = TextureFor(c.texture, grey);
      next.texture = t ? t->texture : nullptr;
      opaque = opaque && t && t->opaque;
    }
    next.blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (!open || next.texture != batch.texture || next.blend != batch.blend || next.clipped != batch.clipped ||
        (next.clipped && std::memcmp(&next.clip, &batch.clip, sizeof next.clip) != 0)) {
      flush();
      batch = next;
      open = true;
    }
    const int base = static_cast<int>(verts_.size());
    for (const ui::DrawVertex& v : c.vertices) {
      Color col = v.color;
      if (grey) {
        float l = Luminance(col);
        col = {l, l, l, col.a};
      }
      verts_.push_back({{v.position.x, h - v.position.y}, {Byte(col.r), Byte(col.g), Byte(col.b), Byte(col.a)}, {v.uv.x, v.uv.y}});
    }
    for (int i : c.indices) indices_.push_back(base + i);
  }
  flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_ % 60 == 0) Evict();
}

}  // namespace platform::render
