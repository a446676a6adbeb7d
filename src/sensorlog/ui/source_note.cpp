/*
 * Decides when the window has no data source and builds the note it then shows: where the source
 * is chosen, a button that hands the demo file name to the caller's callback, and a button that
 * opens the settings.
 */
#include "sensorlog/ui/source_note.h"

#include "common/widgets/setup_note.h"
#include "sensorlog/core/sensorlog_settings.h"

#include <QPushButton>

namespace sardon::sensorlog {

bool sourceMissing(const TSensorlogSettings &settings)
{
    // Only the file source can count as missing; any other source counts as chosen.
    return settings.source == kSourceFile && settings.acpFile.isEmpty();
}

widgets::TSetupNote *makeSourceNote(QWidget *parent, const std::function<void(const QString &)> &openDemo,
                                    const std::function<void()> &openSettings)
{
    auto *note = new widgets::TSetupNote(parent);
    note->setText(QStringLiteral("Не выбран источник данных"),
                  QStringLiteral("Программа показывает уровни АЦП датчиков из файла .acp или с сервера АЦП рабочей "
                                 "станции R7700. Выберите источник в меню «Настройка» → «Источник...».\n"
                                 "Для пробы откройте демонстрационный файл, который установлен вместе с программой."));
    // The object names let each button be looked up with findChild.
    note->addDemoButton(QStringLiteral("Открыть демонстрационный файл"), QStringLiteral("demo.acp"), openDemo)
        ->setObjectName(QStringLiteral("demoSource"));
    note->addButton(QStringLiteral("Выбрать источник..."), openSettings)->setObjectName(QStringLiteral("chooseSource"));
    return note;
}

} // namespace sardon::sensorlog
