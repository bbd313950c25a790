/*
 * Reads a mount text into a MountChoice and writes one back, the two directions meant to agree.
 * parseMountText picks the form by its scheme and fills only the fields that form uses, leaving
 * the others at their defaults; a bad part rejects the whole text. effectiveMount builds on it and
 * turns a rejected text into the key-code choice, so a run has a link to try whatever the setting
 * holds.
 */
#include "scope/mountchoice.h"

#include <algorithm>
#include <charconv>

namespace vyr::scope {
namespace {

constexpr std::string_view kKeysScheme = "keys";
constexpr std::string_view kLx200Scheme = "lx200:";
constexpr std::string_view kIndiScheme = "indi://";
constexpr std::string_view kSpeedQuery = "?speed=";

std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  // Nine digits at most, so the value fits a 32-bit int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used, so "9600x" is refused. from_chars does accept a leading minus,
  // which is why callers check the range or the list themselves.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unreservedChar(char c) {
  // Compared as plain ASCII ranges, so the result does not depend on the locale and bytes of UTF-8
  // letters get encoded.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// "HOST:PORT" or "[V6]:PORT", the port optional.
bool parseHostPort(std::string_view text, MountChoice& out) {
  std::string_view host = text;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      // After the closing bracket only a colon and a port may follow.
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    // Cut at the last colon, which is why an IPv6 address has to come in brackets. Without a colon
    // the whole text is the host and indiPort keeps its default.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (host.empty()) return false;
  // The host is stored before the port is checked, so out can be half filled on false;
  // parseMountText then drops it.
  out.host = std::string(host);
  if (!port.empty()) {
    const auto number = wholeNumber(port);
    if (!number || *number < 1 || *number > 65535) return false;
    out.indiPort = *number;
  }
  return true;
}

}  // namespace

const std::vector<int>& lx200Speeds() {
  // Built on the first call and kept to the end of the program, so the reference stays valid.
  static const std::vector<int> speeds{4800, 9600, 19200, 38400, 57600, 115200};
  return speeds;
}

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (unreservedChar(c)) {
      out += c;
      continue;
    }
    // Where char is signed, a byte such as 0xB0 is negative and would index before kHex; as
    // unsigned it gives "%B0".
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must be there: "%4" at the end is refused, while "%20" gives 2 * 16 + 0 =
    // 32, a space.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<MountChoice> parseMountText(std::string_view text) {
  MountChoice choice;
  // Plain "keys" leaves the port empty for effectiveMount to fill.
  if (text == kKeysScheme) return choice;
  // The length test comes first so that the character after the scheme exists. Without a colon
  // there, as in "keysX", the text matches no form.
  if (text.size() > kKeysScheme.size() && text.substr(0, kKeysScheme.size()) == kKeysScheme &&
      text[kKeysScheme.size()] == ':') {
    choice.port = std::string(text.substr(kKeysScheme.size() + 1));
    if (choice.port.empty()) return std::nullopt;
    return choice;
  }
  if (text.substr(0, kLx200Scheme.size()) == kLx200Scheme) {
    choice.link = MountLink::Lx200;
    std::string_view rest = text.substr(kLx200Scheme.size());
    // The speed is taken off the end and the rest is the port: "USB0?speed=19200" gives 19200 and
    // "USB0".
    if (const std::size_t query = rest.rfind(kSpeedQuery); query != std::string_view::npos) {
      const auto speed = wholeNumber(rest.substr(query + kSpeedQuery.size()));
      const auto& speeds = lx200Speeds();
      if (!speed || std::find(speeds.begin(), speeds.end(), *speed) == speeds.end()) return std::nullopt;
      choice.speed = *speed;
      rest = rest.substr(0, query);
    }
    // Tested after the speed is cut off, so "lx200:?speed=9600" is refused as well as "lx200:".
    if (rest.empty()) return std::nullopt;
    choice.port = std::string(rest);
    return choice;
  }
  if (text.substr(0, kIndiScheme.size()) == kIndiScheme) {
    choice.link = MountLink::Indi;
    const std::string_view rest = text.substr(kIndiScheme.size());
    // The first slash ends the host part; later ones stay in the device name.
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !parseHostPort(rest.substr(0, slash), choice)) return std::nullopt;
    const auto device = percentDecode(rest.substr(slash + 1));
    if (!device || device->empty()) return std::nullopt;
    choice.device = *device;
    return choice;
  }
  return std::nullopt;
}

std::string mountText(const MountChoice& choice) {
  switch (choice.link) {
    // An empty port must give "keys", since parseMountText refuses "keys:".
    case MountLink::Keys: return choice.port.empty() ? std::string(kKeysScheme) : "keys:" + choice.port;
    case MountLink::Lx200: {
      std::string text = std::string(kLx200Scheme) + choice.port;
      // The default speed is left out; reading the text back restores it from MountChoice.
      if (choice.speed != kDefaultLx200Speed) text += std::string(kSpeedQuery) + std::to_string(choice.speed);
      return text;
    }
    case MountLink::Indi: {
      // A colon in the host marks an IPv6 address, and the brackets keep it apart from the port:
      // "::1" becomes "[::1]:7624".
      const bool v6 = choice.host.find(':') != std::string::npos;
      const std::string host = v6 ? "[" + choice.host + "]" : choice.host;
      return std::string(kIndiScheme) + host + ":" + std::to_string(choice.indiPort) + "/" +
             percentEncode(choice.device);
    }
  }
  return {};
}

MountChoice effectiveMount(std::string_view mountSetting, std::string_view comPort) {
  MountChoice choice = parseMountText(mountSetting).value_or(MountChoice{});
  // Only a key-code choice can arrive here without a port, as an LX200 text without one does not
  // parse.
  if (choice.link == MountLink::Keys && choice.port.empty()) choice.port = std::string(comPort);
  return choice;
}

std::string mountName(const MountChoice& choice) {
  if (choice.link != MountLink::Indi) return choice.port;
  return choice.device + " on " + choice.host + ":" + std::to_string(choice.indiPort);
}

}  // namespace vyr::scope
