// How the program's own widgets present themselves to screen readers.
//
// Qt guesses an accessible role from a widget's nearest Qt base class; where
// that guess is wrong (StatusBar is a plain QWidget holding labels), a factory
// supplies the right interface.
#pragma once

// Installs the factory. Safe to call more than once. Qt caches an object's
// interface once asked, so it must run before any StatusBar is queried;
// StatusBar's constructor calls it, which covers every bar.
void installAccessibility();
