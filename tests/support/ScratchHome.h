#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway home for a whole test process. Constructed at namespace scope in a test's source
// file, it runs before main(), so HOME and every XDG folder point into a fresh temporary folder
// before anything reads them, and a test that empties a cache or data folder can never reach the
// user's own, however the executable was launched (by CTest, by hand, from an IDE). The folder
// goes when the process ends. A process that cannot make one stops at once.
class ScratchHome {
public:
    ScratchHome();
    ScratchHome(const ScratchHome &) = delete;
    ScratchHome &operator=(const ScratchHome &) = delete;

    QString path() const { return m_folder.path(); }

    // Runs this executable again for `testFunction` alone, the way a shell outside CTest would:
    // HOME is `home` and no XDG variable is set. The exit code, or -1 when it did not finish
    // within a minute.
    static int rerunWithHome(const QString &testFunction, const QString &home);

private:
    QTemporaryDir m_folder;
};
