// The shared captions and UniqueWindowTitle.
#include "appbase/Captions.h"

#include "appbase/Exceptions.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace Utilitaires {

// Supplies menu captions and shared texts, and keeps window titles distinct. The caption functions
// hold no state: each call looks the text up by its key in the "Utilitaires" context.
// UniqueWindowTitle works apart from them, comparing a window's title with those of the windows
// open at that moment and numbering it on a clash; it needs the title to be set beforehand.
QString kFileMenu() { return platform::localized("Utilitaires", "kFileMenu", "File"); }
QString kOpenMenu() { return platform::localized("Utilitaires", "kOpenMenu", "Open…"); }
QString kCloseMenu() { return platform::localized("Utilitaires", "kCloseMenu", "Close"); }
QString kEditMenu() { return platform::localized("Utilitaires", "kEditMenu", "Edit"); }
QString kShowAllMenu() { return platform::localized("Utilitaires", "kShowAllMenu", "Show All"); }
QString kShowSelectedMenu() { return platform::localized("Utilitaires", "kShowSelectedMenu", "Show Selected"); }
QString kInvertSelection() { return platform::localized("Utilitaires", "kInvertSelection", "Invert Selection"); }
QString kFindMenu() { return platform::localized("Utilitaires", "kFindMenu", "Find…"); }
QString kReplaceMenu() { return platform::localized("Utilitaires", "kReplaceMenu", "Replace…"); }
QString kSortMenu() { return platform::localized("Utilitaires", "kSortMenu", "Sort…"); }
QString kCopyMenu() { return platform::localized("Utilitaires", "kCopyMenu", "Copy"); }
QString kUntitled() { return platform::localized("Utilitaires", "kUntitled", "Untitled"); }
QString kSQLiteDatabase() { return platform::localized("Utilitaires", "kSQLiteDatabase", "SQLite database"); }
// Only the description is localized; the pattern in brackets is the form Qt's file dialogs expect
// and must stay as it is.
QString sqliteDatabaseFilter() { return kSQLiteDatabase() + QStringLiteral(" (*.sqlite)"); }
QString kFontMenuFormat() { return platform::localized("Utilitaires", "kFontMenuFormat", "Format"); }
QString kFontMenuFonts() { return platform::localized("Utilitaires", "kFontMenuFonts", "Fonts"); }
QString kFontMenuSize() { return platform::localized("Utilitaires", "kFontMenuSize", "Font Size"); }
QString kFontMenuBigger() { return platform::localized("Utilitaires", "kFontMenuBigger", "Bigger"); }
QString kFontMenuSmaller() { return platform::localized("Utilitaires", "kFontMenuSmaller", "Smaller"); }
QString kFontMenuStyle() { return platform::localized("Utilitaires", "kFontMenuStyle", "Style"); }
QString kFontMenuBold() { return platform::localized("Utilitaires", "kFontMenuBold", "Bold"); }
QString kFontMenuItalic() { return platform::localized("Utilitaires", "kFontMenuItalic", "Italic"); }
QString kFontMenuUnderline() { return platform::localized("Utilitaires", "kFontMenuUnderline", "Underline"); }
QString kFontMenuAlign() { return platform::localized("Utilitaires", "kFontMenuAlign", "Align"); }
QString kFontMenuAlignleft() { return platform::localized("Utilitaires", "kFontMenuAlignleft", "Align Left"); }
QString kFontMenuAligncenter() { return platform::localized("Utilitaires", "kFontMenuAligncenter", "Align Center"); }
QString kFontMenuAlignright() { return platform::localized("Utilitaires", "kFontMenuAlignright", "Align Right"); }

// Works once, on the present titles: a window that opens or is renamed later is not watched. A
// null window raises an exception instead of being ignored.
void UniqueWindowTitle(QWidget* window) {
  if (!window) throw NilObjectException(QStringLiteral("UniqueWindowTitle: no window"));
  // The titles of the moment; hidden windows (a dialog kept for reuse) are
  // not open.
  QStringList others;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The window itself is left out, or its own title would count as a clash.
    if (w == window || !w->isVisible()) continue;
    const Qt::WindowType type = w->windowType();
    // Popups, tooltips, splash screens and the like are top-level widgets too, but their titles do
    // not take part.
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) continue;
    others.append(w->windowTitle());
  }
  const QString base = window->windowTitle();
  QString title = base;
  // Each try starts from base, so numbers do not pile up: with "Clients" and "clients (1)" open, a
  // new "Clients" becomes "Clients (2)". Case is ignored. The loop ends because the list is finite
  // and each number gives a new title.
  for (qint64 n = 1; others.contains(title, Qt::CaseInsensitive); ++n)
    title = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
  // A title that was already free is left untouched.
  if (title != base) window->setWindowTitle(title);
}

}  // namespace Utilitaires
