// Writes many settings into one registry file, one save per value, to show
// that programs saving at the same time lose nothing of each other's values.
// Usage: registry_hammer FILE WRITER COUNT

#include "common/core/registry.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: registry_hammer FILE WRITER COUNT\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString writer = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        sardon::Registry reg(file);
        // A key of its own and a key shared with the other writers.
        reg.openKey(QStringLiteral("Software\\Hammer\\") + writer, true).writeInteger(QString::number(i), i);
        reg.openKey(QStringLiteral("\\SOFTWARE\\HAMMER\\Shared\\"), true).writeInteger(writer + QString::number(i), i);
        if (!reg.sync()) {
            std::fprintf(stderr, "%s\n", qPrintable(reg.errorString()));
            return 1;
        }
    }
    return 0;
}
