/*
 * Holds the shared do-nothing services and the shared default context. The header's accessors come
 * here when a member is null; each function-local static is built once, on first use, and every
 * later caller gets that same object.
 */
#include "battle/abilities/ability_ports.h"

namespace battle::abilities {

namespace {
template <class T>
T& None() {
  static T none;
  return none;
}
}  // namespace

TargetLists& AbilityContext::NoTargets() { return None<TargetLists>(); }
AbilityRandom& AbilityContext::NoRandom() { return None<AbilityRandom>(); }
AbilityMatch& AbilityContext::NoMatch() { return None<AbilityMatch>(); }
AbilityStatistics& AbilityContext::NoStatistics() { return None<AbilityStatistics>(); }
AbilityNetwork& AbilityContext::NoNetwork() { return None<AbilityNetwork>(); }
AbilityEffects& AbilityContext::NoEffects() { return None<AbilityEffects>(); }

const AbilityContext& AbilityContext::Default() {
  static const AbilityContext context;
  return context;
}

}  // namespace battle::abilities
