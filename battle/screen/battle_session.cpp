#include "battle/screen/battle_session.h"

#include "battle/screen/tutorial_overlay.h"
#include "core/prefs_manager.h"
#include "platform/engine/game_object.h"

namespace battle::screen {

using platform::engine::GameObject;
using platform::engine::Runtime;

BattleSession::BattleSession(Runtime& client, const bot::BotMatchContent& content, LocalMatchOptions options)
    : client_(client), content_(content), options_(options) {
  StartMatch();
}

BattleSession::~BattleSession() {
  EndMatch();
  retired_.reset();
  match_.reset();
}

void BattleSession::StartMatch() {
  Runtime::Scope scope(client_);
  // The player's settings (damage numbers, music, sound) from the store.
  if (!core::PrefsManager::Instance()) GameObject::Create("PrefsManager")->AddComponent<core::PrefsManager>();
  screenObject_ = GameObject::Create("BattleUIManager");
  screen_ = screenObject_->AddComponent<BattleUIManager>();
  screen_->battleCompleted = [this](bool playAgain) {
    standing_ = screen_->resultContext;  // the streaks with this match's result
    BattleCompleted(playAgain);
  };
  screen_->userTrophy = options_.trophy;
  standing_.settings = options_.survey;
  standing_.trophy = options_.trophy;
  screen_->resultContext = standing_;
  match_ = std::make_unique<LocalBotMatch>(client_, content_, options_, screen_);
  screen_->Bind(match_.get());
  if (options_.tutorial) screenObject_->AddComponent<TutorialOverlay>(screen_, match_.get());
  ++matchesStarted_;
}

void BattleSession::EndMatch() {
  Runtime::Scope scope(client_);
  if (screen_) screen_->Bind(nullptr);
  if (screenObject_) GameObject::Destroy(screenObject_);
  screenObject_ = nullptr;
  screen_ = nullptr;
  if (match_) match_->Retire();
  retired_ = std::move(match_);
}

void BattleSession::BattleCompleted(bool playAgain) {
  if (playAgain) restart_ = true;
  else quit_ = true;
}

void BattleSession::Leave() {
  quit_ = true;
  if (match_) EndMatch();
}

void BattleSession::Frame(float dt) {
  if (retired_) {
    // The old match's objects went in the last client frame.
    retired_.reset();
    // The tutorial is played once; the next match is a plain one.
    options_.tutorial = false;
    if (!quit_) {
      options_.seed += 1;
      StartMatch();
    }
  }
  if (restart_ && !quit_) {
    // Swapped between frames: the button that asked is not running any more.
    restart_ = false;
    EndMatch();
  }
  if (match_) match_->ServerFrame(dt);
}

}  // namespace battle::screen
