/*
 * Turns a Runtime's state into a draw list and rasterises it with SDL into a software surface, a
 * window or a catalogue texture; it also reads pixels back and loads and saves PNG files. Render
 * builds the list and passes it to the virtual Draw, where the offscreen and window renderers hand
 * it to their SdlRasterizer. The window renderer draws a frame of fixed size first, then scales it
 * into the window. Draw stores that scale and offset, and ToScreen uses them to map input back, so
 * pointer positions follow the last drawn layout.
 */
#include "platform/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/log.h"
#include "platform/render/sdl_rasterizer.h"
#include "platform/render/ttf_fonts.h"
#include "platform/ui/event_system.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_system.h"

namespace platform::render {

Renderer::Renderer(engine::Runtime& runtime, int width, int height)
    : runtime_(runtime), fonts_(std::make_unique<TtfFonts>()) {
  ui::Screen::Of(runtime).SetSize(width, height);
  // The UI system gets a plain pointer while this renderer keeps ownership, so the destructor has
  // to take it back.
  ui::UiSystem::Of(runtime).SetFonts(fonts_.get());
}

Renderer::~Renderer() {
  ui::UiSystem& ui = ui::UiSystem::Of(runtime_);
  // Another renderer may have installed its own fonts since; those are left in place.
  if (&ui.fonts() == fonts_.get()) ui.SetFonts(nullptr);
}

void Renderer::Render() {
  engine::Runtime::Scope scope(runtime_);
  ui::BuildDrawList(runtime_, list_);
  Draw(list_);
}

Result<ui::Pixels> Renderer::ReadPixels() { return Fail("render.headless", "the headless renderer has no pixels"); }

namespace {
// Reads from the current render target, so the caller selects it first. A row is w * 4 bytes with
// no padding, 2160 for a width of 540, and each pixel is one 32-bit value with red in its top byte
// and alpha in its lowest.
Result<ui::Pixels> Read(SDL_Renderer* r, int w, int h) {
  ui::Pixels p(w, h);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA8888, p.rgba.data(), w * 4) != 0)
    return Fail("render.read", SDL_GetError());
  return p;
}
}  // namespace

struct OffscreenRenderer::State {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlRasterizer> raster;
};

OffscreenRenderer::OffscreenRenderer(engine::Runtime& runtime, int width, int height)
    : Renderer(runtime, width, height), state_(std::make_unique<State>()) {
  state_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
  if (state_->surface) state_->renderer = SDL_CreateSoftwareRenderer(state_->surface);
  // One test covers both failures, as the renderer also stays null without a surface. The object
  // then remains usable: Draw does nothing, lastDrawCalls gives 0 and ReadPixels returns an error.
  if (!state_->renderer) {
    log::Error("offscreen renderer: {}", SDL_GetError());
    return;
  }
  state_->raster = std::make_unique<SdlRasterizer>(state_->renderer, fonts(), runtime, state_->surface);
}

OffscreenRenderer::~OffscreenRenderer() {
  // The rasterizer works through the renderer and the renderer draws on the surface, so they go in
  // that order.
  state_->raster.reset();
  if (state_->renderer) SDL_DestroyRenderer(state_->renderer);
  if (state_->surface) SDL_FreeSurface(state_->surface);
}

void OffscreenRenderer::Draw(const ui::DrawList& list) {
  if (state_->raster) {
    state_->raster->Draw(list);
    // SDL may queue draw commands; presenting carries them out on the surface.
    SDL_RenderPresent(state_->renderer);
  }
}

int OffscreenRenderer::lastDrawCalls() const { return state_->raster ? state_->raster->lastDrawCalls() : 0; }

Result<ui::Pixels> OffscreenRenderer::ReadPixels() {
  if (!state_->renderer) return Fail("render.offscreen", "no offscreen surface");
  return Read(state_->renderer, state_->surface->w, state_->surface->h);
}

struct WindowRenderer::State {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;  // the portrait frame, letterboxed into the window
  std::unique_ptr<SdlRasterizer> raster;
  bool videoInit = false;
  bool open = true;
  // Start values that let ToScreen work before the first Draw: no scaling, no bars.
  float scale = 1, offsetX = 0, offsetY = 0;
};

// Each failing step records its reason and returns with `ok_` still false; the destructor then
// frees just what was made. `ok_` is set last, so true means that window, renderer, frame texture
// and rasterizer all exist.
WindowRenderer::WindowRenderer(engine::Runtime& runtime, WindowOptions o)
    : Renderer(runtime, o.width, o.height), state_(std::make_unique<State>()) {
  state_->options = o;
  auto fail = [&](const char* what) {
    error_ = std::string(what) + ": " + SDL_GetError();
    log::Error("window: {}", error_);
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) { fail("SDL video"); return; }
  state_->videoInit = true;
  state_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                    SDL_WINDOW_RESIZABLE);
  if (!state_->window) { fail("window"); return; }
  state_->renderer = SDL_CreateRenderer(state_->window, -1, SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  // Without a renderer that can draw to textures, SDL's software one is tried, and vsync is no
  // longer asked for.
  if (!state_->renderer) state_->renderer = SDL_CreateRenderer(state_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!state_->renderer) { fail("renderer"); return; }
  // The frame keeps the size from the options; resizing the window changes only how it is scaled.
  state_->target = SDL_CreateTexture(state_->renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, o.width, o.height);
  if (!state_->target) { fail("frame texture"); return; }
  // The frame is opaque: copied into the window without blending.
  SDL_SetTextureBlendMode(state_->target, SDL_BLENDMODE_NONE);
  state_->raster = std::make_unique<SdlRasterizer>(state_->renderer, fonts(), runtime);
  SDL_StartTextInput();
  ok_ = true;
}

WindowRenderer::~WindowRenderer() {
  state_->raster.reset();
  // The texture goes before its renderer, because destroying a renderer also frees its textures
  // and the handle would then be stale.
  if (state_->target) SDL_DestroyTexture(state_->target);
  if (state_->renderer) SDL_DestroyRenderer(state_->renderer);
  if (state_->window) SDL_DestroyWindow(state_->window);
  // SDL counts the starts of a subsystem, so it is quit only if this object started it.
  if (state_->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int WindowRenderer::displayRate() const {
  SDL_DisplayMode mode;
  // SDL reports a negative index on failure, which falls back to display 0; a refresh rate of 0
  // means unspecified.
  if (state_->window && SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(state_->window)), &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

void WindowRenderer::Draw(const ui::DrawList& list) {
  if (!ok_) return;
  SDL_Renderer* r = state_->renderer;
  SDL_SetRenderTarget(r, state_->target);
  state_->raster->Draw(list);
  SDL_SetRenderTarget(r, nullptr);
  int ww = 0, wh = 0;
  SDL_GetRendererOutputSize(r, &ww, &wh);
  float lw = static_cast<float>(state_->options.width), lh = static_cast<float>(state_->options.height);
  // The smaller ratio fits the whole frame. A 540 x 960 frame in a 1080 x 1080 window gets min(2,
  // 1.125) = 1.125, so it is 607.5 wide with bars of 236.25 on the left and right, and none above
  // or below.
  float s = std::min(ww / lw, wh / lh);
  // A window with no area would give 0, and ToScreen divides by the scale.
  state_->scale = s > 0 ? s : 1;
  state_->offsetX = (ww - lw * state_->scale) * 0.5f;
  state_->offsetY = (wh - lh * state_->scale) * 0.5f;
  // The bars around a letterboxed frame are black; a frame that fills the
  // window covers everything it would clear.
  SDL_FRect dst{state_->offsetX, state_->offsetY, lw * state_->scale, lh * state_->scale};
  if (dst.x > 0 || dst.y > 0 || dst.x + dst.w < ww || dst.y + dst.h < wh) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  SDL_RenderCopyF(r, state_->target, nullptr, &dst);
  SDL_RenderPresent(r);
}

int WindowRenderer::lastDrawCalls() const { return state_->raster ? state_->raster->lastDrawCalls() : 0; }

Result<ui::Pixels> WindowRenderer::ReadPixels() {
  if (!ok_) return Fail("render.window", error_);
  // Reads the frame texture rather than the window, so the result has the frame's size and no
  // bars. The window is made the target again afterwards.
  SDL_SetRenderTarget(state_->renderer, state_->target);
  auto p = Read(state_->renderer, state_->options.width, state_->options.height);
  SDL_SetRenderTarget(state_->renderer, nullptr);
  return p;
}

Vector2 WindowRenderer::ToScreen(float wx, float wy) const {
  // Window pixels (origin top-left) to screen pixels of the frame (origin bottom-left).
  int ww = 0, wh = 0, rw = 0, rh = 0;
  SDL_GetWindowSize(state_->window, &ww, &wh);
  SDL_GetRendererOutputSize(state_->renderer, &rw, &rh);
  // Window units and output pixels can differ on dense displays; k converts the first to the
  // second, as the offsets are in output pixels.
  float k = ww > 0 ? static_cast<float>(rw) / ww : 1;
  // With the 1080 x 1080 window above and k = 1, a click at (540, 270) gives x = (540 - 236.25) /
  // 1.125 = 270 and y = 270 / 1.125 = 240, returned as 960 - 240 = 720. Points on the bars come
  // out outside the frame: window x 0 gives -210.
  float x = (wx * k - state_->offsetX) / state_->scale;
  float y = (wy * k - state_->offsetY) / state_->scale;
  return {x, static_cast<float>(state_->options.height) - y};
}

bool WindowRenderer::SetClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  log::Warn("window: the clipboard refused the copy: {}", SDL_GetError());
  return false;
}

bool WindowRenderer::PumpEvents() {
  if (!ok_) return false;
  ui::EventSystem& es = ui::EventSystem::Install(runtime());
  SDL_Event e;
  // The queue is drained even after a close event, and `open` never turns true again.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        state_->open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) state_->open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL can also report a touch as mouse events marked SDL_TOUCH_MOUSEID. They are skipped
        // here and in the cases below, since the finger events already deliver that touch.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          es.PointerDown(0, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          es.PointerUp(0, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        // The mouse is a touch: it moves a pointer only while pressed.
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
          es.PointerMove(0, ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        // The wheel event's own values are distances, so the place to scroll at comes from the
        // cursor.
        SDL_GetMouseState(&mx, &my);
        es.Scroll(ToScreen(static_cast<float>(mx), static_cast<float>(my)), {e.wheel.preciseX, e.wheel.preciseY});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(state_->window, &ww, &wh);
        // Finger positions are fractions of the window, so 0.5 in a window 1080 wide becomes 540
        // before the mapping.
        Vector2 p = ToScreen(e.tfinger.x * ww, e.tfinger.y * wh);
        // Ids run from 1 to 65536, which leaves 0 to the mouse: finger 0 becomes pointer 1, finger
        // 65537 becomes 2.
        int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
        if (e.type == SDL_FINGERDOWN) es.PointerDown(id, p);
        else if (e.type == SDL_FINGERUP) es.PointerUp(id, p);
        else es.PointerMove(id, p);
        break;
      }
      case SDL_TEXTINPUT:
        es.TypeText(e.text.text);
        break;
      case SDL_KEYDOWN:
        // Backspace and Return repeat while held; Space and Escape count once per press.
        if (e.key.keysym.sym == SDLK_BACKSPACE) es.KeyPress("Backspace");
        else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) es.KeyPress("Return");
        else if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) es.KeyPress("Space");
        // The desktop's Escape and a phone's back button.
        else if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat)
          es.KeyPress("Escape");
        else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
          char* clip = SDL_GetClipboardText();
          if (clip) {
            es.TypeText(clip);
            // SDL hands out a copy that the caller must release with SDL_free.
            SDL_free(clip);
          }
        }
        break;
      default:
        break;
    }
  }
  return state_->open;
}

Result<void> RenderToTexture(engine::Runtime& runtime, TtfFonts& fonts, const ui::DrawList& list,
                             const std::string& key) {
  if (list.screenWidth <= 0 || list.screenHeight <= 0) return Fail("render.size", "the list has no size");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, list.screenWidth, list.screenHeight, 32, SDL_PIXELFORMAT_RGBA8888);
  if (!surface) return Fail("render.surface", SDL_GetError());
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    SDL_FreeSurface(surface);
    return Fail("render.surface", SDL_GetError());
  }
  // Holds an error until Read replaces it; the block below ends the rasterizer's life before its
  // renderer is destroyed.
  Result<ui::Pixels> pixels = Fail("render.read", "not drawn");
  {
    SdlRasterizer raster(r, fonts, runtime, surface);
    raster.Draw(list);
    pixels = Read(r, list.screenWidth, list.screenHeight);
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  // Checked after the cleanup, so both outcomes release the surface, and a failed read adds no
  // texture.
  if (!pixels.ok()) return pixels.error();
  ui::UiSystem::Of(runtime).sprites().AddTexture(key, std::move(pixels).value());
  return Ok();
}

Result<void> SavePng(const ui::Pixels& p, const std::string& path) {
  if (p.width <= 0 || p.height <= 0) return Fail("png.empty", "no pixels to write");
  // The surface borrows the pixels of `p` without copying them; saving only reads them, which is
  // why the const_cast is acceptable, and freeing the surface leaves them alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.rgba.data()), p.width, p.height, 32,
                                                      p.width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!s) return Fail("png.surface", SDL_GetError());
  // Kept in the same folder as the target, so that the rename need not cross file systems.
  std::string tmp = path + ".part";
  int rc = IMG_SavePNG(s, tmp.c_str());
  SDL_FreeSurface(s);
  std::error_code ec;
  if (rc != 0) {
    // The error_code form does not throw if the file was never created.
    std::filesystem::remove(tmp, ec);
    return Fail("png.write", std::string("cannot write ") + path + ": " + IMG_GetError());
  }
  auto size = std::filesystem::file_size(tmp, ec);
  if (ec || size == 0) {
    std::filesystem::remove(tmp, ec);
    return Fail("png.write", "cannot write " + path + ": the file came out empty");
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return Fail("png.write", "cannot write " + path + ": " + ec.message());
  }
  return Ok();
}

Result<ui::Pixels> LoadPng(const std::string& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return Fail("png.read", std::string("cannot read ") + path + ": " + IMG_GetError());
  // Images can decode to other layouts, such as palettes or 24 bits; this brings them to the one
  // ui::Pixels is filled with here.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(s);
  if (!c) return Fail("png.read", SDL_GetError());
  ui::Pixels p(c->w, c->h);
  // Copied row by row because a surface may pad its rows. At width 3 a row holds 12 bytes; with a
  // pitch of 16, row 2 would start at byte 32 in the surface but at pixel 6 in `p`.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&p.rgba[static_cast<size_t>(y) * c->w], static_cast<const uint8_t*>(c->pixels) + y * c->pitch, c->w * 4);
  SDL_FreeSurface(c);
  return p;
}

}  // namespace platform::render
