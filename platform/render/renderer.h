// Renderers of the frame's draw list, behind one interface:
//   HeadlessRenderer  builds the list only (layout, hit tests, tests);
//   OffscreenRenderer rasterises into an SDL2 software surface (no display);
//   WindowRenderer    draws into an SDL2 window, portrait, scaled and
//                     letterboxed to whatever size the window has.
// All three measure text with the same DejaVu fonts through SDL2_ttf, so the
// layout seen headless is the one the window shows. A renderer sets the
// Runtime's screen size and installs its font metrics; it must outlive the
// Runtime's use of them. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/engine/runtime.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/sprites.h"

namespace platform::render {

class TtfFonts;

class Renderer {
 public:
  virtual ~Renderer();
  // Builds the draw list of the Runtime's current state and draws it.
  void Render();
  const ui::DrawList& lastDrawList() const { return list_; }
  engine::Runtime& runtime() const { return runtime_; }
  TtfFonts& fonts() const { return *fonts_; }
  // The last frame's pixels (rows from the top); an error for the headless one.
  virtual Result<ui::Pixels> ReadPixels();
  // Batches the last frame's draw took (each a run of commands sharing
  // texture, clip and blending: one geometry call to SDL, or on the
  // offscreen surface its upright quads written directly); 0 for the
  // headless one.
  virtual int lastDrawCalls() const { return 0; }

 protected:
  // Sets the screen to width x height and installs the fonts.
  Renderer(engine::Runtime& runtime, int width, int height);
  virtual void Draw(const ui::DrawList& list) {}

 private:
  engine::Runtime& runtime_;
  std::unique_ptr<TtfFonts> fonts_;
  ui::DrawList list_;
};

class HeadlessRenderer final : public Renderer {
 public:
  HeadlessRenderer(engine::Runtime& runtime, int width, int height) : Renderer(runtime, width, height) {}
};

class SdlRasterizer;

class OffscreenRenderer final : public Renderer {
 public:
  OffscreenRenderer(engine::Runtime& runtime, int width, int height);
  ~OffscreenRenderer() override;
  Result<ui::Pixels> ReadPixels() override;
  int lastDrawCalls() const override;

 protected:
  void Draw(const ui::DrawList& list) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct WindowOptions {
  std::string title = "Merge TD";
  int width = 540;
  int height = 960;
  bool vsync = true;
};

class WindowRenderer final : public Renderer {
 public:
  // Opens the window; check ok() (the reason is in error()).
  WindowRenderer(engine::Runtime& runtime, WindowOptions options);
  ~WindowRenderer() override;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  Result<ui::Pixels> ReadPixels() override;
  int lastDrawCalls() const override;
  // Frames per second of the window's display (60 when it does not say).
  int displayRate() const;
  // Handles the window's pending events: pointers (the mouse is pointer 0,
  // fingers 1 and up), wheel, typed text and keys go to the Runtime's event
  // system in screen pixels; returns false once the window was closed.
  bool PumpEvents();
  // Puts `text` on the system clipboard; false (with the reason logged) when SDL refuses.
  bool SetClipboardText(const std::string& text);

 protected:
  void Draw(const ui::DrawList& list) override;

 private:
  Vector2 ToScreen(float windowX, float windowY) const;
  struct State;
  std::unique_ptr<State> state_;
  bool ok_ = false;
  std::string error_;
};

// Rasterises `list` (at its screen size, cleared to its clear colour) into
// the catalogue texture `textureKey` of the Runtime (a render texture).
Result<void> RenderToTexture(engine::Runtime& runtime, TtfFonts& fonts, const ui::DrawList& list,
                             const std::string& textureKey);

// PNG files through SDL2_image. Save writes to a temporary file and renames
// it, so a failed write never leaves a partial file under `path`.
Result<void> SavePng(const ui::Pixels& pixels, const std::string& path);
Result<ui::Pixels> LoadPng(const std::string& path);

}  // namespace platform::render
