/*
 * Keeps a table of scene builders and turns load requests into loaded scenes. Immediate and queued
 * loads both end in Activate, which clears old scenes if asked, hands out a new handle and runs
 * the builder. Objects are grouped by that handle, not by build index, so one scene can be loaded
 * twice at once.
 */
#include "platform/engine/scene.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/detail/runtime_impl.h"

namespace platform::engine {

void SceneLoadOperation::AddCompletionListener(std::function<void()> listener) {
  if (!listener) return;
  // A late listener runs here, since the list is gone through once, when the load completes.
  if (done_) {
    GuardedCall("scene load listener", listener);
    return;
  }
  listeners_.push_back(std::move(listener));
}

int SceneManager::AddScene(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(scenes_.size()) - 1;
}

const std::string& SceneManager::SceneName(int index) const {
  // Static, so the returned reference outlives the call. A reference to a registered name lasts
  // only until AddScene reallocates scenes_.
  static const std::string empty;
  if (index < 0 || index >= sceneCountInBuildSettings()) return empty;
  return scenes_[static_cast<size_t>(index)].name;
}

int SceneManager::SceneIndex(const std::string& name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

int SceneManager::TargetSceneHandle() { return buildingHandle_ != 0 ? buildingHandle_ : activeHandle_; }

bool SceneManager::LoadScene(int index, LoadSceneMode mode) {
  if (index < 0 || index >= sceneCountInBuildSettings()) {
    platform::log::Error("engine: no scene with build index {}", index);
    return false;
  }
  Activate(index, mode);
  return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index, LoadSceneMode mode) {
  if (index < 0 || index >= sceneCountInBuildSettings()) {
    platform::log::Error("engine: no scene with build index {}", index);
    return nullptr;
  }
  auto op = std::make_shared<SceneLoadOperation>();
  op->index_ = index;
  op->mode_ = mode;
  pending_.push_back(op);
  return op;
}

// Uses index unchecked, so callers must have validated it.
void SceneManager::Activate(int index, LoadSceneMode mode) {
  auto& impl = *runtime_.impl_;
  if (mode == LoadSceneMode::Single) {
    // Everything but the persistent set goes, including objects made before
    // any scene was loaded (handle 0).
    std::vector<int> handles{0};
    for (const auto& l : loaded_) handles.push_back(l.handle);
    for (int h : handles) impl.DestroyRootsOf(h);
    for (int h : handles) impl.roots.erase(h);
    loaded_.clear();
  }
  int handle = nextHandle_++;
  loaded_.push_back({handle, index});
  // Handle 0 means no scene yet, so a first additive load also becomes active. Later additive
  // loads leave the active scene alone.
  if (mode == LoadSceneMode::Single || activeHandle_ == 0) activeHandle_ = handle;
  // A builder may load another scene; restoring the old value sends its remaining objects back to
  // its own scene.
  int previousBuilding = buildingHandle_;
  buildingHandle_ = handle;
  // Copied because a builder that calls AddScene can reallocate scenes_ while it runs.
  SceneBuilder builder = scenes_[static_cast<size_t>(index)].builder;
  if (builder) GuardedCall("scene builder", [&] { builder(runtime_); });
  buildingHandle_ = previousBuilding;
}

bool SceneManager::UnloadScene(int index) {
  if (loaded_.size() <= 1) return false;
  auto it = std::find_if(loaded_.rbegin(), loaded_.rend(), [&](const Loaded& l) { return l.index == index; });
  if (it == loaded_.rend()) return false;
  int handle = it->handle;
  // A reverse iterator's base() is one past its element, hence the next. With indexes 0, 2, 2,
  // unloading 2 erases the last entry.
  loaded_.erase(std::next(it).base());
  runtime_.impl_->DestroyRootsOf(handle);
  runtime_.impl_->roots.erase(handle);
  // At least one scene remains after the size check, so back() is valid.
  if (activeHandle_ == handle) activeHandle_ = loaded_.back().handle;
  return true;
}

int SceneManager::activeSceneIndex() const {
  for (const auto& l : loaded_)
    if (l.handle == activeHandle_) return l.index;
  return -1;
}

bool SceneManager::SetActiveScene(int index) {
  for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
    if (it->index == index) {
      activeHandle_ = it->handle;
      return true;
    }
  return false;
}

bool SceneManager::IsLoaded(int index) const {
  return std::any_of(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.index == index; });
}

std::vector<int> SceneManager::loadedScenes() const {
  std::vector<int> out;
  for (const auto& l : loaded_) out.push_back(l.index);
  return out;
}

void SceneManager::UpdateAsyncLoads() {
  if (pending_.empty()) return;
  std::shared_ptr<SceneLoadOperation> op = pending_.front();
  if (op->progress_ < 0.9f) op->progress_ = 0.9f;
  // A held load stays at the front and blocks those queued behind it.
  if (!op->allow_) return;
  pending_.erase(pending_.begin());
  Activate(op->index_, op->mode_);
  op->progress_ = 1.0f;
  op->done_ = true;
  // Moved out so the captures are freed on return, even if a listener holds the operation itself.
  auto listeners = std::move(op->listeners_);
  op->listeners_.clear();
  for (auto& l : listeners) GuardedCall("scene load listener", l);
}

}  // namespace platform::engine
