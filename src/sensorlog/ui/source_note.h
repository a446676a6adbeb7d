#pragma once
// What sensorlog's window says while it has no data source (a first start):
// where the source is chosen, and the demo file the suite installs.

#include <functional>

class QWidget;

namespace sardon::widgets {
class TSetupNote;
}

namespace sardon::sensorlog {

struct TSensorlogSettings;

// No file chosen and no other source: nothing to read from.
bool sourceMissing(const TSensorlogSettings &settings);

// The note with its two buttons: the demo file (disabled when the data
// folder has none) and the source page of the settings.
widgets::TSetupNote *makeSourceNote(QWidget *parent, const std::function<void(const QString &)> &openDemo,
                                    const std::function<void()> &openSettings);

} // namespace sardon::sensorlog
