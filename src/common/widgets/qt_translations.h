#pragma once
// Qt's own texts in the operator's language. The suite's windows are written
// in Russian; the standard dialogs (file and print dialogs, message box
// buttons) take their texts from Qt's translation catalogues, which are
// English unless one is installed into the application.

#include <QString>

class QCoreApplication;

namespace sardon::widgets {

// Installs Qt's Russian catalogue ("qt_ru", which pulls in qtbase_ru and the
// other modules' catalogues) from Qt's translations folder into app, whatever
// the system's locale: the programs speak Russian everywhere. Returns false
// when the catalogue is not installed (the dialogs then stay English; the
// programs work as before).
bool installQtTranslations(QCoreApplication &app);

// Qt's translations folder, where the catalogue is looked for.
QString qtTranslationsFolder();

} // namespace sardon::widgets
