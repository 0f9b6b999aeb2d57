#pragma once

#include <QtGlobal>

class QWidget;

// Small glyphs (file types, locks) fade while their window is not the active one. Widgets that
// use it paint with this opacity and repaint on QEvent::ActivationChange.
namespace InactiveWindowDimming {

qreal opacity(const QWidget &widget);

} // namespace InactiveWindowDimming
