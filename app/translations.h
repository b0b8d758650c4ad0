#pragma once

// Qt's own texts in these windows (the context menus of the history and of the scroll bars,
// key names, standard buttons, the names screen readers give to actions) in Russian, like the
// rest of the program, whatever the system's language. The translation is Qt's own, built into
// the program. Call once, right after the application object is created and before any window.
void installQtTranslation();
