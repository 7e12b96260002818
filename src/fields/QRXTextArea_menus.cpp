// The styled text area's menus: the Format menu built fresh for one area at
// every focus gain, the style handlers its items reach by name, the font
// and size items that act by themselves, and the contextual menu (with the
// spelling items over a misspelled word).
//
// The enabling pass disables every item before the rules run: the named
// items come back through auto-enabling while the area (which binds their
// handlers for itself) has the focus; font and size items enable
// themselves while their area lives.
#include "fields/QRXTextArea.h"

#include "appbase/Captions.h"
#include "appbase/SpellingHighlighter.h"
#include "util/WindowsAndControls.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The fourteen sizes offered under "Font Size".
constexpr int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 36, 48};
// Smaller never goes below this size.
constexpr double kSmallestSize = 4;

MenuItem::Ptr namedItem(const QString& caption, const QString& name, const QString& shortcut) {
  MenuItem::Ptr item = MenuItem::create(name, caption, shortcut);
  item->setAutoEnable(true);
  return item;
}

MenuItem::Ptr submenu(const QString& caption, std::initializer_list<MenuItem::Ptr> items) {
  auto menu = std::make_shared<MenuItem>(caption);
  for (const MenuItem::Ptr& item : items) menu->append(item);
  return menu;
}

}  // namespace

// ------------------------------------------------------------ menu items

bool QRXFontMenu::action() {
  if (myQRXTextArea) myQRXTextArea->SetSelectionFont(text());
  return false;
}

void QRXFontMenu::enableMenu() {
  if (myQRXTextArea) setEnabled(true);
}

MenuItem::Ptr QRXFontMenu::clone() const {
  auto copy = std::make_shared<QRXFontMenu>();
  copyPropertiesTo(*copy);
  copy->myQRXTextArea = myQRXTextArea;
  return copy;
}

bool QRXFontSizeMenu::action() {
  bool ok = false;
  const double points = text().toDouble(&ok);
  return myQRXTextArea && ok && myQRXTextArea->TextSize(points);
}

void QRXFontSizeMenu::enableMenu() {
  if (myQRXTextArea) setEnabled(true);
}

MenuItem::Ptr QRXFontSizeMenu::clone() const {
  auto copy = std::make_shared<QRXFontSizeMenu>();
  copyPropertiesTo(*copy);
  copy->myQRXTextArea = myQRXTextArea;
  return copy;
}

// ------------------------------------------------------------ Format menu

MenuItem::Ptr QRXTextArea::MakeNewFontFormatMenu() {
  auto format = std::make_shared<MenuItem>(Utilitaires::kFontMenuFormat());

  auto fonts = std::make_shared<QRXFontMenu>(Utilitaires::kFontMenuFonts());
  fonts->setEnabled(true);
  for (const QString& family : QFontDatabase::families()) {
    auto font = std::make_shared<QRXFontMenu>(family, family);
    font->setName(QStringLiteral("QRXTextFont"));
    font->myQRXTextArea = this;
    font->setEnabled(true);
    fonts->append(font);
  }
  format->append(fonts);

  auto size = submenu(
      Utilitaires::kFontMenuSize(),
      {namedItem(Utilitaires::kFontMenuBigger(), QStringLiteral("TextBigger"), QStringLiteral("cmd-+")),
       namedItem(Utilitaires::kFontMenuSmaller(), QStringLiteral("TextSmaller"), QStringLiteral("cmd--"))});
  auto separator = std::make_shared<MenuItem>(QStringLiteral("-"));
  separator->setEnabled(false);
  size->append(separator);
  for (int points : kSizes) {
    auto item = std::make_shared<QRXFontSizeMenu>(QString::number(points));
    item->setName(QStringLiteral("TextSize"));
    item->myQRXTextArea = this;
    size->append(item);
  }
  format->append(size);

  format->append(submenu(
      Utilitaires::kFontMenuStyle(),
      {namedItem(Utilitaires::kFontMenuBold(), QStringLiteral("TextBold"), QStringLiteral("cmd-B")),
       namedItem(Utilitaires::kFontMenuItalic(), QStringLiteral("TextItalic"), QStringLiteral("cmd-I")),
       namedItem(Utilitaires::kFontMenuUnderline(), QStringLiteral("TextUnderline"), QStringLiteral("cmd-U"))}));
  format->append(submenu(
      Utilitaires::kFontMenuAlign(),
      {namedItem(Utilitaires::kFontMenuAlignleft(), QStringLiteral("TextAlignLeft"), QStringLiteral("cmd-(")),
       namedItem(Utilitaires::kFontMenuAligncenter(), QStringLiteral("TextAlignCenter"), QStringLiteral("cmd-=")),
       namedItem(Utilitaires::kFontMenuAlignright(), QStringLiteral("TextAlignRight"), QStringLiteral("cmd-)"))}));
  return format;
}

void QRXTextArea::BindMenuHandlers(QObject* owner) {
  const QPointer<QRXTextArea> area(this);
  const std::pair<const char*, bool (QRXTextArea::*)()> handlers[] = {
      {"TextBold", &QRXTextArea::TextBold},
      {"TextItalic", &QRXTextArea::TextItalic},
      {"TextUnderline", &QRXTextArea::TextUnderline},
      {"TextAlignLeft", &QRXTextArea::TextAlignLeft},
      {"TextAlignCenter", &QRXTextArea::TextAlignCenter},
      {"TextAlignRight", &QRXTextArea::TextAlignRight},
      {"TextBigger", &QRXTextArea::TextBigger},
      {"TextSmaller", &QRXTextArea::TextSmaller},
  };
  // The handler is copied into the lambda under a name of its own: clang
  // before 16 cannot capture a structured binding, which C++20 allows.
  for (const auto& [name, member] : handlers)
    MenuCommands::bind(owner, QString::fromLatin1(name),
                       [area, handler = member] { return area && (area->*handler)(); });
}

// --------------------------------------------------------- style handlers

// A flag toggles from what the selection reports (the character format at
// the cursor), over the whole selection.
void QRXTextArea::toggleSelection(const std::function<void(QTextCharFormat&, const QTextCharFormat&)>& toggle) {
  QTextCharFormat change;
  toggle(change, textCursor().charFormat());
  mergeCurrentCharFormat(change);
}

bool QRXTextArea::TextBold() {
  toggleSelection([](QTextCharFormat& change, const QTextCharFormat& now) {
    change.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
  });
  MarkWindowChanged();
  return true;
}

bool QRXTextArea::TextItalic() {
  toggleSelection([](QTextCharFormat& change, const QTextCharFormat& now) { change.setFontItalic(!now.fontItalic()); });
  MarkWindowChanged();
  return true;
}

bool QRXTextArea::TextUnderline() {
  toggleSelection(
      [](QTextCharFormat& change, const QTextCharFormat& now) { change.setFontUnderline(!now.fontUnderline()); });
  MarkWindowChanged();
  return true;
}

bool QRXTextArea::alignInsertionParagraph(Qt::Alignment alignment) {
  const qint64 paragraph = Utilitaires::ParagraphFromCharPosition(document(), textCursor().selectionStart());
  const QTextBlock block = document()->findBlockByNumber(int(paragraph));
  if (block.isValid()) {
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setAlignment(alignment);
    cursor.setBlockFormat(format);
  }
  MarkWindowChanged();
  return true;
}

bool QRXTextArea::TextAlignLeft() { return alignInsertionParagraph(Qt::AlignLeft); }
bool QRXTextArea::TextAlignCenter() { return alignInsertionParagraph(Qt::AlignHCenter); }
bool QRXTextArea::TextAlignRight() { return alignInsertionParagraph(Qt::AlignRight); }

double QRXTextArea::SelTextSize() const {
  const double size = textCursor().charFormat().fontPointSize();
  if (size > 0) return size;
  return document()->defaultFont().pointSizeF() > 0 ? document()->defaultFont().pointSizeF() : font().pointSizeF();
}

void QRXTextArea::setSelectionSize(double points) {
  QTextCharFormat change;
  change.setFontPointSize(points);
  mergeCurrentCharFormat(change);
}

bool QRXTextArea::TextBigger() {
  setSelectionSize(SelTextSize() + 1);
  MarkWindowChanged();
  return true;
}

bool QRXTextArea::TextSmaller() {
  setSelectionSize(qMax(SelTextSize() - 1, kSmallestSize));
  MarkWindowChanged();
  return true;
}

bool QRXTextArea::TextSize(double points) {
  if (points <= 0) return false;
  setSelectionSize(points);
  MarkWindowChanged();
  return true;
}

void QRXTextArea::SetSelectionFont(const QString& family) {
  QTextCharFormat change;
  change.setFontFamilies({family});
  mergeCurrentCharFormat(change);
}

// ------------------------------------------------------- contextual menu

bool QRXTextArea::ConstructContextualMenu(std::vector<platform::MenuItem>& base, int x, int y) {
  if (editable()) {
    // Over a misspelled word its suggestions and "Ignore" come first, then
    // what the area's holder offers.
    const SpellingHighlighter* spelling = SpellingHighlighter::of(*this);
    const std::optional<SpellingHighlighter::Word> word = spelling ? spelling->markedWordAt(
                                                                         cursorForPosition(QPoint(x, y)).position())
                                                                   : std::nullopt;
    if (!word) return Hook_ConstructContextualMenu(base, x, y);
    std::vector<platform::MenuItem> own;
    const bool ownShown = Hook_ConstructContextualMenu(own, x, y);
    for (const platform::MenuItem& item : spelling->menuItems(*word)) base.push_back(item);
    if (ownShown && !own.empty()) {
      platform::MenuItem separator;
      separator.text = QStringLiteral("-");
      base.push_back(separator);
      base.insert(base.end(), own.begin(), own.end());
    }
    return true;
  }
  const QString plain = toPlainText();
  platform::MenuItem copy;
  copy.text = plain.isEmpty() ? Utilitaires::kCopyMenu()
                              : Utilitaires::kCopyMenu() + QStringLiteral(" \"") + plain + QStringLiteral("\"");
  copy.name = QStringLiteral("EditCopy");
  copy.enabled = !plain.isEmpty();
  base.push_back(copy);
  return true;
}

bool QRXTextArea::ContextualMenuAction(const platform::MenuItem& item) {
  // A chosen suggestion changes the text, which marks the window changed.
  if (SpellingHighlighter* spelling = SpellingHighlighter::of(*this); spelling && spelling->act(item)) return true;
  const QString caption = item.text;
  bool handled = false;
  if (caption.startsWith(Utilitaires::kCopyMenu(), Qt::CaseInsensitive)) {
    QGuiApplication::clipboard()->setText(toPlainText());
    handled = true;
  }
  auto is = [&caption](const QString& name) { return caption.compare(name, Qt::CaseInsensitive) == 0; };
  if (is(kBold())) handled = TextBold();
  if (is(kItalic())) handled = TextItalic();
  if (is(kUnderlined())) handled = TextUnderline();
  if (is(kPlain())) {
    // "Plain" undoes the three styles the area lets the user set.
    QTextCharFormat plainFormat;
    plainFormat.setFontWeight(QFont::Normal);
    plainFormat.setFontItalic(false);
    plainFormat.setFontUnderline(false);
    mergeCurrentCharFormat(plainFormat);
    MarkWindowChanged();
    handled = true;
  }
  if (handled) return true;
  const bool answered = Hook_ContextualMenuAction(item);
  if (answered) MarkWindowChanged();
  return answered;
}

void QRXTextArea::ShowContextualMenu(const QPoint& position) {
  std::vector<platform::MenuItem> base;
  if (!ConstructContextualMenu(base, position.x(), position.y()) || base.empty()) return;
  const std::optional<platform::MenuItem> chosen = platform::popupMenus().choose(
      base, viewport()->mapToGlobal(position), this);
  if (chosen) ContextualMenuAction(*chosen);
}

// QTextEdit gives the contextual click to its viewport and builds its own
// menu there; a disabled area gets no such event at all. The viewport's
// filter sees it first in both cases.
bool QRXTextArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::ContextMenu) {
    ShowContextualMenu(static_cast<QContextMenuEvent*>(event)->pos());
    return true;
  }
  return QTextEdit::eventFilter(watched, event);
}
