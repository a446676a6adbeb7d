/*
 * Maps a verbosity level onto Qt filter rules for the sardon.* categories; level 1, for example,
 * enables info but not debug.
 */
#include "common/core/logging.h"

#include <QLoggingCategory>

namespace sardon {

void applyVerbosity(int level)
{
    QString rules = QStringLiteral("sardon.*.debug=%1\nsardon.*.info=%2\n")
                        .arg(level >= 2 ? QStringLiteral("true") : QStringLiteral("false"),
                             level >= 1 ? QStringLiteral("true") : QStringLiteral("false"));
    QLoggingCategory::setFilterRules(rules);
}

} // namespace sardon
