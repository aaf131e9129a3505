// Small pieces of the main menu: the tips shown while matchmaking searches,
// a scroll view inside the swiped menu that hands cross drags to its parent
// and tells the menu which way a drag went, the colour code of the news and
// mail texts, the favourite unit or hero render switch, and the chests
// button's placeholder behaviour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
class Text;
}

namespace client {
class MatchMakingSearchPanel;
}

namespace menu::shell {

class UIManager;

class TipsAndTricksPanel final : public platform::engine::Behaviour {
 public:
  // A random tip (uniform over the list); nothing shows without tips.
  void SetTextArea();
  // The arrow buttons: click sound, one tip back or forward, wrapping.
  void PreviousTips();
  void NextTips();

  platform::ui::Text* textArea = nullptr;
  int currentTipIndex = 0;
  // The lobby's tips (ResourceManager.TipsAndTricks).
  std::vector<std::string> tips;

 private:
  void ShowTip();
};

// The tips of the matchmaking search: a panel on the searching view's tips
// area with its arrow buttons ("PreviousTip", "NextTip"), showing a random
// tip of `lobbyTips` (read afresh) each time the view opens.
TipsAndTricksPanel& PlaceTipsAndTricks(client::MatchMakingSearchPanel& view,
                                       std::function<std::vector<std::string>()> lobbyTips);

// A scroll view inside the menu's page strip. A drag along an axis it does
// not scroll belongs to its parent view (the strip); the menu's three drag
// flags say whether the strip slides left or right or a list scrolls.
class NestedScroll final : public platform::ui::ScrollRect {
 public:
  // The enclosing scroll view (unset: the nearest one among the parents,
  // found when the view starts; none: the view has no parent).
  platform::ui::ScrollRect* parentScrollRect = nullptr;
  // The menu's flags this view writes (the menu controller's by default).
  bool *slideLeft = nullptr, *slideRight = nullptr, *verticalScroll = nullptr;
  void WriteFlagsTo(UIManager& menu);
  bool routingToParent() const { return _routeToParent; }

  void OnInitializePotentialDrag(platform::ui::PointerEventData& data) override;
  void OnBeginDrag(platform::ui::PointerEventData& data) override;
  void OnDrag(platform::ui::PointerEventData& data) override;
  void OnEndDrag(platform::ui::PointerEventData& data) override;

  // A scroll view of the pages' kind (platform::ui::AddPageScroll) that
  // routes its cross drags itself.
  static NestedScroll& AddTo(platform::ui::RectTransform& view, platform::ui::RectTransform& content);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Set(bool* flag, bool value) {
    if (flag) *flag = value;
  }
  bool _routeToParent = false;
};

struct ColorHelper {
  // "#RRGGBB" in upper-case hexadecimal; each channel is kept to 0..255.
  static std::string RGBToHex(int32_t r, int32_t g, int32_t b);
};

class MainMenuFavUnit final : public platform::engine::Behaviour {
 public:
  // Hides every render, then shows the chosen one; an index outside the
  // list shows none, with a diagnostic.
  void ChangeFavoriteUnit(int unitIndex);
  void ChangeHeroRender(int heroIndex);
  void CloseAllInfoRenders();
  std::vector<platform::engine::GameObject*> Units, Heroes;
};

// The chests button's behaviour: it does nothing of its own.
class ChestsMenuButton final : public platform::engine::Behaviour {};

}  // namespace menu::shell
