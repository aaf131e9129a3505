// Shared test helpers: a stepped Runtime bound on the test thread and a
// behaviour that records its life-cycle calls.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"

namespace platform::engine::enginetest {

using Log = std::vector<std::string>;

class Recorder : public Behaviour {
 public:
  Recorder(Log& log, std::string id) : log_(log), id_(std::move(id)) {}
  // Optional hooks, run inside the matching callback; an empty one is skipped.
  std::function<void()> onAwake, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDestroy;

 protected:
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", {}); }
  void Start() override { Note("Start", onStart); }
  void Update() override { Note("Update", onUpdate); }
  void FixedUpdate() override { Note("FixedUpdate", onFixedUpdate); }
  void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
  void OnDisable() override { Note("OnDisable", {}); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }

 private:
  // The entry is logged before the hook runs, so it stands even if the hook throws, and anything
  // the hook logs comes after it.
  void Note(const char* what, const std::function<void()>& then) {
    log_.push_back(id_ + ":" + what);
    if (then) then();
  }
  // Held by reference, so the log has to outlive the recorder.
  Log& log_;
  std::string id_;
};

// A fixed seed and a constant clock keep runs repeatable.
inline RuntimeOptions SteppedOptions() {
  RuntimeOptions o;
  o.randomSeed = 1234;
  o.epochClock = [] { return int64_t{1'700'000'000'000}; };
  return o;
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : runtime(SteppedOptions()), scope(runtime) {}
  Log log;  // before the Runtime: its teardown still calls OnDestroy
  Runtime runtime;
  // Declared after the Runtime it is built from, so it is destroyed first.
  Runtime::Scope scope;
};

}  // namespace platform::engine::enginetest
