// A scripted player for the battle tutorial: each call looks at what the
// tutorial shows and enables and does the one thing it asks for (the start
// or next button, the scripted merge, the highlighted power-up, the hero
// spell, or a summon). Headless runs of the tutorial play with it; how a
// press is made (screen taps, or the match's requests) is the caller's.
#pragma once

#include <string>

namespace battle::screen {

class LocalBotMatch;

class TutorialScriptedPlayer {
 public:
  class Hands {
   public:
    virtual ~Hands() = default;
    virtual void Start() = 0;
    virtual void Next() = 0;
    virtual void Summon() = 0;
    // A drag of the unit on `fromTower` onto `toTower` (own board).
    virtual void Merge(int fromTower, int toTower) = 0;
    virtual void UpgradeHighlighted() = 0;
    virtual void HeroSpell() = 0;
  };

  TutorialScriptedPlayer(LocalBotMatch& match, Hands& hands) : match_(match), hands_(hands) {}
  // One press, or none; returns its name ("" for none).
  std::string Act();

 private:
  LocalBotMatch& match_;
  Hands& hands_;
};

// Hands that press through the match's requests (what the screen's buttons call).
class RequestHands : public TutorialScriptedPlayer::Hands {
 public:
  explicit RequestHands(LocalBotMatch& match) : match_(match) {}
  void Start() override;
  void Next() override;
  void Summon() override;
  void Merge(int fromTower, int toTower) override;
  void UpgradeHighlighted() override;
  void HeroSpell() override;

 private:
  LocalBotMatch& match_;
};

}  // namespace battle::screen
