/*
 * Feeds any decoded text to MarkdownText::blocks and checks only that it returns.
 */
#include "fuzz/FuzzTargets.h"

#include "core/agent/MarkdownText.h"
#include "fuzz/FuzzSupport.h"

namespace FuzzTargets {

int markdownText(const uint8_t *data, size_t size)
{
    MarkdownText::blocks(FuzzSupport::decoded(data, size));
    return 0;
}

} // namespace FuzzTargets
