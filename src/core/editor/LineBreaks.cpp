#include "core/editor/LineBreaks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kFrameStart = 0xFDD0; // QTextBeginningOfFrame
constexpr char16_t kFrameEnd = 0xFDD1;   // QTextEndOfFrame

// A break other than "\n".
bool isOtherBreak(char16_t c)
{
    return c == u'\r' || c == kParagraphSeparator || c == kFrameStart || c == kFrameEnd;
}

#if defined(__SSE2__)
// The lanes of eight units that are a break other than "\n".
__m128i otherBreaks(const char16_t *units)
{
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    const __m128i paragraph = _mm_set1_epi16(short(kParagraphSeparator));
    // U+FDD0 and U+FDD1 differ only in the lowest bit.
    const __m128i frameMask = _mm_set1_epi16(short(0xFFFE));
    const __m128i frame = _mm_set1_epi16(short(kFrameStart));
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(loaded, carriageReturn), _mm_cmpeq_epi16(loaded, paragraph)),
        _mm_cmpeq_epi16(_mm_and_si128(loaded, frameMask), frame));
}
#endif

} // namespace

namespace LineBreaks {

// Thirty-two units a step where SSE2 is there (always on x86-64): this runs over both whole
// texts before every diff, so it must cost little next to reading them once.
bool onlyLineFeeds(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 32 <= size; i += 32) {
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(otherBreaks(data + i), otherBreaks(data + i + 8)),
                         _mm_or_si128(otherBreaks(data + i + 16), otherBreaks(data + i + 24)));
        if (_mm_movemask_epi8(hits) != 0)
            return false;
    }
#endif
    for (; i < size; ++i) {
        if (isOtherBreak(data[i]))
            return false;
    }
    return true;
}

QString toLineFeeds(QStringView text)
{
    QString result;
    result.reserve(text.size());
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    qsizetype runStart = 0; // the characters since the last break, copied in one go
    for (qsizetype i = 0; i < size; ++i) {
        if (!isOtherBreak(data[i]))
            continue;
        result.append(QStringView(data + runStart, i - runStart));
        result.append(u'\n');
        if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    result.append(QStringView(data + runStart, size - runStart));
    return result;
}

qsizetype lineCount(QStringView text)
{
    if (onlyLineFeeds(text))
        return text.count(u'\n') + 1;
    return toLineFeeds(text).count(u'\n') + 1;
}

} // namespace LineBreaks
