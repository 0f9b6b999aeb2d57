#include "CommandLine.h"

#include <cstdio>
#include <optional>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The options QApplication takes out of argv itself (-platform, -style, …). They are known here
// so that they keep working, and hidden from the help, which describes the app's own.
void addToolkitOptions(QCommandLineParser &parser)
{
    const auto hidden = [&parser](const QString &name, const QString &valueName) {
        QCommandLineOption option(name, QString(), valueName);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "style", "stylesheet", "qmljsdebugger"})
        hidden(QString::fromLatin1(name), QStringLiteral("value"));
    for (const char *flag : {"reverse", "widgetcount", "nograb", "dograb"})
        hidden(QString::fromLatin1(flag), QString());
}

// Long mode would also read "-profile DIR", which AppProfile, taking the profile from argv
// before anything else runs, does not: that run would quietly use the user's own profile.
std::optional<QString> singleDashProfile(const QStringList &arguments)
{
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        if (argument == u"--")
            break;
        if (argument == u"-profile" || argument.startsWith(u"-profile="))
            return argument;
    }
    return std::nullopt;
}

} // namespace

CommandLine::Outcome CommandLine::handle(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    // Long mode so that Qt's single-dash options such as -platform are read whole.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Slatebox: write, shoot and cut film projects."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("profile"),
        QStringLiteral("Keep settings, data, cache, clones and the keychain entry under <dir> "
                       "instead of the user's own (also SLATEBOX_PROFILE=<dir>)."),
        QStringLiteral("dir")));
    parser.addPositionalArgument(
        QStringLiteral("url"),
        QStringLiteral("A slatebox: link to open; a running Slatebox of the same profile is "
                       "handed the link instead."),
        QStringLiteral("[url]"));
    addToolkitOptions(parser);

    const QString program = arguments.isEmpty() ? QStringLiteral("slatebox")
                                                : QFileInfo(arguments.constFirst()).fileName();
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                          .arg(program, parser.errorText()));
        return Outcome::UsageError;
    }
    if (const std::optional<QString> misspelt = singleDashProfile(arguments)) {
        print(stderr, QStringLiteral("%1: Unknown option '%2': the option is '--profile'.\n")
                          .arg(program, *misspelt));
        return Outcome::UsageError;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // helpText() names the program as "<executable_name>" while no QCoreApplication exists.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), program);
        print(stdout, text);
        return Outcome::Printed;
    }
    if (parser.isSet(versionOption)) {
        print(stdout, QStringLiteral("Slatebox %1\n").arg(version));
        return Outcome::Printed;
    }
    return Outcome::Run;
}
