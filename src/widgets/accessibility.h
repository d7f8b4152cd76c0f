#pragma once

class QWidget;

namespace quelvo {

// What screen readers need of the whole application, installed once (later calls do nothing).
//
// Windows are windows. A screen reader finds the window of a focused control by walking up to
// its first ancestor in the role of a window (on Linux the AT-SPI role "frame") and speaks a
// focus change only while that window is the active one. Qt reports every plain QFrame as such
// a frame ("border") and a top-level plain QWidget as a mere filler, so a control inside a
// frame container seemed to sit in an inner window that is never active, and nothing was
// spoken. Here a top-level QWidget or QFrame is a window (named by its title, active while it
// is) and a QFrame inside a window a grouping (AT-SPI "panel"); classes with accessible roles
// of their own (labels, scroll areas, dialogs, message boxes...) keep them.
//
// A text field reached by Tab is announced. Qt selects a field's text when Tab brings the
// focus to it and reports that selection's caret before the focus itself; Orca then takes the
// field for the focus already and never announces it. Tab gives a field the focus as a click
// does, without selecting its text, so the focus is reported first.
void install_accessibility();

// Has a screen reader read `widget` again, which has the focus and shows something new. Screen
// readers speak a focus change, but neither a changed name (Orca ignores those of labels) nor
// the focus arriving again where it is: the widget gets a new accessible object, and the focus
// is reported on that one, which is news to the reader. Does nothing while no assistive
// technology listens.
void announce_focus_again(QWidget* widget);

}  // namespace quelvo
