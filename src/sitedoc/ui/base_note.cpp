/*
 * Builds the first-start note shown when no graphic base is found, along with the test that
 * decides whether the note is needed.
 */
#include "sitedoc/ui/base_note.h"

#include "common/widgets/setup_note.h"
#include "sitedoc/session/sitedoc_session.h"

#include <QPushButton>

namespace sardon::sitedoc {

bool graphicBaseMissing(const TSitedocSession &session)
{
    // In network mode the base comes from the server, so a missing local folder never counts as
    // missing here.
    return !session.settings().networkMode() && !session.graphicBaseExists();
}

widgets::TSetupNote *makeBaseNote(QWidget *parent, const std::function<void(const QString &)> &openDemo,
                                  const std::function<void()> &chooseFolder)
{
    auto *note = new widgets::TSetupNote(parent);
    note->setText(QStringLiteral("Не найдена графическая база данных"),
                  QStringLiteral("Программа показывает планы объекта из графической базы данных АРМ R7700. Укажите "
                                 "папку базы в меню «База Данных» → «Приложения для АРМ R7700» → «Путь к графической "
                                 "базе данных».\nДля пробы откройте демонстрационную базу, которая установлена вместе "
                                 "с программой."));
    // The object names let both buttons be found by name; the demo button is given the relative
    // folder "gbase/" along with openDemo.
    note->addDemoButton(QStringLiteral("Открыть демонстрационную базу"), QStringLiteral("gbase/"), openDemo)
        ->setObjectName(QStringLiteral("demoBase"));
    note->addButton(QStringLiteral("Указать папку базы..."), chooseFolder)->setObjectName(QStringLiteral("chooseBase"));
    return note;
}

} // namespace sardon::sitedoc
