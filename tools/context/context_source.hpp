// The C++ source of build_app_context, made from config/app.json and
// config/bundle.json, so that the program reads no configuration file at run
// time.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kova_context_gen {

// Throws std::runtime_error, naming the setting, for a configuration it
// cannot turn into code: a missing or unknown setting, a value of the wrong
// type.
std::string context_source(const nlohmann::json& app, const nlohmann::json& bundle);

}  // namespace kova_context_gen
