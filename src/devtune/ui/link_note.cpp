#include "devtune/ui/link_note.h"

#include "common/widgets/setup_note.h"

#include <QPushButton>

namespace sardon::devtune {

widgets::TSetupNote *makeLinkNote(QWidget *parent, const std::function<void()> &connectLink,
                                  const std::function<void()> &openSettings)
{
    auto *note = new widgets::TSetupNote(parent);
    // The demo operator is the one of the demo installation (data/demo/installation.xml)
    // that the stand-in serves; it is shown here because nothing else on a
    // fresh desktop would tell it.
    note->setText(QStringLiteral("Нет связи с рабочей станцией R7700"),
                  QStringLiteral("Программа настраивает приборы через рабочую станцию R7700, запущенную на этом "
                                 "компьютере. Подключитесь: меню «Соединение» → «Подключиться» (F4); программа "
                                 "спросит имя оператора и пароль, заданные на рабочей станции. Подключаться при "
                                 "запуске — в меню «Настройка» → «Источник».\n"
                                 "Для пробы без оборудования подойдёт имитатор рабочей станции r7700sim с "
                                 "демонстрационной установкой: оператор VADOZADIV, пароль 1234."));
    note->addButton(QStringLiteral("Подключиться"), connectLink)->setObjectName(QStringLiteral("connectLink"));
    note->addButton(QStringLiteral("Источник..."), openSettings)->setObjectName(QStringLiteral("linkSettings"));
    return note;
}

} // namespace sardon::devtune
