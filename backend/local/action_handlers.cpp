/*
 * Joins the route files' rows into one list and indexes it by path for lookup. Both tables are
 * function-local statics built on first use, and HandlerOf builds on ActionHandlers.
 */
#include "backend/local/action_handlers.h"

#include <map>
#include <stdexcept>

namespace backend::local {

const std::vector<HandlerRow>& ActionHandlers() {
  static const std::vector<HandlerRow> rows = [] {
    std::vector<HandlerRow> all;
    for (auto part : {PlayerHandlers, MenuHandlers, DayHandlers}) {
      for (const HandlerRow& row : part()) all.push_back(row);
    }
    return all;
  }();
  return rows;
}

const HandlerRow* HandlerOf(std::string_view route) {
  static const std::map<std::string_view, const HandlerRow*, std::less<>> byPath = [] {
    std::map<std::string_view, const HandlerRow*, std::less<>> map;
    // The map stores pointers into the static vector, which must not change once built.
    for (const HandlerRow& row : ActionHandlers()) {
      const std::string_view path = backend::http::Path(row.action);
      if (!map.emplace(path, &row).second) {
        // A throw leaves the static uninitialised, so the next call builds the map again and
        // throws again.
        throw std::logic_error("two local handlers for \"" + std::string(path) + "\": " +
                               std::string(backend::http::Name(map[path]->action)) + " and " +
                               std::string(backend::http::Name(row.action)));
      }
    }
    return map;
  }();
  const auto it = byPath.find(route);
  return it == byPath.end() ? nullptr : it->second;
}

}  // namespace backend::local
