#pragma once
// What the main window's parts store and where its pages sit; shared by the
// files that make up TDevtuneForm.

#include <Qt>

namespace sardon::devtune::form {

// Pages of the right side.
inline constexpr int InspectorPage = 0, GridPage = 1, BlankPage = 2, DevJournalPage = 3;
inline constexpr int KeyInspectorPage = 0, KeyJournalPage = 2;

} // namespace sardon::devtune::form
