/*
 * Turns the server's argv and environment into a ServerOptions without ever exiting: each failure
 * returns nullopt and leaves one line in the caller's error. The argument-only parse walks the
 * flags, splits "--flag=value", takes the next argument for flags that need a value, and checks
 * each value against its range. --help returns at once. The environment overload runs that parse
 * first, then puts seeds from usersVariable ahead of the command-line ones, checked by the same
 * parseUserSeed.
 */
#include "ServerOptions.h"

#include <QRegularExpression>

#include "SafeSlug.h"

namespace {

// toInt fails on anything that is not a whole number, such as "12a" or an empty string. Both
// bounds are inclusive, so for --port "65535" passes and "65536" fails.
std::optional<int> parseInt(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// The range test is negated as a whole so that NaN, for which both comparisons are false, is
// rejected too.
std::optional<double> parseReal(const QString &text, double min, double max)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= min && value <= max))
        return std::nullopt;
    return value;
}

// Lets every error path be a single return. With a null error pointer only nullopt is returned.
std::optional<ServerOptions> failure(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return std::nullopt;
}

// One HANDLE=TOKEN seed; `source` names where it came from in the error ("--user", or the
// environment variable).
std::optional<ServerOptions::UserSeed> parseUserSeed(const QString &value, const QString &source,
                                                     QString *error)
{
    // Splits at the first '='. Without one, the whole value is the handle and the token is empty,
    // which the token pattern then rejects. `error` is written without a null check, so callers
    // must pass a real string; both pass a local.
    const qsizetype eq = value.indexOf(u'=');
    const QString slug = eq < 0 ? value : value.left(eq);
    const QString token = eq < 0 ? QString() : value.mid(eq + 1);
    if (!SafeSlug::isValid(slug)) {
        *error = source +
                 u" needs HANDLE=TOKEN with a handle of lower-case letters, digits and hyphens, "
                 u"not \""_qs +
                 value + u'"';
        return std::nullopt;
    }
    static const QRegularExpression tokenPattern(u"^[A-Za-z0-9._~-]{8,200}$"_qs);
    // The separator depends on the source: "--user alice needs…" for the flag,
    // "SLATEBOX_SERVER_USERS: alice needs…" for the environment.
    if (!tokenPattern.match(token).hasMatch()) {
        *error = source + (source.startsWith(u"--") ? u" "_qs : u": "_qs) + slug +
                 u" needs a token of at least 8 letters, digits or ._~- (HANDLE=TOKEN)"_qs;
        return std::nullopt;
    }
    return ServerOptions::UserSeed{slug, token};
}

} // namespace

std::optional<ServerOptions> ServerOptions::parse(const QStringList &arguments, QString *error)
{
    ServerOptions options;
    // Index 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString flag = arguments.at(i);
        std::optional<QString> inlineValue;
        // Only a flag starting with "--" that has '=' after its first character is split, so
        // "--port=80" becomes "--port" with "80". A single-dash "-h=x" stays whole and is reported
        // as unknown.
        if (const qsizetype eq = flag.indexOf(u'='); flag.startsWith(u"--") && eq > 0) {
            inlineValue = flag.mid(eq + 1);
            flag.truncate(eq);
        }
        // Only these flags need a value. Any other flag given "=value" is rejected below.
        static const QStringList valueFlags{u"--data"_qs,
                                            u"--port"_qs,
                                            u"--user"_qs,
                                            u"--code-ttl-seconds"_qs,
                                            u"--latest-version"_qs,
                                            u"--render-seconds"_qs,
                                            u"--render-failure-rate"_qs,
                                            u"--media-link-seconds"_qs};
        QString value;
        if (valueFlags.contains(flag)) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                return failure(error, flag + u" needs a value"_qs);
            }
        } else if (inlineValue) {
            return failure(error, flag + u" takes no value"_qs);
        }

        // A repeated single-value flag keeps its last value, while --user adds a seed each time.
        if (flag == u"--data") {
            if (value.isEmpty())
                return failure(error, u"--data needs a folder"_qs);
            // An empty value, as in "--data=", is caught here rather than by the value check
            // above.
            options.dataDir = value;
        } else if (flag == u"--port") {
            const auto port = parseInt(value, 0, 65535);
            if (!port)
                return failure(error, u"--port must be a number from 0 to 65535, not \""_qs +
                                          value + u'"');
            options.port = *port;
        } else if (flag == u"--user") {
            QString seedError;
            const auto seed = parseUserSeed(value, flag, &seedError);
            if (!seed)
                return failure(error, seedError);
            options.users.append(*seed);
        } else if (flag == u"--code-ttl-seconds") {
            const auto ttl = parseInt(value, 0, 86400);
            if (!ttl)
                return failure(error, u"--code-ttl-seconds must be a number from 0 to 86400"_qs);
            options.codeTtlSeconds = *ttl;
        } else if (flag == u"--latest-version") {
            static const QRegularExpression versionPattern(u"^[0-9]+(\\.[0-9]+)*$"_qs);
            if (!versionPattern.match(value).hasMatch())
                return failure(error,
                               u"--latest-version must look like 1.2.3, not \""_qs + value + u'"');
            options.latestVersion = value;
        } else if (flag == u"--render-seconds") {
            const auto seconds = parseReal(value, 0, 3600);
            if (!seconds)
                return failure(error, u"--render-seconds must be a number from 0 to 3600"_qs);
            options.renderSeconds = *seconds;
        } else if (flag == u"--render-failure-rate") {
            const auto rate = parseReal(value, 0, 1);
            if (!rate)
                return failure(error, u"--render-failure-rate must be a number from 0 to 1"_qs);
            options.renderFailureRate = *rate;
        } else if (flag == u"--media-link-seconds") {
            const auto seconds = parseInt(value, 0, 86400);
            if (!seconds)
                return failure(error, u"--media-link-seconds must be a number from 0 to 86400"_qs);
            options.mediaLinkSeconds = *seconds;
        } else if (flag == u"--test-hooks") {
            options.testHooks = true;
        } else if (flag == u"--help" || flag == u"-h") {
            options.help = true;
            return options;
        } else {
            return failure(error, u"unknown option \""_qs + flag + u"\" (see --help)"_qs);
        }
    }
    // Checked after the loop so that --data may come anywhere on the line.
    if (options.dataDir.isEmpty())
        return failure(error, u"--data DIR is required"_qs);
    return options;
}

std::optional<ServerOptions> ServerOptions::parse(const QStringList &arguments,
                                                  const QProcessEnvironment &environment,
                                                  QString *error)
{
    // An unusable parse or a help request returns before the environment is read, so a bad
    // SLATEBOX_SERVER_USERS cannot block --help.
    auto options = parse(arguments, error);
    if (!options || options->help)
        return options;
    // Seeds separated by spaces or commas, before those of the command line.
    static const QRegularExpression separators(u"[\\s,]+"_qs);
    // For example, "a=12345678, b=abcdefgh" yields two seeds. SkipEmptyParts drops the empty
    // pieces that leading or trailing separators would leave.
    const QStringList seeds =
        environment.value(QString::fromLatin1(usersVariable)).split(separators, Qt::SkipEmptyParts);
    QList<UserSeed> users;
    for (const QString &value : seeds) {
        QString seedError;
        const auto seed = parseUserSeed(value, QString::fromLatin1(usersVariable), &seedError);
        if (!seed)
            return failure(error, seedError);
        users.append(*seed);
    }
    // Environment seeds come first, then the command line's. Duplicate handles are kept as given.
    options->users = users + options->users;
    return options;
}

QString ServerOptions::usage()
{
    return u"usage: slatebox-server --data DIR [--port N] [--user HANDLE=TOKEN]... "
           u"[--latest-version X.Y.Z] [--render-seconds S] [--render-failure-rate R] "
           u"[--media-link-seconds S] [--test-hooks]\n"
           u"  --data DIR        state folder (created when missing; kept across restarts)\n"
           u"  --port N          port on 127.0.0.1 (default 8787; 0 picks a free one and prints "
           u"it on the first line)\n"
           u"  --user H=TOKEN    make account H (with its personal organisation) and give it the "
           u"device token TOKEN\n"
           u"  --latest-version  version the update feed offers (default: the server's own)\n"
           u"  --render-seconds S       time a render stays \"rendering\" (default 4)\n"
           u"  --render-failure-rate R  share of renders that fail, 0 to 1 (default 0)\n"
           u"  --media-link-seconds S   lifetime of a signed media download link (default 3600)\n"
           u"  --test-hooks      enable the test-only endpoints\n"
           u"Environment: SLATEBOX_SERVER_USERS=\"H=TOKEN ...\" seeds accounts as --user does, "
           u"keeping tokens off the command line\n"_qs;
}
