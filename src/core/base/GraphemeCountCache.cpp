#include "core/base/GraphemeCountCache.h"

#include "core/base/Graphemes.h"

bool GraphemeCountCache::isCounted(const QString &key, const QString &text) const
{
    const auto found = m_entries.constFind(key);
    return found != m_entries.cend() && found->text.size() == text.size() &&
           found->text.constData() == text.constData();
}

qsizetype GraphemeCountCache::count(const QString &key, const QString &text)
{
    if (isCounted(key, text))
        return m_entries.value(key).count;
    const qsizetype counted = Graphemes::count(text);
    m_entries.insert(key, Entry{text, counted});
    return counted;
}
