/*
 * Turns the updater's JSON configuration into Settings and stores them in the plugin state at
 * setup.
 */
#include "plugins/updater/plugin.hpp"

namespace fw::updater {

Settings settings_from_config(const Json& config) {
  Settings s;
  if (!config.is_object()) return s;
  // Values of the wrong type are skipped. A config that is not an object gives empty Settings, and
  // a non-array endpoints, a non-string entry or a non-string pubkey leaves that setting at its
  // default.
  if (auto e = config.find("endpoints"); e != config.end() && e->is_array())
    for (const auto& url : *e)
      if (url.is_string()) s.endpoints.push_back(url.get<std::string>());
  if (auto k = config.find("pubkey"); k != config.end() && k->is_string()) s.pubkey = k->get<std::string>();
  return s;
}

fw::Plugin Builder::build() const {
  fw::Plugin plugin;
  plugin.name = "updater";
  plugin.setup = [](const AppHandle& app, const Json& config) {
    app.plugin_state().manage(settings_from_config(config));
  };
  return plugin;
}

}  // namespace fw::updater
