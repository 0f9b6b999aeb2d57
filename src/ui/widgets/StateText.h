#pragma once

class PlainLabel;

// The words of a centred state panel, as an empty place or an error shows them: a larger,
// demi-bold title over a description in the placeholder colour, both centred and wrapping.
namespace StateText {

void styleTitle(PlainLabel *title);
void styleDescription(PlainLabel *description);

} // namespace StateText
