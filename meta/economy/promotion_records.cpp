// The promotion object of the backend as a record. Every key is optional; a
// value of the wrong kind reads as the default and is logged with its key,
// so one bad field does not lose the offer.
#include <string_view>

#include "core/event_logger.h"
#include "meta/economy/promotion_manager.h"

namespace meta::economy {

namespace {

using json = nlohmann::json;

// Typed lookups over one JSON object, with `where` as the prefix that places a log line in the
// data. It holds the object by reference, so the JSON must outlive the reader; nested readers
// extend the prefix, giving for example `promotion "p1": "reward": chest: "amount" is not a
// number: read as its default`.
struct Reader {
  const json& object;
  std::string where;

  // An absent key, a JSON null and a non-object all come back as null, so the typed readers fall
  // back without logging; `Bad` is kept for a value that is present but of the wrong kind.
  const json* Find(const char* key) const {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
  }
  void Bad(const char* key, const char* kind) const {
    core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error, "PromotionManager",
                                  where + "\"" + key + "\" is not " + kind + ": read as its default");
  }
  template <class T>
  T Number(const char* key, T fallback = 0) const {
    const json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_number() && !v->is_boolean()) {
      Bad(key, "a number");
      return fallback;
    }
    // A fraction is cut when T is an integer: 2.7 read as int32_t gives 2.
    return v->get<T>();
  }
  bool Flag(const char* key) const {
    const json* v = Find(key);
    if (!v) return false;
    if (!v->is_boolean()) {
      Bad(key, "a flag");
      return false;
    }
    return v->get<bool>();
  }
  std::string Text(const char* key) const {
    const json* v = Find(key);
    if (!v) return {};
    if (!v->is_string()) {
      Bad(key, "a text");
      return {};
    }
    return v->get<std::string>();
  }
  // Elements of the array at `key`; none when absent or not an array.
  const json& Array(const char* key) const {
    // Static because the function returns a reference, which callers iterate after the call has
    // ended.
    static const json empty = json::array();
    const json* v = Find(key);
    if (!v) return empty;
    if (!v->is_array()) {
      Bad(key, "an array");
      return empty;
    }
    return *v;
  }
};

UserPromotionCards Card(const json& entry, const std::string& where) {
  const Reader r{entry, where};
  UserPromotionCards card;
  card.id = r.Text("id");
  // A card with an id gets -1 and its "rarity" key is not even looked at; without an id, a missing
  // rarity reads as 0, not as the struct's -1.
  card.rarity = card.id.empty() ? r.Number<int32_t>("rarity") : -1;
  card.amount = r.Number<int32_t>("amount");
  return card;
}

}  // namespace

UserPromotions ParsePromotion(const json& promotionToken) {
  const Reader r{promotionToken, "promotion: "};
  UserPromotions p;
  p.id = r.Text("id");
  // The id is read first so that later log lines can name the promotion.
  const Reader named{promotionToken, "promotion \"" + p.id + "\": "};
  p.expireDate = named.Number<int64_t>("expire_date");
  p.price = named.Number<float>("price");
  p.title = named.Text("title");
  p.discountRate = named.Number<int32_t>("discount_rate");
  // Nothing is read from the backend here: a freshly parsed record starts unclaimed.
  p.claimed = false;
  if (named.Find("popup_type")) p.popupType = static_cast<PromotionPopupType>(named.Number<int32_t>("popup_type"));
  p.type = named.Number<int32_t>("type");
  p.priority = named.Number<int32_t>("priority");
  p.issueDate = named.Number<int64_t>("issued_at");
  p.seen = named.Flag("seen");
  p.valueMultiplier = named.Number<int32_t>("value_multiplier");
  p.shopBanner = named.Text("shop_banner_asset");
  p.popUpBanner = named.Text("popup_banner_asset");
  p.miniIcon = named.Text("mini_banner_asset");
  p.promotionLayout = static_cast<PromotionLayout>(named.Number<int32_t>("layout_index"));
  // The flag comes from the id's second underscore-separated piece. In "ability_new-legendary_17"
  // the underscores are at 7 and 21, so 13 characters from 8 give "new-legendary" and the flag is
  // set. Without a second underscore the piece runs to the end; without any, the flag stays false.
  if (p.type == 3) {
    const auto first = p.id.find('_');
    if (first != std::string::npos) {
      const auto second = p.id.find('_', first + 1);
      const std::string_view piece = std::string_view(p.id).substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      p.isFirstAbility = piece == "new-legendary" || piece == "8-legendary";
    }
  }
  // All or nothing: [1, 2, "x"] logs once and leaves the list empty, and 3.0 is refused too
  // because it is stored as a float.
  for (const auto& d : named.Array("display")) {
    if (!d.is_number_integer()) {
      named.Bad("display", "an array of whole numbers");
      p.promotionDisplay.clear();
      break;
    }
    p.promotionDisplay.push_back(d.get<int32_t>());
  }
  const json* reward = named.Find("reward");
  // An absent or null reward is accepted quietly and leaves zero amounts and empty lists.
  if (reward && !reward->is_object()) named.Bad("reward", "an object");
  if (reward && reward->is_object()) {
    const Reader rw{*reward, named.where + "\"reward\": "};
    auto& out = p.userPromotionReward;
    out.gold = rw.Number<int32_t>("gold");
    out.gem = rw.Number<int32_t>("gem");
    out.token = rw.Number<int32_t>("token");
    for (const auto& c : rw.Array("chests")) {
      const Reader cr{c, rw.where + "chest: "};
      // Filled by position, so the order must match the fields of UserPromotionChests.
      out.userPromotionChest.push_back({cr.Text("id"), cr.Number<int32_t>("amount"), cr.Number<int32_t>("arena")});
    }
    for (const auto& u : rw.Array("units")) out.userPromotionUnits.push_back(Card(u, rw.where + "unit: "));
    for (const auto& h : rw.Array("heroes")) out.userPromotionHeroes.push_back(Card(h, rw.where + "hero: "));
    for (const auto& u : rw.Array("random_units")) {
      const Reader ur{u, rw.where + "random unit: "};
      UserPromotionRandomUnits random;
      // Unlike "display", a pool drops just its non-text entries, without a log, and keeps the
      // rest.
      for (const auto& id : ur.Array("pool"))
        if (id.is_string()) random.pool.push_back(id.get<std::string>());
      random.rarity = ur.Number<int32_t>("rarity");
      random.amount = ur.Number<int32_t>("amount");
      out.userPromotionRandomUnits.push_back(std::move(random));
    }
  }
  return p;
}

}  // namespace meta::economy
