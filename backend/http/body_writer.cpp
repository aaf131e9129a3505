#include "backend/http/body_writer.h"

#include <fmt/format.h>

#include <cmath>

namespace backend::http {

void BodyWriter::String(std::string_view s) {
  text_ += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void BodyWriter::Number(double value, bool isFloat) {
  if (!std::isfinite(value)) {
    text_ += "null";  // JSON has no NaN or infinity
    return;
  }
  std::string s = isFloat ? fmt::format("{}", static_cast<float>(value)) : fmt::format("{}", value);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  text_ += s;
}

}  // namespace backend::http
