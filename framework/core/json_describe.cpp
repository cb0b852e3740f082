/*
 * Names a JSON value by its type and, for scalars, by its value, in the wording that
 * invalid_type_message puts into rejection texts.
 */
#include "json_describe.hpp"

namespace fw {

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Non-negative integers may be held as unsigned, so both integer kinds print the same way.
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // dump keeps the quotes and escapes, so a string prints as string "abc".
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    // A discarded value, which only a failed parse yields, falls through to "unknown value".
    case Json::value_t::discarded:
      break;
  }
  return "unknown value";
}

std::string invalid_type_message(const Json& found, std::string_view expected) {
  std::string out = "invalid type: ";
  out += describe_json_value(found);
  out += ", expected ";
  out += expected;
  return out;
}

}  // namespace fw
