// A hint that memory will be read soon, for passes that walk objects spread
// over the heap (behaviours, tweens): asking for the next one while the
// current one runs hides the wait for memory. It changes no result.
#pragma once

namespace platform {

// Asks for the cache lines holding `bytes` bytes from `p` (up to 128).
inline void PrefetchForRead(const void* p, unsigned bytes = 64) {
#if defined(__GNUC__) || defined(__clang__)
  const char* c = static_cast<const char*>(p);
  __builtin_prefetch(c, 0, 3);
  if (bytes > 64) __builtin_prefetch(c + 64, 0, 3);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace platform
