#pragma once
// The help of the three programs: an HTML page per program under the data
// folder's help/<program>/, opened in the desktop's browser. Every program
// opens it through here, so a missing page or a desktop without a handler
// for HTML is told to the operator in the same box everywhere.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace sardon::widgets {

// <data folder>/help/<program>/index.html; empty when there is no data
// folder. program is "devtune", "sensorlog" or "sitedoc".
QString helpPage(const QString &program);

// How a page is handed to the desktop; shellOpen() in the programs.
using OpenPage = std::function<bool(const QString &)>;

// Opens page; when it does not exist or nothing on the desktop opens it,
// shows a window-modal message box over parent that says so and where the
// page lies, and returns false. The box does not block the caller (it is
// deleted when closed); the programs go on as before.
bool openHelp(QWidget *parent, const QString &page, const OpenPage &open = {});

// The box openHelp() leaves open over parent, nullptr when there is none.
QMessageBox *helpProblemBox(QWidget *parent);

} // namespace sardon::widgets
