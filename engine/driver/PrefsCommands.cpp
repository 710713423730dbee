// The driver's view of the stored settings: prefs.get {key} and prefs.set {key, value[, type]}.
#include <nlohmann/json.hpp>

#include "engine/driver/Driver.h"
#include "engine/store/Prefs.h"

namespace engine::Driver {

using nlohmann::json;

void RegisterPrefsCommands() {
  RegisterCommand(
      "prefs.get",
      [](const Request& q, Reply& r) {
        std::string key = q.String("key");
        if (key.empty()) return r.Fail("prefs.get needs a key");
        r.Set("key", key);
        switch (Prefs::KindOf(key)) {
          case Prefs::Kind::None: r.Set("exists", false); return;
          case Prefs::Kind::Int: r.Set("type", "int"); r.Set("value", Prefs::GetInt(key)); break;
          case Prefs::Kind::Float: r.Set("type", "float"); r.Set("value", static_cast<double>(Prefs::GetFloat(key))); break;
          case Prefs::Kind::String: r.Set("type", "string"); r.Set("value", Prefs::GetString(key)); break;
        }
        r.Set("exists", true);
      },
      "a stored setting: {key}");
  RegisterCommand(
      "prefs.set",
      [](const Request& q, Reply& r) {
        std::string key = q.String("key");
        if (key.empty() || !q.Has("value")) return r.Fail("prefs.set needs a key and a value");
        const json& value = (*static_cast<const json*>(q.raw()))["value"];
        std::string type = q.String("type");
        bool ok = false;
        if (type == "string" || (type.empty() && value.is_string())) {
          ok = Prefs::SetString(key, value.is_string() ? value.get<std::string>() : value.dump());
        } else if (value.is_number() && (type == "float" || (type.empty() && value.is_number_float()))) {
          ok = Prefs::SetFloat(key, value.get<float>());
        } else if (value.is_number() && (type.empty() || type == "int")) {
          ok = Prefs::SetInt(key, static_cast<int>(value.get<double>()));
        } else if (value.is_boolean()) {
          ok = Prefs::SetInt(key, value.get<bool>() ? 1 : 0);
        } else {
          return r.Fail("value must be a number or a text (type: int, float or string)");
        }
        if (!ok) return r.Fail("the setting could not be written");
        r.Set("saved", Prefs::Save());
      },
      "stores a setting and saves: {key, value, type?}");
}

}  // namespace engine::Driver
