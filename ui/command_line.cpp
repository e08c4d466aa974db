#include "ui/command_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The options Qt takes out of the command line itself, with or without a
// value, as QGuiApplication, QApplication and the X11 plugin read them. Qt
// accepts each with one dash or two. It reads a value after '=' for only a few
// (-style=, -stylesheet=, -qmljsdebugger=) and passes over the rest unread, so
// every value joined that way is handed to Qt as the next argument instead.
constexpr const char* QtWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "icon",   "name",
    "visual",      "qmljsdebugger"};
constexpr const char* QtFlags[] = {"reverse", "widgetcount", "nograb",
                                   "dograb",  "sync",        "testability"};

bool Among(std::string_view name, const auto& names) {
  return std::any_of(std::begin(names), std::end(names),
                     [name](const char* n) { return name == n; });
}

}  // namespace

const std::vector<TOption>& Options() {
  static const std::vector<TOption> options = {
      {"-h", "--help", nullptr, "print this help and exit",
       [](TCommandLine& c, std::string_view) { c.Action = TCommandLine::TAction::Help; }},
      {nullptr, "--version", nullptr, "print the version and exit",
       [](TCommandLine& c, std::string_view) { c.Action = TCommandLine::TAction::Version; }},
      {nullptr, "--colour-marks", nullptr, "play with a shape on every card that tells its colour",
       [](TCommandLine& c, std::string_view) { c.ColourMarks = true; }},
      {nullptr, "--join", "LINK", "sit at the online table a friend's link opens",
       [](TCommandLine& c, std::string_view link) { c.JoinLink = link; }},
      {nullptr, "--join-prompt", nullptr, "ask for an online table's link, then sit at it",
       [](TCommandLine& c, std::string_view) { c.JoinPrompt = true; }},
      {nullptr, "--seat-name", "NAME", "the name to sit under at an online table",
       [](TCommandLine& c, std::string_view name) { c.SeatName = name; }},
  };
  return options;
}

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine result;
  if (argc > 0) result.QtArguments.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    result.QtArguments.emplace_back(arg);
    // An option with a value takes it joined by '=' or as the next argument.
    const std::string_view typed = arg.substr(0, arg.find('='));
    const auto own = std::find_if(Options().begin(), Options().end(), [&](const TOption& o) {
      return o.Value ? typed == o.Name : arg == o.Name || (o.Short && arg == o.Short);
    });
    if (own != Options().end()) {
      std::string_view value;
      if (own->Value) {
        if (typed.size() < arg.size()) {
          value = arg.substr(typed.size() + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        }
        // Neither is Qt's to see.
        result.QtArguments.pop_back();
        if (value.empty()) {
          result.Action = TCommandLine::TAction::Refuse;
          result.Error = "quorvane: " + std::string(own->Name) + " needs a " + own->Value +
                         " (quorvane --help lists the options)";
          return result;
        }
      }
      // The first of --help and --version given is the one answered.
      const TCommandLine::TAction before = result.Action;
      own->Apply(result, value);
      if (before != TCommandLine::TAction::Play) result.Action = before;
      continue;
    }
    const char* what = "unexpected argument";
    if (arg.size() > 1 && arg[0] == '-') {
      const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
      const size_t equals = name.find('=');
      if (equals != std::string_view::npos && Among(name.substr(0, equals), QtWithValue)) {
        result.QtArguments.back() = arg.substr(0, arg.size() - name.size() + equals);
        result.QtArguments.emplace_back(name.substr(equals + 1));
        continue;
      }
      if (Among(name, QtWithValue)) {
        // Its value, whatever it looks like.
        if (++i < argc) result.QtArguments.emplace_back(argv[i]);
        continue;
      }
      if (Among(name, QtFlags)) continue;
      what = "unknown option";
    }
    result.Action = TCommandLine::TAction::Refuse;
    result.Error = "quorvane: " + std::string(what) + " '" + std::string(arg) +
                   "' (quorvane --help lists the options)";
    return result;
  }
  return result;
}

std::string Usage() {
  std::string text =
      "Usage: quorvane [OPTION]...\n"
      "Quorvane, a real-time card game for one human against three computer players.\n"
      "\n"
      "Options:\n";
  const auto shown = [](const TOption& o) {
    return std::string(o.Name) + (o.Value ? std::string(" ") + o.Value : "");
  };
  size_t width = 0;
  for (const TOption& o : Options()) width = std::max(width, shown(o).size());
  for (const TOption& o : Options()) {
    const std::string name = shown(o);
    text += std::string("  ") + (o.Short ? std::string(o.Short) + ", " : "    ") + name +
            std::string(width - name.size() + 2, ' ') + o.Help + "\n";
  }
  text +=
      "\n"
      "Qt's own options (-platform, -display, -style and the like) are passed on to Qt.\n"
      "The manual: man 6 quorvane.\n";
  return text;
}

std::string VersionLine() { return std::string("Quorvane ") + QUORVANE_VERSION; }

std::string NoDisplayLine(const std::vector<std::string>& qtMessages) {
  constexpr std::string_view needs = "; the game needs a graphical session (X11 or Wayland)";
  constexpr std::string_view noConnection = "could not connect to display";
  constexpr std::string_view notFound = "Could not find the Qt platform plugin \"";
  constexpr std::string_view available = "Available platform plugins are: ";
  std::string detail;
  for (const std::string& m : qtMessages) {
    if (m.starts_with(noConnection)) {
      std::string display = m.substr(noConnection.size());
      display.erase(0, display.find_first_not_of(' '));
      detail = display.empty() ? "no display: DISPLAY is not set"
                               : "cannot connect to the display " + display;
      break;
    }
    if (m.starts_with(notFound)) {
      const size_t end = m.find('"', notFound.size());
      detail =
          "no display platform named \"" + m.substr(notFound.size(), end - notFound.size()) + "\"";
      // Qt names the platforms it has in its fatal message, the last one.
      const size_t list = qtMessages.back().find(available);
      if (list != std::string::npos) {
        std::string names = qtMessages.back().substr(list + available.size());
        names = names.substr(0, names.find_first_of(".\n"));
        detail += " (there are " + names + ")";
      }
      break;
    }
  }
  // Anything else, a compositor that would not answer for one: Qt's first
  // words on it, which are the closest to the cause.
  if (detail.empty() && !qtMessages.empty()) {
    detail = qtMessages.front().substr(0, qtMessages.front().find('\n'));
    while (!detail.empty() && (detail.back() == '.' || detail.back() == ' ')) detail.pop_back();
  }
  if (detail.empty()) detail = "no display could be opened";
  return "quorvane: " + detail + std::string(needs);
}
