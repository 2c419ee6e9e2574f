#pragma once
// The main window's stored description: one row per action and per menu entry.
// Each row carries what fills its field of the window, so a command is added or
// renamed in its row and in the window's header, nowhere else.
#include <QString>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "EditActions.h"
#include "Menus.h"
#include "ShortCuts.h"

class TfrmMain;

// Creates the action of its field's class, stores it in that field and hands it over.
using TCreateAction = std::unique_ptr<TAction> (*)(TfrmMain& form, const QString& name, TDialogs& dialogs);

struct TActionRow {
    const char* name;
    TCreateAction create;
    const char* category;
    const char* caption;
    TShortCut shortCut;
    int imageIndex;
    const char* hint;
};

struct TMenuRow {
    int depth; // 0: a menu of the bar, 1: an entry of the menu above it
    const char* name;
    TMenuItem* TfrmMain::*field;
    const char* caption; // empty: none stored
    TShortCut shortCut;  // own shortcut, ShortCuts::None: none stored
    const char* action;  // the linked action's name, or null
    bool visible;
};

std::span<const TActionRow> MainActionRows();
std::span<const TMenuRow> MainMenuRows();

// What would keep a description from filling every field: rows without a field,
// names used twice, an entry before any menu, a link to an action no row creates.
// Empty when the description is sound.
std::vector<std::string> DescriptionFaults(std::span<const TActionRow> actions, std::span<const TMenuRow> menus);
