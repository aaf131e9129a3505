// A peer's test record text: whatever it holds, reading it never fails
// unsafely, and a record that reads writes back to a text that reads to the
// same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/serialize_extension.h"
#include "core/test_utility.h"
#include "fuzz/fuzz_support.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using core::SerializeExtension;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = SerializeExtension::DeserializeData<core::TestVariables>(text);
  if (!record) return 0;
  const std::string again = SerializeExtension::SerializeData(*record);
  auto reread = SerializeExtension::DeserializeData<core::TestVariables>(again);
  if (!reread || SerializeExtension::SerializeData(*reread) != again) std::abort();
  return 0;
}
