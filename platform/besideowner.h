#pragma once

class QSize;
class QWidget;

// Moves window, about to be shown at the size given, beside its owner's window, where it hides
// nothing the user works on: below the owner, else to its right, above or to its left, the first
// side the screen has room for and no other window of the program stands on, slid along the
// owner's edge as far as the screen needs; with room on no side, the place that covers least of
// the owner, and then of the other windows. The window has its window of the system already
// (QWidget::create()), so that its frame is known as far as the window system has told it.
void PlaceBesideOwner(QWidget &window, const QSize &size);
