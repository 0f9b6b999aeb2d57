#include "core/base/GraphemeCountCache.h"

#include "core/base/Graphemes.h"

qsizetype GraphemeCountCache::count(const QString &key, const QString &text)
{
    const auto found = m_entries.constFind(key);
    if (found != m_entries.cend() && found->text.size() == text.size() &&
        found->text.constData() == text.constData())
        return found->count;
    const qsizetype counted = Graphemes::count(text);
    m_entries.insert(key, Entry{text, counted});
    return counted;
}
