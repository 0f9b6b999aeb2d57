/*
 * Stores render takes in the `renders` table and reads them back limited to what one user may see.
 * Every per-user read appends the shared `visibleRenders` join, so find, takes and
 * hasVisibleOutput bind the user id first and their own filters after it. takeFromRow depends on
 * the column order of `takeColumns`. insert writes a new take, finish moves it out of "rendering"
 * at most once, and pending lists those still rendering for every user.
 */
#include "RenderStore.h"

#include <QDateTime>

#include "Database.h"

namespace {

// The column order here is the index order takeFromRow reads, so adding or moving a column means
// changing both.
const QString takeColumns = u"r.id, r.shot_id, r.input_hash, r.status, r.output_cas, "
                            "r.billed_usd, r.model, r.resolution, r.error, r.prompt, r.seed, "
                            "r.created_at"_qs;

// The takes the user of the first bound parameter can see, as `r`: those of projects that still
// exist in the user's organisations.
const QString visibleRenders =
    u" FROM renders r JOIN memberships m ON m.org_slug = r.org "
    "JOIN projects p ON p.org = r.org AND p.slug = r.slug WHERE m.user_id = ?"_qs;

// A SQL NULL becomes nullopt, and any other value goes through Database::text.
std::optional<QString> optionalText(const Database::Value &value)
{
    if (std::holds_alternative<std::nullptr_t>(value))
        return std::nullopt;
    return Database::text(value);
}

// A value stored as an integer is widened to double. Anything else, NULL included, gives nullopt.
std::optional<double> optionalReal(const Database::Value &value)
{
    if (const double *real = std::get_if<double>(&value))
        return *real;
    if (const qint64 *whole = std::get_if<qint64>(&value))
        return double(*whole);
    return std::nullopt;
}

TakeRecord takeFromRow(const Database::Row &row)
{
    TakeRecord take;
    take.id = Database::text(row.at(0));
    take.shotId = Database::text(row.at(1));
    take.inputHash = Database::text(row.at(2));
    take.status = Database::text(row.at(3));
    // output_cas, billed_usd and error are empty until finish runs, so they are read as optionals.
    take.outputCas = optionalText(row.at(4));
    take.billedUsd = optionalReal(row.at(5));
    take.model = Database::text(row.at(6));
    take.resolution = Database::text(row.at(7));
    take.error = optionalText(row.at(8));
    take.prompt = Database::text(row.at(9));
    take.seed = Database::integer(row.at(10));
    take.createdAt = Database::text(row.at(11));
    return take;
}

// Maps nullopt to nullptr so that the bound parameter becomes SQL NULL.
Database::Value nullable(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    return *text;
}

} // namespace

// Output, cost and error are left out here, for finish to set. created_ms comes from the clock at
// insert time, apart from the text createdAt, and it is what takes() sorts by.
void RenderStore::insert(const NewRender &render, qint64 durationSeconds)
{
    const TakeRecord &take = render.take;
    m_db.exec(u"INSERT INTO renders (id, user_id, org, slug, deliverable, shot_id, input_hash, "
              "status, model, resolution, prompt, seed, duration_seconds, created_at, "
              "created_ms, due_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
              {take.id, render.userId, render.org, render.slug, render.deliverable, take.shotId,
               take.inputHash, take.status, take.model, take.resolution, take.prompt, take.seed,
               durationSeconds, take.createdAt, QDateTime::currentMSecsSinceEpoch(), render.dueMs});
}

std::optional<TakeRecord> RenderStore::find(const QString &userId, const QString &id)
{
    // Parameters go in placeholder order: userId for m.user_id in visibleRenders, then the take
    // id. A take the user cannot see gives nullopt, just as an unknown id does.
    const auto row = m_db.queryOne(
        u"SELECT "_qs + takeColumns + visibleRenders + u" AND r.id = ?"_qs, {userId, id});
    if (!row)
        return std::nullopt;
    return takeFromRow(*row);
}

QList<TakeRecord> RenderStore::takes(const QString &userId, const QString &shotId,
                                     const QString &inputHash)
{
    QList<TakeRecord> takes;
    // rowid breaks ties between takes inserted in the same millisecond, so the later insert still
    // comes first.
    for (const Database::Row &row : m_db.query(u"SELECT "_qs + takeColumns + visibleRenders +
                                                   u" AND r.shot_id = ? AND r.input_hash = ? "
                                                   "ORDER BY r.created_ms DESC, r.rowid DESC"_qs,
                                               {userId, shotId, inputHash}))
        takes.append(takeFromRow(row));
    return takes;
}

bool RenderStore::hasVisibleOutput(const QString &userId, const QString &address)
{
    // Only whether a row exists matters, so LIMIT 1 stops at the first match.
    return m_db
        .queryOne(u"SELECT 1"_qs + visibleRenders + u" AND r.output_cas = ? LIMIT 1"_qs,
                  {userId, address})
        .has_value();
}

QList<RenderStore::Pending> RenderStore::pending()
{
    QList<Pending> pending;
    // No user scope here. Sorting by due_ms puts the earliest deadline first.
    for (const Database::Row &row :
         m_db.query(u"SELECT id, shot_id, model, duration_seconds, due_ms FROM renders "
                    "WHERE status = 'rendering' ORDER BY due_ms"_qs))
        pending.append({Database::text(row.at(0)), Database::text(row.at(1)),
                        Database::text(row.at(2)), Database::integer(row.at(3)),
                        Database::integer(row.at(4))});
    return pending;
}

void RenderStore::finish(const QString &id, const std::optional<QString> &outputCas,
                         double billedUsd, const std::optional<QString> &error)
{
    // The status guard makes a second finish on the same take change nothing, so the first outcome
    // stays. Any error value, even an empty string, marks the take "failed". billedUsd is stored
    // either way.
    m_db.exec(u"UPDATE renders SET status = ?, output_cas = ?, billed_usd = ?, error = ? "
              "WHERE id = ? AND status = 'rendering'"_qs,
              {error ? u"failed"_qs : u"succeeded"_qs, nullable(outputCas), billedUsd,
               nullable(error), id});
}
