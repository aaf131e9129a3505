/*
 * Turns each frame's draw list into batches of triangles and sends them to SDL or writes them into
 * the software surface. Draw resolves a command's image through TextureFor or TextFor, which cache
 * entries that hold either a place on an atlas page or a texture of their own. It gathers vertices
 * and indices until the texture, clip or blending changes, and Submit then splits the batch
 * between SoftQuads and SDL. Both routes end in the same surface, so SDL's queue has to be flushed
 * before a direct write. Cache entries carry the number of the frame that last used them, and
 * Evict goes by it to drop old texts.
 */
#include "platform/render/sdl_rasterizer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/render/ttf_fonts.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::render {

namespace {
// Clamps before scaling, so out-of-range colours saturate instead of wrapping: 1.2 gives 255, and
// 0.5 gives 127.5, which rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
// The weights add up to 1, so white stays white and black stays black; pure green becomes 0.587.
float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The caller owns the returned texture. Null comes back for an image without area or when SDL
// cannot create the texture.
SDL_Texture* Upload(SDL_Renderer* r, const ui::Pixels& p) {
  if (p.width <= 0 || p.height <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, p.rgba.data(), p.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}
}  // namespace

// The surface is kept only if its pixels can be written as plain RGBA8888 words without locking.
// Otherwise surface_ is null, no texel copies are made and every batch goes through SDL.
SdlRasterizer::SdlRasterizer(SDL_Renderer* renderer, TtfFonts& fonts, engine::Runtime& runtime, SDL_Surface* surface)
    : renderer_(renderer),
      fonts_(fonts),
      runtime_(runtime),
      surface_(surface && surface->format->format == SDL_PIXELFORMAT_RGBA8888 && !SDL_MUSTLOCK(surface) ? surface
                                                                                                      : nullptr) {}

// Entries on a page point to the page's shared texture, so only entries with page -1 destroy
// theirs and each page is destroyed once. The renderer must still exist at this point.
SdlRasterizer::~SdlRasterizer() {
  for (auto* m : {&textures_, &texts_})
    for (auto& [k, c] : *m)
      if (c.texture && c.page < 0) SDL_DestroyTexture(c.texture);
  for (Page& p : pages_) SDL_DestroyTexture(p.texture);
}

// False at the page limit or when SDL fails; the caller then falls back to a separate texture. The
// texel copy is filled only with a surface, and elsewhere an empty one means that there is no
// copy.
bool SdlRasterizer::NewPage() {
  if (pages_.size() >= static_cast<size_t>(kMaxPages)) return false;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
  if (!t) return false;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  pages_.push_back({t, AtlasPacker(kPageSize), {}});
  if (surface_) pages_.back().texels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
  return true;
}

// Takes the first page with room and opens a new one only when all of them refuse. On failure `c`
// is left untouched, so the caller can still give it its own texture.
bool SdlRasterizer::PlaceInAtlas(Cached& c, const uint8_t* rgba, int pitch, int width, int height) {
  if (width <= 0 || height <= 0 || width > kAtlasMaxSide || height > kAtlasMaxSide) return false;
  const int bw = width + 2, bh = height + 2;
  std::optional<AtlasPacker::Place> place;
  size_t page = 0;
  for (; page < pages_.size() && !place; ++page) place = pages_[page].packer.Allocate(bw, bh);
  if (place) {
    // The loop steps once more after a hit: a place found on page 0 leaves `page` at 1.
    --page;
  } else {
    if (!NewPage()) return false;
    page = pages_.size() - 1;
    place = pages_[page].packer.Allocate(bw, bh);
    if (!place) return false;
  }
  // The image and a border repeating its edge pixels (corners included).
  staging_.resize(static_cast<size_t>(bw) * bh);
  for (int y = 0; y < bh; ++y) {
    // Border rows clamp to the nearest image row. For a height of 3, the five rows read 0, 0, 1,
    // 2, 2, which also fills the corners.
    const int sy = std::clamp(y - 1, 0, height - 1);
    const auto* row = reinterpret_cast<const uint32_t*>(rgba + static_cast<size_t>(sy) * pitch);
    uint32_t* out = staging_.data() + static_cast<size_t>(y) * bw;
    std::memcpy(out + 1, row, static_cast<size_t>(width) * 4);
    out[0] = row[0];
    out[bw - 1] = row[width - 1];
  }
  SDL_Rect r{place->x, place->y, bw, bh};
  // The place is already reserved here, so a failed upload must give it back or that part of the
  // page stays taken.
  if (SDL_UpdateTexture(pages_[page].texture, &r, staging_.data(), bw * 4) != 0) {
    pages_[page].packer.Free(*place);
    return false;
  }
  // The copy mirrors the page's layout, so the same texture coordinates work for SDL and for the
  // direct quads.
  if (std::vector<uint32_t>& texels = pages_[page].texels; !texels.empty())
    for (int y = 0; y < bh; ++y)
      std::memcpy(&texels[static_cast<size_t>(place->y + y) * kPageSize + place->x], &staging_[static_cast<size_t>(y) * bw],
                  static_cast<size_t>(bw) * 4);
  c.texture = pages_[page].texture;
  c.page = static_cast<int>(page);
  c.place = *place;
  c.width = width;
  c.height = height;
  return true;
}

// A place on a page goes back to its packer while the page's texture lives on for its other
// images. `changed` is kept, since TextureFor relies on it after a release.
void SdlRasterizer::Release(Cached& c) {
  if (c.page >= 0) pages_[static_cast<size_t>(c.page)].packer.Free(c.place);
  else if (c.texture) SDL_DestroyTexture(c.texture);
  c.texture = nullptr;
  c.page = -1;
  c.texels.clear();
}

// An empty or unknown key falls back to the white texture. Plain, grey and own-texture variants
// are cached under separate keys, so one image can be on a page and also have its own texture for
// coordinates outside it.
SdlRasterizer::Cached* SdlRasterizer::TextureFor(const std::string& key, bool grey, bool own) {
  const ui::Texture* t = ui::UiSystem::Of(runtime_).sprites().FindTexture(key.empty() ? ui::SpriteCatalog::kWhiteTexture : key);
  if (!t) t = ui::UiSystem::Of(runtime_).sprites().FindTexture(ui::SpriteCatalog::kWhiteTexture);
  std::string cacheKey = grey ? t->key + "\n#grey" : t->key;
  if (own) cacheKey += "\n#own";
  Cached& c = textures_[cacheKey];
  c.lastUsed = frame_;
  // The texture is tested first because a new entry has version 0 without any pixels behind it. An
  // entry whose upload failed is tried again on the next use.
  if (c.texture && c.version == t->version) return &c;
  if (c.texture) {
    Release(c);
    c.changed = true;
  }
  const ui::Pixels* pixels = &t->pixels;
  ui::Pixels g;
  if (grey) {
    g = t->pixels;
    for (uint32_t& px : g.rgba) {
      Color col = ui::UnpackColor(px);
      float l = Luminance(col);
      px = ui::PackColor({l, l, l, col.a});
    }
    pixels = &g;
  }
  // An image that has changed once skips the atlas, so further changes do not keep freeing and
  // taking places on the pages.
  if (own || c.changed ||
      !PlaceInAtlas(c, reinterpret_cast<const uint8_t*>(pixels->rgba.data()), pixels->width * 4, pixels->width,
                    pixels->height)) {
    c.texture = Upload(renderer_, *pixels);
    c.page = -1;
    if (surface_) c.texels = pixels->rgba;
    c.width = pixels->width;
    c.height = pixels->height;
  }
  c.version = t->version;
  // Tested on the source pixels, which holds for the grey variant too because greying keeps alpha.
  c.opaque = std::all_of(t->pixels.rgba.begin(), t->pixels.rgba.end(),
                         [](uint32_t px) { return ui::UnpackColor(px).a >= 1.0f; });
  return c.texture ? &c : nullptr;
}

// Text is rendered in white and cached without its colour, which the vertices supply, so
// recolouring a text reuses its entry. Null means there is nothing to draw.
SdlRasterizer::Cached* SdlRasterizer::TextFor(const ui::DrawCommand& c) {
  int px = std::max(1, static_cast<int>(std::lround(c.pixelSize)));
  // The newline keeps size and text apart: size 12 with "3" and size 1 with "23" would otherwise
  // both end in "123".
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
  // The style belongs to the font handle, so it is reset or the next text from that handle would
  // inherit the underline.
  TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
  if (!s) return nullptr;
  Cached entry;
  entry.width = s->w;
  entry.height = s->h;
  entry.lastUsed = frame_;
  // PlaceInAtlas copies raw 32-bit pixels, so the format must match the page's. Larger texts skip
  // the conversion and get their own texture below.
  SDL_Surface* rgba = s->w <= kAtlasMaxSide && s->h <= kAtlasMaxSide
                          ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0)
                          : nullptr;
  bool placed = false;
  if (rgba) {
    if (SDL_LockSurface(rgba) == 0) {
      placed = PlaceInAtlas(entry, static_cast<const uint8_t*>(rgba->pixels), rgba->pitch, rgba->w, rgba->h);
      SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
  }
  if (!placed) {
    entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
    if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  }
  SDL_FreeSurface(s);
  if (!entry.texture) return nullptr;
  return &texts_.emplace(std::move(key), entry).first->second;
}

void SdlRasterizer::Evict() {
  // Texts not drawn for a while (changing counters) are dropped.
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Draw calls this every 60 frames. A text last used in frame 100 survives frame 180 and goes
    // at 240.
    if (frame_ - it->second.lastUsed > 120) {
      // Cached has no destructor, so erasing without a release would leak the texture or the
      // place.
      Release(it->second);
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
// Whether the command is a list of quads (triangles 0 1 2 and 0 2 3 of each
// four vertices), none sharing a corner with another.
bool QuadList(const ui::DrawCommand& c) {
  if (c.vertices.size() % 4 != 0 || c.indices.size() != c.vertices.size() / 4 * 6) return false;
  for (size_t q = 0; q < c.indices.size(); q += 6) {
    const int b = static_cast<int>(q / 6 * 4);
    const int* i = &c.indices[q];
    if (i[0] != b || i[1] != b + 1 || i[2] != b + 2 || i[3] != b || i[4] != b + 2 || i[5] != b + 3) return false;
  }
  return true;
}
// Whether the command's texture coordinates stay on its image (else it
// samples past the image's border and needs its own texture).
bool InsideImage(const ui::DrawCommand& c) {
  for (const ui::DrawVertex& v : c.vertices)
    if (!(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1)) return false;
  return true;
}
}  // namespace

SoftTexels SdlRasterizer::TexelsOf(const Cached* image) const {
  if (!surface_ || !image) return {};
  if (image->page >= 0) {
    const Page& page = pages_[static_cast<size_t>(image->page)];
    return page.texels.empty() ? SoftTexels{} : SoftTexels{page.texels.data(), kPageSize, kPageSize};
  }
  // Texts with their own texture store no texels, so the sizes differ and the batch goes to SDL.
  if (image->texels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height)) return {};
  return {image->texels.data(), image->width, image->height};
}

void SdlRasterizer::SubmitToSdl(SDL_Texture* texture, const std::vector<int>& indices) {
  SDL_RenderGeometry(renderer_, texture, verts_.data(), static_cast<int>(verts_.size()), indices.data(),
                     static_cast<int>(indices.size()));
  sdlQueued_ = true;
}

// Walks the indices in order, offering each recorded quad to SoftQuads and collecting the rest for
// SDL. With three loose indices before a quad, those three are submitted and flushed, then the
// quad is drawn and the walk resumes at index 9.
void SdlRasterizer::Submit(SDL_Texture* texture, const SoftTexels& texels, bool blend, const SDL_Rect* clip) {
  if (!surface_ || (texture && !texels.pixels) || quadStarts_.empty()) {
    SubmitToSdl(texture, indices_);
    return;
  }
  const SDL_Rect whole{0, 0, surface_->w, surface_->h};
  SoftTarget target{static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4, whole};
  // With no overlap the clip becomes empty, and SoftQuads then reports the quad as done without
  // writing.
  if (clip && !SDL_IntersectRect(clip, &whole, &target.clip)) target.clip = SDL_Rect{0, 0, 0, 0};
  sdlIndices_.clear();
  size_t next = 0;
  for (size_t i = 0; i < indices_.size();) {
    if (next < quadStarts_.size() && static_cast<size_t>(quadStarts_[next]) == i) {
      ++next;
      // What SDL holds is drawn first, so the surface keeps the draw order.
      if (!sdlIndices_.empty()) {
        SubmitToSdl(texture, sdlIndices_);
        sdlIndices_.clear();
      }
      // Flushes only when SDL holds something, so a run of direct quads costs no further flushes.
      if (sdlQueued_) {
        SDL_RenderFlush(renderer_);
        sdlQueued_ = false;
      }
      const SDL_Vertex* quad = &verts_[static_cast<size_t>(indices_[i])];
      // False means that SoftQuads does not handle this quad; its six indices then go to SDL.
      if (texture ? quads_.Draw(target, quad, texels, blend) : quads_.Fill(target, quad, blend)) {
        i += 6;
        continue;
      }
      sdlIndices_.insert(sdlIndices_.end(), indices_.begin() + static_cast<std::ptrdiff_t>(i),
                         indices_.begin() + static_cast<std::ptrdiff_t>(i + 6));
      i += 6;
      continue;
    }
    sdlIndices_.push_back(indices_[i++]);
  }
  if (!sdlIndices_.empty()) SubmitToSdl(texture, sdlIndices_);
}

void SdlRasterizer::Draw(const ui::DrawList& list) {
  ++frame_;
  const float h = static_cast<float>(list.screenHeight);
  // clipSet below starts as false, so the renderer must start without a clip as well.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b),
                         Byte(list.clearColor.a));
  SDL_RenderClear(renderer_);
  sdlQueued_ = true;
  // Consecutive commands with the same texture, clip and blending go out as
  // one batch (small images share the atlas pages, so they mostly do).
  // Invisible commands are skipped, plain colours are drawn without a
  // texture (sampling a white texel would cost a software rasteriser per
  // pixel), and opaque ones without blending: it pays for every pixel it
  // reads back.
  struct Batch {
    SDL_Texture* texture = nullptr;
    bool clipped = false;
    SDL_Rect clip{};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SoftTexels texels;
  } batch;
  bool open = false, clipSet = false;
  SDL_Rect currentClip{};
  drawCalls_ = 0;
  verts_.clear();
  indices_.clear();
  quadStarts_.clear();
  // Sends the gathered batch and empties the buffers. It reads `batch`, so it has to run before
  // `batch` is replaced.
  auto flush = [&] {
    if (!open || indices_.empty()) return;
    if (batch.clipped != clipSet || (batch.clipped && std::memcmp(&batch.clip, &currentClip, sizeof currentClip) != 0)) {
      SDL_RenderSetClipRect(renderer_, batch.clipped ? &batch.clip : nullptr);
      clipSet = batch.clipped;
      currentClip = batch.clip;
    }
    // SDL takes the blend mode from the texture, or from the renderer when there is none. Batches
    // sharing a page may differ in blending, so it is set each time.
    if (batch.texture) SDL_SetTextureBlendMode(batch.texture, batch.blend);
    else SDL_SetRenderDrawBlendMode(renderer_, batch.blend);
    ++drawCalls_;
    Submit(batch.texture, batch.texels, batch.blend == SDL_BLENDMODE_BLEND, batch.clipped ? &batch.clip : nullptr);
    verts_.clear();
    indices_.clear();
    quadStarts_.clear();
  };
  for (const ui::DrawCommand& c : list.commands) {
    if (c.vertices.empty() || AllAlpha(c, 0)) continue;
    Batch next;
    if (c.clipped) {
      int x0 = static_cast<int>(std::floor(c.clip.xMin())), x1 = static_cast<int>(std::ceil(c.clip.xMax()));
      // List coordinates run upwards and SDL's downwards, so the edges swap: with height 720, y
      // from 100 to 200 becomes 520 to 620. Rounding goes outwards to keep partly covered pixels.
      int y0 = static_cast<int>(std::floor(h - c.clip.yMax())), y1 = static_cast<int>(std::ceil(h - c.clip.yMin()));
      next.clip = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
      if (next.clip.w == 0 || next.clip.h == 0) continue;
      next.clipped = true;
    }
    bool grey = c.shader == ui::ShaderKind::GreyScale;
    bool opaque = AllAlpha(c, 1);
    const Cached* image = nullptr;  // the image the command samples; none for a plain colour
    if (c.kind == ui::DrawKind::Text) {
      image = TextFor(c);
      if (!image) continue;
      opaque = false;  // glyph edges blend
    } else if (!c.texture.empty() && c.texture != ui::SpriteCatalog::kWhiteTexture) {
      image = TextureFor(c.texture, grey, !InsideImage(c));
      // Blending is dropped only if both the vertices and the image's pixels are fully opaque.
      opaque = opaque && image && image->opaque;
    }
    next.texture = image ? image->texture : nullptr;
    next.texels = TexelsOf(image);
    next.blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (!open || next.texture != batch.texture || next.blend != batch.blend || next.clipped != batch.clipped ||
        (next.clipped && std::memcmp(&next.clip, &batch.clip, sizeof next.clip) != 0)) {
      flush();
      batch = next;
      open = true;
    }
    // Texture coordinates of an image on a page move to its place there.
    float su = 1, sv = 1, ou = 0, ov = 0;
    if (image && image->page >= 0) {
      constexpr float kTexel = 1.0f / kPageSize;
      su = static_cast<float>(image->width) * kTexel;
      sv = static_cast<float>(image->height) * kTexel;
      // The added 1 skips the border. An image 64 wide placed at x 130 maps u from 131/1024 to
      // 195/1024.
      ou = static_cast<float>(image->place.x + 1) * kTexel;
      ov = static_cast<float>(image->place.y + 1) * kTexel;
    }
    // A command's indices count from its own first vertex; with 8 vertices already in the batch,
    // index 2 becomes 10.
    const int base = static_cast<int>(verts_.size());
    for (const ui::DrawVertex& v : c.vertices) {
      Color col = v.color;
      if (grey) {
        float l = Luminance(col);
        col = {l, l, l, col.a};
      }
      verts_.push_back({{v.position.x, h - v.position.y},
                        {Byte(col.r), Byte(col.g), Byte(col.b), Byte(col.a)},
                        {ou + v.uv.x * su, ov + v.uv.y * sv}});
    }
    // Must run before the indices are appended, since their current count is where the quads
    // begin: with 12 present, two quads start at 12 and 18.
    if (surface_ && (batch.texels.pixels || !batch.texture) && QuadList(c))
      for (size_t q = 0; q < c.indices.size(); q += 6) quadStarts_.push_back(static_cast<int>(indices_.size() + q));
    for (int i : c.indices) indices_.push_back(base + i);
  }
  flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
  // Comes after the last flush, because a pending batch may still use the texture of a cached
  // text.
  if (frame_ % 60 == 0) Evict();
}

}  // namespace platform::render
