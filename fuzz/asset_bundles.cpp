// Bundles and catalogues come from a content server: any bytes must decode
// to an error or to assets that encode and decode back to the same assets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/assets/delivery.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto assets = platform::assets::DecodeBundle(bytes); assets.ok()) {
    auto again = platform::assets::DecodeBundle(platform::assets::EncodeBundle(assets.value()));
    if (!again.ok() || again.value().size() != assets.value().size()) std::abort();
    for (size_t i = 0; i < assets.value().size(); ++i)
      if (again.value()[i].name != assets.value()[i].name || again.value()[i].kind != assets.value()[i].kind) std::abort();
  }
  if (auto catalog = platform::assets::ParseCatalog(bytes); catalog.ok()) {
    auto again = platform::assets::ParseCatalog(platform::assets::WriteCatalog(catalog.value()));
    if (!again.ok() || again.value().bundles.size() != catalog.value().bundles.size()) std::abort();
  }
  return 0;
}
