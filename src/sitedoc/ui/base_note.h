#pragma once
// What sitedoc's window says while it has no graphic base to show (a first
// start): where the base folder is set, and the demo base the suite installs.

#include <QString>

#include <functional>

class QWidget;

namespace sardon::widgets {
class TSetupNote;
}

namespace sardon::sitedoc {

class TSitedocSession;

// A local base is chosen (no server address) but its folder holds none.
bool graphicBaseMissing(const TSitedocSession &session);

// The note with its two buttons: the demo base (disabled when the data
// folder has none) and the base folder's dialog.
widgets::TSetupNote *makeBaseNote(QWidget *parent, const std::function<void(const QString &)> &openDemo,
                                  const std::function<void()> &chooseFolder);

} // namespace sardon::sitedoc
