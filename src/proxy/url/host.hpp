// The host parser of the WHATWG URL Standard: domains (through UTS #46
// non-transitional processing), IPv4 in all its legacy forms, IPv6, and the
// opaque hosts of non-special schemes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kova_lib::proxy::url {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
  HostKind kind = HostKind::Empty;
  std::string text;  // serialized: IPv6 in brackets, domains in ASCII
};

// `input` is UTF-8. The error's message says why the host is refused.
fw::Result<Host> parse_host(std::string_view input, bool is_opaque);

// Pieces in network order.
using Ipv6Address = std::array<std::uint16_t, 8>;
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
std::string serialize_ipv6(const Ipv6Address& address);  // without brackets

// The IPv4 parser; nullopt for failure. Only called on hosts that end in a number.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);

}  // namespace kova_lib::proxy::url
