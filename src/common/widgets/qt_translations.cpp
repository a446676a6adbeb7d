#include "common/widgets/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace sardon::widgets {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "sardon.translations")
}

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(QCoreApplication &app)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString folder = qtTranslationsFolder();
    // "qt" is the meta catalogue naming qtbase and the rest; distributions
    // that ship only the module catalogues still have qtbase.
    for (const QString &name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(russian, name, QStringLiteral("_"), folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    qCInfo(lcTranslations).noquote() << "no Russian catalogue of Qt in" << folder << "- standard dialogs stay English";
    return false;
}

} // namespace sardon::widgets
