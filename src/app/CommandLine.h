#pragma once

#include <QString>
#include <QStringList>

// What `slatebox` accepts on its command line, and the answers that need no window: `--help` and
// `--version` print to stdout, an unknown option or a missing value is named on stderr. Works
// before any QCoreApplication exists, so it answers on a machine with no display.
class CommandLine {
public:
    enum class Outcome {
        Run,        // start the app
        Printed,    // help or version printed: exit 0
        UsageError, // told on stderr: exit 2
    };
    static constexpr int usageErrorExitCode = 2;

    // `arguments` is argv, program name first.
    static Outcome handle(const QStringList &arguments, const QString &version);
};
