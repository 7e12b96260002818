// The shared set-up and checks of the fuzz targets (see FuzzSupport.h).
#include "support/FuzzSupport.h"

#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

// Raised by QuietDialogs::message and zeroed by takeMessageCount; the cancelled dialogs leave it
// alone, so a nonzero count means a message was asked for.
int gMessages = 0;

// Every message is answered with its action button, as a user pressing
// Return on a note would; every other dialog is cancelled.
class QuietDialogs : public platform::Dialogs {
public:
  platform::MessageAnswer message(const platform::MessageRequest&) override {
    ++gMessages;
    return 1;
  }
  std::optional<QString> askText(const platform::AskTextRequest&) override { return std::nullopt; }
  std::optional<QList<int>> chooseFromList(const platform::ChoiceRequest&) override { return std::nullopt; }
  QString openFile(const platform::FileRequest&) override { return QString(); }
  QString saveFile(const platform::FileRequest&) override { return QString(); }
  QString chooseFolder(const platform::FileRequest&) override { return QString(); }
  std::optional<QColor> chooseColor(QWidget*, const QString&, const QColor&) override { return std::nullopt; }
};

// The desktop's locale is pinned so that a run reads numbers and dates the
// same way on every machine; nothing is ever opened.
class QuietDesktop : public platform::Desktop {
public:
  bool openUrl(const QUrl&) override { return false; }
  bool openFile(const QString&) override { return false; }
  QLocale locale() const override { return QLocale(QLocale::English, QLocale::UnitedStates); }
};

// Empty until workFolder() fills it through this reference. The static is destroyed at normal
// exit, and the QTemporaryDir then removes the folder; the abort in fail() skips that, so the
// folder of a failed run stays.
std::unique_ptr<QTemporaryDir>& folder() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

}  // namespace

void start(Application kind) {
  // Qt keeps references to argc and argv for as long as the application object lives, and that
  // object is never deleted here, so all three must be static.
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  // Must come before the application object, which picks its platform plugin when constructed; a
  // platform already named in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  switch (kind) {
    case Application::Core: new QCoreApplication(argc, argv); break;
    case Application::Gui: new QGuiApplication(argc, argv); break;
    case Application::Widgets: new QApplication(argc, argv); break;
  }
  platform::installDialogs(std::make_shared<QuietDialogs>());
  platform::installDesktop(std::make_shared<QuietDesktop>());
}

QString workFolder() {
  auto& dir = folder();
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) fail("a private folder", dir->errorString(), __FILE__, __LINE__);
  }
  return dir->path();
}

QByteArray bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString text(const uint8_t* data, size_t size) { return QString::fromUtf8(bytes(data, size)); }

bool isUtf8(const QByteArray& bytes) {
  // Stateless makes a sequence cut off by the end of the input an error: a lone byte C3 is refused
  // instead of being held back for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding runs when its result becomes a text.
  const QString decoded = decoder.decode(bytes);
  return !decoder.hasError();
}

// Two spaces are a value when text is true and none when it is false.
bool isNoValue(const QString& value, bool text) { return text ? value.isEmpty() : value.trimmed().isEmpty(); }

QString withoutBlanksAround(const QString& value) { return value.trimmed(); }

QString shown(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size() && i < 200; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c >= 0x20 && c < 0x7F && c != u'\\')
      out += QChar(c);
    else
      out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
  }
  if (text.size() > 200) out += QStringLiteral("… (%1 characters)").arg(text.size());
  return out;
}

QString shown(const QByteArray& bytes) { return shown(QString::fromLatin1(bytes)); }

// Reading resets, so a caller empties the count before the operation it watches and reads it
// after.
int takeMessageCount() {
  const int n = gMessages;
  gMessages = 0;
  return n;
}

void fail(const char* invariant, const QString& detail, const char* file, int line) {
  std::fprintf(stderr, "\n==fuzz== invariant broken at %s:%d\n==fuzz==   %s\n==fuzz==   %s\n", file, line, invariant,
               detail.toUtf8().constData());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
