#include "platform/tween/store.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define MTD_STORE_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MTD_STORE_POISONS 1
#endif
#endif
#ifdef MTD_STORE_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace platform::tween::detail {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizes = kStoreLargest / kGrain;

struct Free {
  Free* next;
};

// Each size's list of free blocks on this thread. Plain values, so they
// stay readable while the thread ends.
constinit thread_local Free* tFree[kSizes] = {};
// Set once this thread's lists will be handed back at its end; cleared
// again when that happened, after which blocks go straight to the heap.
constinit thread_local bool tKept = false;
constinit thread_local bool tEnded = false;

// A block kept on a list is poisoned under the address sanitizer past its
// link, so a use of a freed tween is still reported; the link itself stays
// readable, for the leak checker does not follow pointers through poisoned
// memory and would call every block behind a list's head a leak.
void Hide(Free* f, std::size_t bytes) {
#ifdef MTD_STORE_POISONS
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(f) + sizeof(Free), bytes - sizeof(Free));
#else
  (void)f;
  (void)bytes;
#endif
}
void Show(void* p, std::size_t bytes) {
#ifdef MTD_STORE_POISONS
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p;
  (void)bytes;
#endif
}

struct HandBack {
  bool armed = false;
  ~HandBack() {
    tKept = false;
    tEnded = true;
    for (std::size_t s = 0; s < kSizes; ++s) {
      const std::size_t bytes = (s + 1) * kGrain;
      Free* f = tFree[s];
      tFree[s] = nullptr;
      while (f) {
        Show(f, bytes);
        Free* next = f->next;
        ::operator delete(f);
        f = next;
      }
    }
  }
};
thread_local HandBack tHandBack;

std::size_t SizeOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

}  // namespace

void* StoreTake(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kStoreLargest) return ::operator new(bytes);
  const std::size_t s = SizeOf(bytes);
  const std::size_t rounded = (s + 1) * kGrain;
  if (Free* f = tFree[s]) {
    Show(f, sizeof(Free));
    tFree[s] = f->next;
    Show(f, rounded);
    return f;
  }
  return ::operator new(rounded);
}

void StoreGive(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kStoreLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t s = SizeOf(bytes);
  const std::size_t rounded = (s + 1) * kGrain;
  if (!tKept) {
    if (tEnded) {
      ::operator delete(block);
      return;
    }
    // Takes the hand-back's place in this thread's end.
    tHandBack.armed = true;
    tKept = true;
  }
  Free* f = static_cast<Free*>(block);
  f->next = tFree[s];
  tFree[s] = f;
  Hide(f, rounded);
}

}  // namespace platform::tween::detail
