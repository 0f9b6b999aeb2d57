#pragma once

// The colour of one slice in the context-usage panel's bar and legend; the view picks the
// light or dark shade of it when it paints.
enum class SliceColour { SystemGrey, Purple, Pink, Orange, Teal, Blue };
