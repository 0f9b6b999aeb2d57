/*
 * Counts graphemes per key and reuses the stored count only while the caller passes the very
 * buffer that was counted; count fills the cache, isCounted only asks, and both decide through
 * entryFor.
 */
#include "core/base/GraphemeCountCache.h"

#include "core/base/Graphemes.h"

const GraphemeCountCache::Entry *GraphemeCountCache::entryFor(const QString &key,
                                                              const QString &text) const
{
    const auto found = m_entries.constFind(key);
    // Same size and same data pointer means the text shares the buffer held in the entry; equal
    // contents in a separate buffer miss and are counted again.
    const bool same = found != m_entries.cend() && found->text.size() == text.size() &&
                      found->text.constData() == text.constData();
    return same ? &*found : nullptr;
}

bool GraphemeCountCache::isCounted(const QString &key, const QString &text) const
{
    return entryFor(key, text) != nullptr;
}

qsizetype GraphemeCountCache::count(const QString &key, const QString &text)
{
    if (const Entry *counted = entryFor(key, text))
        return counted->count;
    const qsizetype counted = Graphemes::count(text);
    m_entries.insert(key, Entry{text, counted});
    return counted;
}
