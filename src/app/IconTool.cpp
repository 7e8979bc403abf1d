// Draws the program's icon in the sizes desktops look for, as assets/icons holds them.
// Usage: velmora-icons <folder>   (writes <folder>/hicolor/<n>x<n>/apps/velmora.png)

#include "widgets/ProgramIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-icons <folder>\n");
        return 2;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(folder) || !DrawProgramIcon(size).save(folder + QStringLiteral("/velmora.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
