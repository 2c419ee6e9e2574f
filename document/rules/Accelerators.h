#pragma once
// Automatic accelerator letters for the entries of a drop-down menu.
#include <string>
#include <vector>

namespace ardelka {

struct MenuCaption {
    std::u16string caption; // may already hold an '&' mark
    bool visible = true;
    bool separator = false;
};

// The captions with their accelerator marks: existing marks kept where their
// letter is free, the others given the first free letter or digit, retrying
// with the unmarked entries first; the attempt that marks most entries wins.
// Invisible entries and separators come back unchanged.
std::vector<std::u16string> AssignAccelerators(const std::vector<MenuCaption>& entries);

} // namespace ardelka
