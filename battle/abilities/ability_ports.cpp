#include "battle/abilities/ability_ports.h"

namespace battle::abilities {

namespace {
template <class T>
T& Or(T* p) {
  static T none;
  return p ? *p : none;
}
}  // namespace

TargetLists& AbilityContext::Targets() const { return Or(targets); }
AbilityRandom& AbilityContext::Random() const { return Or(random); }
AbilityMatch& AbilityContext::Match() const { return Or(match); }
AbilityStatistics& AbilityContext::Statistics() const { return Or(statistics); }
AbilityNetwork& AbilityContext::Network() const { return Or(network); }
AbilityEffects& AbilityContext::Effects() const { return Or(effects); }

const AbilityContext& AbilityContext::Default() {
  static const AbilityContext context;
  return context;
}

}  // namespace battle::abilities
