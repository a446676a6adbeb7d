#pragma once
// What devtune's window says while it is not connected and knows no operator
// (a first start): how it reaches the workstation, where the login is asked
// and set, and how to try it with the stand-in's demo installation.

#include <functional>

class QWidget;

namespace sardon::widgets {
class TSetupNote;
}

namespace sardon::devtune {

widgets::TSetupNote *makeLinkNote(QWidget *parent, const std::function<void()> &connectLink,
                                  const std::function<void()> &openSettings);

} // namespace sardon::devtune
