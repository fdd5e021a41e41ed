#pragma once
// The window's commands beyond its layout, as data: each command's name, its
// shortcut and whether it needs the results of a calculation. The Qt window
// makes its entries from this table and the browser page its shortcuts and
// command buttons, so that both offer the same keys and enable the same commands.
#include <cstdlib>
#include <string_view>

namespace brv::form {

enum class Command { CopyChart, SaveChart, SaveReport, CopyResults, OpenMeasurements, SaveMeasurements, Undo, AddToHistory, ShowHistory };

struct CommandEntry {
    Command Id;
    std::string_view Name;  // the command's object name without "Action", as the window names it
    // The shortcut: Ctrl, with Shift where `Shift` says, and the key that
    // carries this Latin letter (upper case) on an English keyboard.
    char Key;
    bool Shift;
    // Enabled only while a calculation's results are shown: what exports them.
    bool NeedsResults;
    // Offered by the page too; the history is the window's only (the page makes no connection).
    bool InPage = true;
};

// clang-format off
inline constexpr CommandEntry Commands[] = {
    {Command::CopyChart,        "CopyChart",        'C', true,  true},
    {Command::SaveChart,        "SaveChart",        'S', true,  true},
    {Command::SaveReport,       "SaveReport",       'P', true,  true},
    {Command::CopyResults,      "CopyResults",      'R', true,  true},
    {Command::OpenMeasurements, "OpenMeasurements", 'O', false, false},
    {Command::SaveMeasurements, "SaveMeasurements", 'S', false, false},
    {Command::Undo,             "Undo",             'Z', false, false},
    {Command::AddToHistory,     "AddToHistory",     'D', false, true,  false},
    {Command::ShowHistory,      "ShowHistory",      'H', false, false, false},
};
// clang-format on

// The table's entry for the command.
constexpr const CommandEntry& EntryOf(Command id) {
    for (const CommandEntry& entry : Commands)
        if (entry.Id == id) return entry;
    std::abort();  // a command without an entry is a fault of the program
}

}  // namespace brv::form
