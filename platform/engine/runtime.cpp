#include "platform/engine/runtime.h"
