#pragma once

#include <cstdint>
#include <string>

// The menu bar as data: every front end builds its menus from MenuTree, in
// order, and hands a chosen item or shortcut back to TSession::Command.
enum class TMenuId : uint8_t {
  GameMenu,
  NewGame,
  StopGame,
  Exit1,
  CPULevel,
  Level1,
  Level2,
  Level3,
  Level4,
  Level5,
  Level6,
  Level7,
  Level8,
  Level9,
  Level10,
  HelpMenu,
  About1,
};
constexpr int MenuCount = 17;

constexpr TMenuId LevelItem(int level) { return static_cast<TMenuId>(4 + level); }
constexpr int LevelOf(TMenuId item) { return static_cast<int>(item) - 4; }
constexpr bool IsLevelItem(TMenuId item) {
  return item >= TMenuId::Level1 && item <= TMenuId::Level10;
}

struct TMenuEntry {
  TMenuId Id;
  TMenuId Parent;       // a menu of the bar names itself
  const char* Caption;  // "&" marks the access key
  const char* Keys;     // the shortcut in portable form ("Ctrl+F2"), "" for none
  bool Checkable;

  bool IsMenu() const { return Parent == Id; }
};

inline constexpr TMenuEntry MenuTree[MenuCount] = {
    {TMenuId::GameMenu, TMenuId::GameMenu, "&Game", "", false},
    {TMenuId::NewGame, TMenuId::GameMenu, "&New Game", "F2", false},
    {TMenuId::StopGame, TMenuId::GameMenu, "&Stop Game", "Ctrl+F2", false},
    {TMenuId::Exit1, TMenuId::GameMenu, "E&xit", "", false},
    {TMenuId::CPULevel, TMenuId::CPULevel, "&CPU Level", "", false},
    {TMenuId::Level1, TMenuId::CPULevel, "&1", "Ctrl+1", true},
    {TMenuId::Level2, TMenuId::CPULevel, "&2", "Ctrl+2", true},
    {TMenuId::Level3, TMenuId::CPULevel, "&3", "Ctrl+3", true},
    {TMenuId::Level4, TMenuId::CPULevel, "&4", "Ctrl+4", true},
    {TMenuId::Level5, TMenuId::CPULevel, "&5", "Ctrl+5", true},
    {TMenuId::Level6, TMenuId::CPULevel, "&6", "Ctrl+6", true},
    {TMenuId::Level7, TMenuId::CPULevel, "&7", "Ctrl+7", true},
    {TMenuId::Level8, TMenuId::CPULevel, "&8", "Ctrl+8", true},
    {TMenuId::Level9, TMenuId::CPULevel, "&9", "Ctrl+9", true},
    {TMenuId::Level10, TMenuId::CPULevel, "1&0", "Ctrl+0", true},
    {TMenuId::HelpMenu, TMenuId::HelpMenu, "&Help", "", false},
    {TMenuId::About1, TMenuId::HelpMenu, "&About", "", false},
};

inline const TMenuEntry& Entry(TMenuId item) { return MenuTree[static_cast<int>(item)]; }

// The shortcut as the menu shows it: this system's platform strings name the
// Ctrl key "Strg". Only the shown text is translated, never the binding.
std::string ShownKeys(TMenuId item);
