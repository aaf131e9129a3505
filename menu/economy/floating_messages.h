// The menu's floating messages: one message object per name of the
// FloatingTextManager's list, on a canvas of its own above the menu's
// popups. A shown message pops up with the free text it was given, or its
// own wording, rises a little and fades out; a repeat restarts the one
// object instead of stacking a second copy.
//
// Objects: "FloatingTextCanvas/FloatingTexts/<NAME>" (a backing box with a
// "Text" label).
#pragma once

#include <array>
#include <string>

#include "meta/economy/floating_text.h"
#include "platform/engine/behaviour.h"

namespace platform::ui {
class Text;
}

namespace menu::economy {

class FloatingMessages final : public platform::engine::Behaviour {
 public:
  static constexpr int kSortingOrder = 60;
  static constexpr float kShowSeconds = 2.0f, kFadeSeconds = 0.4f, kRise = 60;

  // Builds the message objects (hidden) and listens to the Runtime's manager.
  void Build();
  // A message's own wording (localised), used when it is shown without text.
  static std::string Wording(meta::economy::FloatingTextName name);

  platform::engine::GameObject* MessageObject(meta::economy::FloatingTextName name) const;
  platform::ui::Text* MessageText(meta::economy::FloatingTextName name) const;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  struct Message {
    platform::engine::GameObject* object = nullptr;
    platform::ui::Text* text = nullptr;
    float shownFor = 0;
  };
  void Show(meta::economy::FloatingTextName name, const std::string& text);
  void Place(Message& message);

  std::array<Message, meta::economy::kFloatingTextNames> messages_{};
  int subscription_ = 0;
};

// The floating messages of the menu scene on the current Runtime.
FloatingMessages* BuildFloatingMessages(platform::engine::Runtime& runtime);

}  // namespace menu::economy
