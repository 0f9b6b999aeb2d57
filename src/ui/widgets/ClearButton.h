#pragma once

class QLineEdit;

// A field's clear button that a screen reader can name: Qt's own is an icon without text, which
// is announced as an unnamed button.
namespace ClearButton {

void enable(QLineEdit *field);

} // namespace ClearButton
