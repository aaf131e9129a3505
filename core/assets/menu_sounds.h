// The menu's sounds over the audio manager: a clip at the menu's volume, or
// the error sound; nothing while there is no audio manager.
#pragma once

#include "core/services/sounds.h"

namespace core {

MenuSounds& AudioMenuSounds();

}  // namespace core
