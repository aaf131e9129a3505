// Scenes: a registry of builders by build index (0, 1, ...). Loading a scene
// runs its builder, which creates the scene's objects. A single (non-additive)
// load first destroys every object of the loaded scenes except the persistent
// ones (DontDestroyOnLoad); an additive load keeps them. Objects created while
// a builder runs belong to the scene being built; other new objects go to the
// active scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::engine {

class Runtime;

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Runtime&)>;

// An asynchronous load. Its progress reaches 0.9 in the scene step of the
// first frame after the request. If allowSceneActivation is true then, the
// scene is activated in that same step (old scene destroyed, builder run),
// progress becomes 1 and isDone true; otherwise it holds at 0.9 and activates
// in the first frame's scene step after activation is allowed. Loads
// requested together run one after another in request order.
class SceneLoadOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation() const { return allow_; }
  void SetAllowSceneActivation(bool allow) { allow_ = allow; }
  int sceneIndex() const { return index_; }
  // Called once, on the main thread, when the scene is active; at once when
  // already done.
  void AddCompletionListener(std::function<void()> listener);

 private:
  friend class SceneManager;
  int index_ = -1;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  float progress_ = 0;
  bool allow_ = true;
  bool done_ = false;
  std::vector<std::function<void()>> listeners_;
};

class SceneManager {
 public:
  // Registers a scene; returns its build index.
  int AddScene(std::string name, SceneBuilder builder);
  int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
  // Name of a registered scene ("" when out of range).
  const std::string& SceneName(int index) const;
  // Build index of the first scene with that name, -1 when none.
  int SceneIndex(const std::string& name) const;

  // Loads now: returns false (logged) for an unknown index.
  bool LoadScene(int index, LoadSceneMode mode = LoadSceneMode::Single);
  // Null (logged) for an unknown index.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the objects of a loaded scene (the latest load of that index).
  // The last loaded scene cannot be unloaded; returns false then and for a
  // scene that is not loaded.
  bool UnloadScene(int index);

  // Build index of the active scene, -1 before any load.
  int activeSceneIndex() const;
  // Makes a loaded scene active; false when it is not loaded.
  bool SetActiveScene(int index);
  bool IsLoaded(int index) const;
  // Build indexes of the loaded scenes in load order.
  std::vector<int> loadedScenes() const;

 private:
  friend class Runtime;
  friend class GameObject;
  explicit SceneManager(Runtime& runtime) : runtime_(runtime) {}

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct Loaded {
    int handle;
    int index;
  };
  // Handle new objects go to: the scene being built, else the active scene.
  int TargetSceneHandle();
  void Activate(int index, LoadSceneMode mode);
  // Runs once per frame: advances the front asynchronous load.
  void UpdateAsyncLoads();

  Runtime& runtime_;
  std::vector<SceneEntry> scenes_;
  std::vector<Loaded> loaded_;
  int activeHandle_ = 0;
  int buildingHandle_ = 0;
  int nextHandle_ = 1;
  std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
};

// Handle of the set of persistent objects (kept across loads).
inline constexpr int kPersistentSceneHandle = -1;

}  // namespace platform::engine
