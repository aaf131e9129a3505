/*
 * Turns an animator description, read from JSON or built in code, into a checked controller that
 * animators then share read-only. Text is parsed by FromJsonText and handed to FromJson, which
 * resolves state and parameter names to indices and ends in Finish; code-built controllers enter
 * at Finish directly. Finish checks the data, computes the hashes and derives the per-state tables
 * that AnimatorCore steps by. The first problem found stops the load and comes back as an error
 * naming its place. The Find methods compare hashes, so they are of use only after Finish has
 * filled them in.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform::anim {

int32_t StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Bytes are read as unsigned so that those above 127 mix in the same way on every platform; a
  // signed char would sign-extend and flip the upper bits of h.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

namespace {

using platform::Error;
using platform::Fail;
using Json = nlohmann::json;

// The place comes first in the message, for example "layers[0].states[2]: empty name".
Error Bad(const std::string& where, const std::string& what) {
  return Fail("anim.controller", where + ": " + what);
}

// Reads an optional field of the given kind; a present field of another kind fails.
template <class T>
bool ReadOpt(const Json& obj, const char* key, T& out, std::string& err) {
  auto it = obj.find(key);
  // A missing or null field leaves out untouched, so the default already in the caller's struct
  // stands. err is written only on failure, which lets callers reuse one string for all reads.
  if (it == obj.end() || it->is_null()) return true;
  // bool has to be tested before the integral branch, because std::is_integral is true for bool as
  // well.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) { err = std::string(key) + " is not a bool"; return false; }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) { err = std::string(key) + " is not a text"; return false; }
  } else if constexpr (std::is_integral_v<T>) {
    // A number written as 1.0 is stored as floating point and is refused here, while the branch
    // below takes both 1 and 1.0 for a float.
    if (!it->is_number_integer()) { err = std::string(key) + " is not an integer"; return false; }
  } else {
    if (!it->is_number()) { err = std::string(key) + " is not a number"; return false; }
  }
  out = it->get<T>();
  return true;
}

// Spelling is matched exactly and t keeps its value on failure. FromJson passes an empty text when
// "type" is absent, so leaving it out is an error and does not fall back to Trigger.
bool ParseType(const std::string& s, ParameterType& t) {
  if (s == "trigger") t = ParameterType::Trigger;
  else if (s == "int") t = ParameterType::Int;
  else if (s == "bool") t = ParameterType::Bool;
  else if (s == "float") t = ParameterType::Float;
  else return false;
  return true;
}

bool ParseMode(const std::string& s, ConditionMode& m) {
  if (s == "if") m = ConditionMode::If;
  else if (s == "ifNot") m = ConditionMode::IfNot;
  else if (s == "greater") m = ConditionMode::Greater;
  else if (s == "less") m = ConditionMode::Less;
  else if (s == "equals") m = ConditionMode::Equals;
  else if (s == "notEqual") m = ConditionMode::NotEqual;
  else return false;
  return true;
}

// Floats take only Greater and Less. AnimatorCore::Holds compares Equals and NotEqual with the
// integer value alone, so letting them through for a float would test a value that SetFloat never
// writes.
bool ModeFits(ConditionMode m, ParameterType t) {
  bool flag = t == ParameterType::Trigger || t == ParameterType::Bool;
  if (m == ConditionMode::If || m == ConditionMode::IfNot) return flag;
  if (t == ParameterType::Float) return m == ConditionMode::Greater || m == ConditionMode::Less;
  // Only the four comparisons get this far: an Int accepts them all, a Trigger or Bool none.
  return t == ParameterType::Int;
}

}  // namespace

int AnimatorController::FindParameter(int32_t hash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

// The layer is checked here because AnimatorCore::HasState passes on whatever its caller gave. If
// several states match, the lowest index wins.
int AnimatorController::FindState(int layer, int32_t hash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  return -1;
}

// Works on its own copy, so a failure leaves no half-checked controller behind. Parameters are
// done before layers because conditions are checked against their types. Hashes, flags and tables
// are set afresh, so a controller that was finished before may be edited and passed in again.
platform::Result<std::shared_ptr<const AnimatorController>> AnimatorController::Finish(AnimatorController c) {
  for (size_t i = 0; i < c.parameters.size(); ++i) {
    auto& p = c.parameters[i];
    if (p.name.empty()) return Bad("parameters[" + std::to_string(i) + "]", "empty name");
    p.hash = StringToHash(p.name);
    // Hashes are compared, not texts, so two different names that collide are refused too;
    // FindParameter could only ever reach the first of them.
    for (size_t j = 0; j < i; ++j)
      if (c.parameters[j].hash == p.hash) return Bad("parameters[" + std::to_string(i) + "]", "duplicate name " + p.name);
  }
  if (c.layers.empty()) return Bad("layers", "no layer");
  // The condition loop below only ever sets these flags, so values left from an earlier Finish
  // must be cleared first.
  for (auto& p : c.parameters) p.inConditions = false;
  c.stepsResetTriggers = false;
  for (size_t li = 0; li < c.layers.size(); ++li) {
    auto& layer = c.layers[li];
    std::string where = "layers[" + std::to_string(li) + "]";
    if (layer.states.empty()) return Bad(where, "no state");
    if (layer.defaultState < 0 || layer.defaultState >= static_cast<int>(layer.states.size()))
      return Bad(where, "default state out of range");
    for (size_t si = 0; si < layer.states.size(); ++si) {
      auto& s = layer.states[si];
      std::string sw = where + ".states[" + std::to_string(si) + "]";
      if (s.name.empty()) return Bad(sw, "empty name");
      // The negated comparison also catches NaN, for which every comparison is false. Infinity
      // would pass it, hence the second test.
      if (!(s.length > 0) || !std::isfinite(s.length)) return Bad(sw, "length must be above 0");
      if (!(s.speed >= 0) || !std::isfinite(s.speed)) return Bad(sw, "speed must be 0 or more");
      s.shortNameHash = StringToHash(s.name);
      s.fullPathHash = StringToHash(layer.name + "." + s.name);
      for (size_t sj = 0; sj < si; ++sj)
        if (layer.states[sj].shortNameHash == s.shortNameHash) return Bad(sw, "duplicate name " + s.name);
      for (auto& e : s.events) {
        if (!(e.normalizedTime >= 0 && e.normalizedTime <= 1)) return Bad(sw, "event time outside 0..1");
        e.nameHash = StringToHash(e.name);
      }
      // FireEvents walks this list front to back, so its order is the order listeners hear. The
      // stable sort keeps events of equal time as written: A at 0.5, B at 0.2, C at 0.5 become B,
      // A, C. The range check above has already refused NaN, which would break the ordering a sort
      // relies on.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.normalizedTime < b.normalizedTime; });
    }
    int n = static_cast<int>(layer.states.size());
    for (size_t ti = 0; ti < layer.transitions.size(); ++ti) {
      auto& t = layer.transitions[ti];
      std::string tw = where + ".transitions[" + std::to_string(ti) + "]";
      // kAnyState is -1, so it has to be let through before the range test.
      if (t.from != TransitionDef::kAnyState && (t.from < 0 || t.from >= n)) return Bad(tw, "source out of range");
      if (t.to < 0 || t.to >= n) return Bad(tw, "destination out of range");
      // Holds is true for an empty condition list, so without an exit time such a transition would
      // be taken as soon as it was tried.
      if (t.conditions.empty() && !t.hasExitTime) return Bad(tw, "needs conditions or an exit time");
      if (t.hasExitTime && !(t.exitTime >= 0)) return Bad(tw, "exit time below 0");
      // The exits lists built below hold only a state's own transitions, so an any-state exit time
      // would never be looked for as a crossing.
      if (t.hasExitTime && t.from == TransitionDef::kAnyState) return Bad(tw, "any-state transition with exit time");
      if (!(t.offset >= 0)) return Bad(tw, "offset below 0");
      for (const auto& cond : t.conditions) {
        if (cond.parameter < 0 || cond.parameter >= static_cast<int>(c.parameters.size()))
          return Bad(tw, "condition parameter out of range");
        if (!ModeFits(cond.mode, c.parameters[cond.parameter].type))
          return Bad(tw, "condition mode does not fit parameter " + c.parameters[cond.parameter].name);
        // AnimatorCore settles its owed steps before a change only to parameters marked here, so a
        // missed mark would let those steps see the new value. A trigger counts under IfNot as
        // well, since Take resets the triggers of all conditions whatever their mode.
        ParameterDef& named = c.parameters[cond.parameter];
        named.inConditions = true;
        if (named.type == ParameterType::Trigger) c.stepsResetTriggers = true;
      }
    }
    // Any-state transitions are tried before the current state's own.
    std::stable_partition(layer.transitions.begin(), layer.transitions.end(),
                          [](const TransitionDef& t) { return t.from == TransitionDef::kAnyState; });
    // These tables hold positions in the transition list, so they can be built only after the
    // partition has moved it. With Idle as 0 and Attack as 1, the list Attack to Idle (exit time),
    // any to Attack becomes any to Attack, Attack to Idle; Idle then gets candidates 0, and Attack
    // gets candidates 0 and 1 with exits 1.
    for (size_t si = 0; si < layer.states.size(); ++si) {
      auto& s = layer.states[si];
      s.candidates.clear();
      s.exits.clear();
      for (size_t ti = 0; ti < layer.transitions.size(); ++ti) {
        const auto& t = layer.transitions[ti];
        const bool own = t.from == static_cast<int>(si);
        if (own || t.from == TransitionDef::kAnyState) s.candidates.push_back(static_cast<int>(ti));
        if (own && t.hasExitTime) s.exits.push_back(static_cast<int>(ti));
      }
      // Before its exit time an exit-time transition is neither taken at
      // the start of a step nor crossed in it, whatever its conditions.
      double below = s.events.empty() ? std::numeric_limits<double>::infinity()
                                      : -std::numeric_limits<double>::infinity();
      // With no events, no loop and own exit times 0.75 and 1.0, the bound ends at 0.75, and a
      // step ending at 0.5 only moves the playhead. No candidates leaves infinity; with events it
      // is already -infinity and min keeps it there.
      for (int ti : s.candidates) {
        const auto& t = layer.transitions[ti];
        // The first two kinds can be taken at the start of a step wherever the playhead is. A
        // looping state can meet a fractional exit time again in each cycle, so no single bound
        // would hold.
        if (t.from == TransitionDef::kAnyState || !t.hasExitTime || s.loop) {
          below = -std::numeric_limits<double>::infinity();
          break;
        }
        below = std::min(below, static_cast<double>(t.exitTime));
      }
      s.plainStepsBelow = below;
    }
  }
  return std::shared_ptr<const AnimatorController>(std::make_shared<AnimatorController>(std::move(c)));
}

// Reading order matters: conditions name parameters, and transitions and the default state name
// states, so each is read after what it refers to. Keys not looked up here are ignored.
platform::Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromJson(const Json& doc) {
  if (!doc.is_object()) return Bad("controller", "not an object");
  AnimatorController c;
  std::string err;
  auto params = doc.find("parameters");
  if (params != doc.end() && !params->is_null()) {
    if (!params->is_array()) return Bad("parameters", "not an array");
    for (size_t i = 0; i < params->size(); ++i) {
      const Json& p = (*params)[i];
      std::string where = "parameters[" + std::to_string(i) + "]";
      if (!p.is_object()) return Bad(where, "not an object");
      ParameterDef def;
      std::string type;
      if (!ReadOpt(p, "name", def.name, err) || !ReadOpt(p, "type", type, err)) return Bad(where, err);
      if (!ParseType(type, def.type)) return Bad(where, "unknown type '" + type + "'");
      bool ok = true;
      // The default must be of the parameter's own kind, so 1 is refused for a bool. A trigger's
      // "default" is not read at all and the trigger starts unset.
      switch (def.type) {
        case ParameterType::Int: ok = ReadOpt(p, "default", def.defaultInt, err); break;
        case ParameterType::Float: ok = ReadOpt(p, "default", def.defaultFloat, err); break;
        case ParameterType::Bool: ok = ReadOpt(p, "default", def.defaultBool, err); break;
        case ParameterType::Trigger: break;
      }
      if (!ok) return Bad(where, err);
      c.parameters.push_back(std::move(def));
    }
  }
  auto layers = doc.find("layers");
  if (layers == doc.end() || !layers->is_array()) return Bad("layers", "missing or not an array");
  for (size_t li = 0; li < layers->size(); ++li) {
    const Json& l = (*layers)[li];
    std::string where = "layers[" + std::to_string(li) + "]";
    if (!l.is_object()) return Bad(where, "not an object");
    LayerDef layer;
    if (!ReadOpt(l, "name", layer.name, err)) return Bad(where, err);
    // The name goes into each state's full path hash, so it is settled before Finish runs. A
    // second layer without a name becomes "Layer 1", after its index.
    if (layer.name.empty()) layer.name = li == 0 ? "Base Layer" : "Layer " + std::to_string(li);
    auto states = l.find("states");
    if (states == l.end() || !states->is_array()) return Bad(where + ".states", "missing or not an array");
    for (size_t si = 0; si < states->size(); ++si) {
      const Json& s = (*states)[si];
      std::string sw = where + ".states[" + std::to_string(si) + "]";
      if (!s.is_object()) return Bad(sw, "not an object");
      StateDef st;
      if (!ReadOpt(s, "name", st.name, err) || !ReadOpt(s, "length", st.length, err) ||
          !ReadOpt(s, "loop", st.loop, err) || !ReadOpt(s, "speed", st.speed, err))
        return Bad(sw, err);
      auto events = s.find("events");
      if (events != s.end() && !events->is_null()) {
        if (!events->is_array()) return Bad(sw + ".events", "not an array");
        for (const Json& e : *events) {
          if (!e.is_object()) return Bad(sw + ".events", "entry not an object");
          AnimationEventDef ev;
          if (!ReadOpt(e, "time", ev.normalizedTime, err) || !ReadOpt(e, "name", ev.name, err))
            return Bad(sw + ".events", err);
          if (ev.name.empty()) return Bad(sw + ".events", "event without a name");
          st.events.push_back(std::move(ev));
        }
      }
      layer.states.push_back(std::move(st));
    }
    // Looks into layer.states by reference, so it is called only once they are all read. Unknown
    // is -2 because -1 is kAnyState: a misspelled source would otherwise turn into a transition
    // from every state.
    auto stateIndex = [&](const std::string& name) {
      for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
      return -2;
    };
    std::string def;
    if (!ReadOpt(l, "defaultState", def, err)) return Bad(where, err);
    // Without a name the default stays at index 0, the first state listed.
    if (!def.empty()) {
      layer.defaultState = stateIndex(def);
      if (layer.defaultState < 0) return Bad(where, "unknown default state '" + def + "'");
    }
    auto transitions = l.find("transitions");
    if (transitions != l.end() && !transitions->is_null()) {
      if (!transitions->is_array()) return Bad(where + ".transitions", "not an array");
      for (size_t ti = 0; ti < transitions->size(); ++ti) {
        const Json& t = (*transitions)[ti];
        std::string tw = where + ".transitions[" + std::to_string(ti) + "]";
        if (!t.is_object()) return Bad(tw, "not an object");
        TransitionDef tr;
        std::string from, to;
        if (!ReadOpt(t, "from", from, err) || !ReadOpt(t, "to", to, err) || !ReadOpt(t, "offset", tr.offset, err) ||
            !ReadOpt(t, "canTransitionToSelf", tr.canTransitionToSelf, err))
          return Bad(tw, err);
        // "*" is tested first, so a state of that name cannot be given as a source.
        tr.from = from == "*" ? TransitionDef::kAnyState : stateIndex(from);
        if (tr.from == -2) return Bad(tw, "unknown source state '" + from + "'");
        tr.to = stateIndex(to);
        if (tr.to < 0) return Bad(tw, "unknown destination state '" + to + "'");
        // The field's presence is what makes this an exit-time transition; there is no separate
        // flag in the JSON. The contains test must come first, since operator[] on a const object
        // requires the key to exist.
        if (t.contains("exitTime") && !t["exitTime"].is_null()) {
          tr.hasExitTime = true;
          if (!ReadOpt(t, "exitTime", tr.exitTime, err)) return Bad(tw, err);
        }
        auto conds = t.find("conditions");
        if (conds != t.end() && !conds->is_null()) {
          if (!conds->is_array()) return Bad(tw + ".conditions", "not an array");
          for (const Json& cj : *conds) {
            if (!cj.is_object()) return Bad(tw + ".conditions", "entry not an object");
            std::string param, mode;
            Condition cond;
            if (!ReadOpt(cj, "parameter", param, err) || !ReadOpt(cj, "mode", mode, err) ||
                !ReadOpt(cj, "threshold", cond.threshold, err))
              return Bad(tw + ".conditions", err);
            // Condition starts at parameter 0, a valid index, so it is set to -1 for a failed
            // search to show.
            cond.parameter = -1;
            for (size_t pi = 0; pi < c.parameters.size(); ++pi)
              if (c.parameters[pi].name == param) cond.parameter = static_cast<int>(pi);
            if (cond.parameter < 0) return Bad(tw + ".conditions", "unknown parameter '" + param + "'");
            // Only the spelling is settled here; whether the mode suits the parameter's type is
            // left to Finish.
            if (!ParseMode(mode, cond.mode)) return Bad(tw + ".conditions", "unknown mode '" + mode + "'");
            tr.conditions.push_back(cond);
          }
        }
        layer.transitions.push_back(std::move(tr));
      }
    }
    c.layers.push_back(std::move(layer));
  }
  return Finish(std::move(c));
}

platform::Result<std::shared_ptr<const AnimatorController>> AnimatorController::FromJsonText(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value and not a throw, so it is
  // reported like any other load error. The nullptr means no parser callback.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Bad("controller", "malformed JSON");
  return FromJson(doc);
}

}  // namespace platform::anim
