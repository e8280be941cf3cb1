// SPDX-License-Identifier: GPL-3.0-or-later
// The character a key press types, as the form's key preview and the entry's key filter see it.
#pragma once

#include <QKeyEvent>

#include <optional>

namespace toolkit {

inline constexpr char32_t kBackspace = 8;
inline constexpr char32_t kReturn = 13;
inline constexpr char32_t kEscape = 27;

// Backspace, Return/Enter and Escape as their control codes, otherwise the one printable character the key
// types; none for keys that type nothing (arrows, Delete, Tab) and for commands (anything with Ctrl or Meta,
// such as Ctrl+V, which the entry then pastes unfiltered).
std::optional<char32_t> TypedCharacter(const QKeyEvent& event);

}  // namespace toolkit
