// How the project names a JSON value it did not expect, in one wording for
// every reader: "invalid type: integer `5`, expected a string".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fw {

using Json = nlohmann::json;

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"abc\"", "sequence", "map".
std::string describe_json_value(const Json& value);

// "invalid type: {found}, expected {expected}".
std::string invalid_type_message(const Json& found, std::string_view expected);

}  // namespace fw
