// Captions shared by menus built in code (the demonstration menu bar, the
// styled text area's Format menu, contextual menus) and default names, so
// they read the same everywhere; and UniqueWindowTitle, which gives a
// window a title no other open window has before it is listed in the
// Window menu.
#pragma once

#include <QString>

class QWidget;

namespace Utilitaires {

QString kFileMenu();
QString kOpenMenu();
QString kCloseMenu();
QString kEditMenu();
QString kShowAllMenu();
QString kShowSelectedMenu();
QString kInvertSelection();
QString kFindMenu();
QString kReplaceMenu();
QString kSortMenu();
QString kCopyMenu();
QString kUntitled();
// The file dialogs' filter of SQLite database files: "SQLite database
// (*.sqlite)".
QString kSQLiteDatabase();
QString sqliteDatabaseFilter();
QString kFontMenuFormat();
QString kFontMenuFonts();
QString kFontMenuSize();
QString kFontMenuBigger();
QString kFontMenuSmaller();
QString kFontMenuStyle();
QString kFontMenuBold();
QString kFontMenuItalic();
QString kFontMenuUnderline();
QString kFontMenuAlign();
QString kFontMenuAlignleft();
QString kFontMenuAligncenter();
QString kFontMenuAlignright();

// While the window's title equals (ignoring case) the title of another open
// window, sets it to the title it had on entry + " (n)", n = 1, 2 …
// No window raises NilObjectException.
void UniqueWindowTitle(QWidget* window);

}  // namespace Utilitaires
