/*
 * Keeps accounts, device tokens and one-time sign-in codes in SQL tables reached through the
 * shared Database. The browser sign-in calls ensureAccount or userBySlug and then createCode; the
 * code is later traded through exchange, which checks it and calls issueToken, and userForToken
 * resolves each later bearer token. Device tokens are stored and looked up by their storedForm
 * hash, and rehashStoredTokens converts rows still holding plain tokens. Codes are stored as
 * issued and marked used when exchanged.
 */
#include "AccountStore.h"

#include <QCryptographicHash>
#include <QDateTime>

#include "Database.h"
#include "RandomToken.h"

namespace {

// Expects the column order id, slug, email, display_name used by each user query here; a NULL
// email or display name leaves that optional empty.
UserRecord userFromRow(const Database::Row &row)
{
    UserRecord user;
    user.id = Database::text(row.at(0));
    user.slug = Database::text(row.at(1));
    if (!std::holds_alternative<std::nullptr_t>(row.at(2)))
        user.email = Database::text(row.at(2));
    if (!std::holds_alternative<std::nullptr_t>(row.at(3)))
        user.displayName = Database::text(row.at(3));
    return user;
}

Database::Value optionalText(const std::optional<QString> &text)
{
    return text ? Database::Value(*text) : Database::Value(nullptr);
}

// Tokens are kept as their SHA-256, so a copy of the database signs nobody in. The prefix tells
// a stored hash from a token written by an earlier version, which rehashStoredTokens converts.
constexpr QStringView HashPrefix = u"sha256:";

QString storedForm(const QString &token)
{
    // The stored form is the prefix plus 64 lower-case hex digits, 71 characters in all, so the
    // same token always maps to the same row key.
    return HashPrefix +
           QString::fromLatin1(
               QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

UserRecord AccountStore::ensureAccount(const QString &slug,
                                       const std::optional<QString> &displayName,
                                       const std::optional<QString> &email)
{
    // The lookup and the three inserts run in one transaction call; an existing slug returns its
    // stored record, and the name and email given here are not applied to it.
    return m_db.transaction([&] {
        if (auto existing = userBySlug(slug))
            return *existing;
        UserRecord user{u"usr_"_qs + RandomToken::hex(8), slug, email, displayName};
        m_db.exec(u"INSERT INTO users (id, slug, email, display_name) VALUES (?, ?, ?, ?)"_qs,
                  {user.id, user.slug, optionalText(email), optionalText(displayName)});
        // OR IGNORE keeps an organisation that already has this slug; a new one is named after the
        // slug when no display name is given.
        m_db.exec(u"INSERT OR IGNORE INTO orgs (slug, name, personal) VALUES (?, ?, 1)"_qs,
                  {slug, displayName.value_or(slug)});
        m_db.exec(u"INSERT OR IGNORE INTO memberships (org_slug, user_id) VALUES (?, ?)"_qs,
                  {slug, user.id});
        return user;
    });
}

std::optional<UserRecord> AccountStore::userBySlug(const QString &slug)
{
    const auto row =
        m_db.queryOne(u"SELECT id, slug, email, display_name FROM users WHERE slug = ?"_qs, {slug});
    if (!row)
        return std::nullopt;
    return userFromRow(*row);
}

std::optional<UserRecord> AccountStore::userForToken(const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    const auto row = m_db.queryOne(u"SELECT u.id, u.slug, u.email, u.display_name FROM users u "
                                   u"JOIN device_tokens t ON t.user_id = u.id WHERE t.token = ?"_qs,
                                   {storedForm(token)});
    if (!row)
        return std::nullopt;
    return userFromRow(*row);
}

void AccountStore::addToken(const QString &userId, const QString &token)
{
    // OR IGNORE makes a second call with the same token do nothing, leaving the first owner and
    // timestamp in place.
    m_db.exec(
        u"INSERT OR IGNORE INTO device_tokens (token, user_id, created_at) VALUES (?, ?, ?)"_qs,
        {storedForm(token), userId, QDateTime::currentSecsSinceEpoch()});
}

void AccountStore::rehashStoredTokens()
{
    m_db.transaction([&] {
        // Rows already starting with the prefix are skipped, so running this again after a
        // conversion changes nothing.
        const auto rows = m_db.query(u"SELECT token FROM device_tokens WHERE token NOT LIKE ?"_qs,
                                     {HashPrefix + u'%'});
        for (const auto &row : rows) {
            const QString token = Database::text(row.at(0));
            m_db.exec(u"UPDATE device_tokens SET token = ? WHERE token = ?"_qs,
                      {storedForm(token), token});
        }
        return 0;
    });
}

QString AccountStore::issueToken(const QString &userId)
{
    // Only the hash reaches the table, so the returned plain token is the caller's only copy.
    const QString token = u"sbx_"_qs + RandomToken::hex(24);
    addToken(userId, token);
    return token;
}

QString AccountStore::createCode(const QString &userId, const QString &challenge)
{
    const QString code = RandomToken::hex(16);
    // The creation time is kept in milliseconds, which exchange compares against ttlSeconds ×
    // 1000.
    m_db.exec(
        u"INSERT INTO auth_codes (code, user_id, challenge, created_at_ms) VALUES (?, ?, ?, ?)"_qs,
        {code, userId, challenge, QDateTime::currentMSecsSinceEpoch()});
    return code;
}

AccountStore::Exchange AccountStore::exchange(const QString &code, const QString &verifier,
                                              int ttlSeconds)
{
    return m_db.transaction([&]() -> Exchange {
        const auto row = m_db.queryOne(
            u"SELECT user_id, challenge, created_at_ms, used FROM auth_codes WHERE code = ?"_qs,
            {code});
        if (!row || Database::integer(row->at(3)) != 0)
            return {std::nullopt, {}, u"sign-in code is unknown or already used"_qs};
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - Database::integer(row->at(2));
        // The 64-bit product avoids int overflow; with ttlSeconds 600 a code aged 600000 ms or
        // more is expired.
        if (age >= qint64(ttlSeconds) * 1000)
            return {std::nullopt, {}, u"sign-in code has expired"_qs};
        // toHex yields lower-case hex, the same form isChallenge requires before a code is
        // created, so a correct verifier compares equal as a plain string.
        const QByteArray digest =
            QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256).toHex();
        if (QString::fromLatin1(digest) != Database::text(row->at(1)))
            return {std::nullopt, {}, u"verifier does not match the sign-in challenge"_qs};
        // Marking the code used before the token is issued makes any second exchange with it fail
        // at the first check.
        m_db.exec(u"UPDATE auth_codes SET used = 1 WHERE code = ?"_qs, {code});
        const QString userId = Database::text(row->at(0));
        const auto user = m_db.queryOne(
            u"SELECT id, slug, email, display_name FROM users WHERE id = ?"_qs, {userId});
        if (!user)
            return {std::nullopt, {}, u"account no longer exists"_qs};
        return {userFromRow(*user), issueToken(userId), {}};
    });
}
