// Makes the delivered database and its password beside the program; run by the build.
// Usage: velmora-createdb <application folder>

#include "data/DatabaseCreation.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    // The application object comes first so that arguments() returns argv as QStrings.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exactly one argument after the program's name is accepted; anything else exits with 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: velmora-createdb <application folder>\n");
        return 2;
    }
    try {
        switch (CreateDeliveredDatabase(args[1])) {
        case CreationResult::Created: std::printf("created %s\n", qPrintable(DatabaseFilePath(args[1]))); break;
        // A database and password that are both present count as success and print nothing.
        case CreationResult::AlreadyPresent: break;
        // This only warns and still exits with 0: the existing file is left untouched.
        case CreationResult::PasswordMissing:
            std::fprintf(stderr, "warning: %s exists but Velmora.ini holds no database password; left as it is\n",
                         qPrintable(DatabaseFilePath(args[1])));
            break;
        }
    } catch (const AppError& e) {
        // Any AppError, file or database alike, ends the tool with 1 and its text.
        std::fprintf(stderr, "velmora-createdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
