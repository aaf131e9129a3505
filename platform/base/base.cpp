// Anchor for the header-only parts of the base layer.
#include "platform/base/binary.h"
#include "platform/base/math.h"
