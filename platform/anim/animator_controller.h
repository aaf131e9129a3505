// The description an animator plays: parameters, layers, states with their
// lengths and events, and transitions between states. It is data (loaded from
// JSON or built in code), shared read-only by every animator that uses it.
//
// JSON form:
//   {
//     "parameters": [ {"name": "Attack", "type": "trigger"},
//                     {"name": "AttackType", "type": "int", "default": 0} ],
//     "layers": [ {
//       "name": "Base Layer", "defaultState": "Idle",
//       "states": [ {"name": "Idle", "length": 1, "loop": true},
//                   {"name": "Attack", "length": 1, "speed": 1,
//                    "events": [ {"time": 0.5, "name": "Fire"} ]} ],
//       "transitions": [
//         {"from": "*", "to": "Attack", "conditions": [ {"parameter": "Attack", "mode": "if"} ]},
//         {"from": "Attack", "to": "Idle", "exitTime": 1.0} ] } ]
//   }
// Parameter types: "trigger", "int", "bool", "float". Condition modes: "if",
// "ifNot" (bool and trigger), "greater", "less", "equals", "notEqual" (int and
// float; "threshold" is the value compared with). "from": "*" is any state.
// A transition may carry "offset" (normalized start time in the destination)
// and "canTransitionToSelf" (any-state transitions only, default false).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/result.h"

namespace platform::anim {

// Stable 32-bit hash of a state or parameter name (FNV-1a); the same on every
// run and every machine, so hashes may be stored and sent.
int32_t StringToHash(std::string_view name);

enum class ParameterType { Trigger, Int, Bool, Float };

struct ParameterDef {
  std::string name;
  int32_t hash = 0;
  ParameterType type = ParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  // Filled by Finish: some transition's condition names it, so steps read it
  // (and reset it, a trigger, when they take that transition).
  bool inConditions = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct Condition {
  int parameter = 0;  // index into AnimatorController::parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimationEventDef {
  float normalizedTime = 0;  // 0..1 within one cycle of the state
  std::string name;
  int32_t nameHash = 0;
};

struct StateDef {
  std::string name;
  int32_t shortNameHash = 0;  // hash of name
  int32_t fullPathHash = 0;   // hash of "<layer name>.<name>"
  float length = 1;           // seconds of one cycle at speed 1; > 0
  bool loop = false;
  float speed = 1;            // the state's own multiplier; >= 0
  std::vector<AnimationEventDef> events;  // sorted by normalizedTime
  // Filled by Finish, indices into the layer's transitions in their order:
  // those that may be taken from this state (the any-state ones and its
  // own), and its own with an exit time.
  std::vector<int> candidates;
  std::vector<int> exits;
  // Filled by Finish: while a step ends below this normalized time, it only
  // moves the playhead (no event to fire, no transition to take): infinity
  // when nothing can leave the state, the earliest exit time when only its
  // own exit-time transitions can (not looping), -infinity otherwise.
  double plainStepsBelow = 0;
};

struct TransitionDef {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index in the layer, or kAnyState
  int to = 0;
  std::vector<Condition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state
  float offset = 0;    // normalized time the destination starts at
  bool canTransitionToSelf = false;
};

struct LayerDef {
  std::string name;
  std::vector<StateDef> states;
  int defaultState = 0;
  std::vector<TransitionDef> transitions;  // tried in this order, any-state ones first
};

class AnimatorController {
 public:
  std::vector<ParameterDef> parameters;
  std::vector<LayerDef> layers;
  // Filled by Finish: some trigger is in a condition, so steps may reset it.
  bool stepsResetTriggers = false;

  // Reads the JSON form above; names are checked (unknown state or parameter,
  // duplicate names, length <= 0, a transition with neither conditions nor
  // exit time) and a failure names the offending field.
  static platform::Result<std::shared_ptr<const AnimatorController>> FromJson(const nlohmann::json& doc);
  static platform::Result<std::shared_ptr<const AnimatorController>> FromJsonText(std::string_view text);

  // Checks a controller built in code and fills in hashes and event order.
  static platform::Result<std::shared_ptr<const AnimatorController>> Finish(AnimatorController controller);

  int FindParameter(int32_t hash) const;  // index or -1
  int FindState(int layer, int32_t hash) const;  // matches short or full hash; -1 when absent
};

}  // namespace platform::anim
