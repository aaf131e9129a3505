// The pool templates of the objects the attack kinds throw, which the enemy
// layer's pool files name but cannot build: each carries the component that
// takes its spawn hook, its trigger box and its graphics children. Passed
// to the pool profiles' loader as its extra templates.
#pragma once

#include <map>
#include <string>

#include "battle/enemies/object_pooler.h"

namespace battle::abilities {

std::map<std::string, enemies::PoolTemplate> ThrownObjectTemplates();

}  // namespace battle::abilities
