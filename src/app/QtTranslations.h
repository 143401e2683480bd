#pragma once
// Qt's own texts — the file and folder dialogs, the standard buttons, the edits' context menus — in
// Chinese whatever the system's language, as the rest of the window is.

namespace orvane
{

// Installs Qt's Chinese translations into the running application, from Qt's translations folder or a
// "translations" folder beside the program (where a Windows installation puts them). False when
// neither has them (on Debian they come with qt6-translations-l10n): Qt's texts then stay English.
bool InstallQtTranslations();

} // namespace orvane
