// Tests of identifiers, file names, folder deletion, pictures from stored
// bytes and the clipboard read by type name.
#include "util/Files.h"

#include "platform/PrivateTemp.h"
#include "support/Doubles.h"
#include "util/PdfProbe.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Utilitaires;

// ------------------------------------------------------------ identifiers

TEST(Identifiers, NewUUIDLayout) {
  // This is a reference to the shared double, so the assignments below change the time that
  // NewUUID sees.
  auto& clock = *qrxtest::doubles().clock;
  // One day and ten seconds after the start of 1904 is 86400 + 10 = 86410, the value expected at
  // offset 12.
  clock.current = QDateTime(QDate(1904, 1, 2), QTime(0, 0, 10));
  clock.micros = 123456;
  const QByteArray a = NewUUID();
  // Three doubles of 8 bytes at offsets 12, 20 and 28 fill the array exactly to 36, so the reads
  // below stay inside it.
  ASSERT_EQ(a.size(), 36);
  // The doubles are stored little-endian at offsets that need not be aligned, so the bits are
  // first brought into the machine's order and then copied, not read through a cast pointer.
  auto doubleAt = [&](qsizetype offset) {
    const quint64 bits = qFromLittleEndian<quint64>(a.constData() + offset);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  EXPECT_DOUBLE_EQ(doubleAt(12), 86410.0);  // seconds since 1 January 1904
  EXPECT_DOUBLE_EQ(doubleAt(20), 123456.0);
  EXPECT_GE(doubleAt(28), 0.0);
  EXPECT_LT(doubleAt(28), 1.0);
  EXPECT_NE(NewUUID(), a);  // the random part differs even on a frozen clock
}

TEST(Identifiers, Base64AndDatabaseUUIDs) {
  for (int i = 0; i < 20; ++i) {
    const QString b64 = NewBase64UUID();
    // 36 bytes are twelve groups of three, and each group gives four characters: 48 in all, with
    // no padding.
    EXPECT_EQ(b64.size(), 48);
    EXPECT_FALSE(b64.contains(u'='));
    EXPECT_FALSE(b64.contains(u'\n'));
  }
  QSet<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString uuid = NewDatabaseUUID();
    ASSERT_EQ(uuid.size(), 36);
    // The 4 is the version digit of a random UUID, and the next line checks its variant digit,
    // which may be 8, 9, A or B.
    EXPECT_EQ(uuid.at(14), u'4');                               // character 15
    EXPECT_TRUE(QStringLiteral("89AB").contains(uuid.at(19)));  // character 20
    for (int dash : {8, 13, 18, 23}) EXPECT_EQ(uuid.at(dash), u'-');
    // With the dashes gone, what remains must be hexadecimal in capitals.
    const QString digits = QString(uuid).remove(u'-');
    for (QChar c : digits) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << uuid.toStdString();
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 50);
}

// ------------------------------------------------------------- file names

TEST(FileNames, WithoutExtensionAndExtension) {
  // The two functions treat a leading dot differently: .hidden.txt keeps its whole name as stem,
  // yet its extension is txt. Elsewhere the last dot divides the name, and a trailing dot is
  // dropped from the stem and gives an empty extension.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"report.final.pdf", "report.final", "pdf"},
      {"archive.tar.gz", "archive.tar", "gz"},
      {"README", "README", ""},
      {".hidden", ".hidden", "hidden"},
      {".hidden.txt", ".hidden.txt", "txt"},
      {"name.", "name", ""},
      {"photo.JPG", "photo", "JPG"},
      {"", "", ""},
  };
  for (auto [name, stem, extension] : cases) {
    EXPECT_EQ(NameWithoutExtension(QString(name)), stem) << name;
    EXPECT_EQ(ExtensionName(QString(name)), extension) << name;
  }
  // The dot in the folder's name must not be taken for the start of an extension, which the second
  // path, whose file has none, would reveal.
  EXPECT_EQ(NameWithoutExtension(QFileInfo("/some/dir.d/file.txt")), "file");
  EXPECT_EQ(ExtensionName(QFileInfo("/some/dir.d/file")), "");
}

// ---------------------------------------------------------------- folders

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with a full tree in a
// temporary folder of its own.
class FolderTree : public ::testing::Test {
protected:
  // top/a.txt, top/b.txt, top/sub/c.txt, top/sub/deep/d.txt, top/other/e.txt
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    top = dir.filePath("top");
    // Missing parents are created along the way, so top and top/sub need no entries here.
    for (const char* folder : {"top/sub/deep", "top/other"}) ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    for (const char* file : {"top/a.txt", "top/b.txt", "top/sub/c.txt", "top/sub/deep/d.txt", "top/other/e.txt"})
      write(dir.filePath(file));
  }
  // It returns nothing because the ASSERT macros can only be used in functions returning void.
  static void write(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  bool exists(const char* relative) const { return QFileInfo::exists(dir.filePath(relative)); }

  // Removal that fails with EACCES for one path and removes everything else.
  RemoveEntryFunction failingAt(const QString& path) const {
    // The path is captured by value, so the function stays usable after the argument is gone. It
    // returns 0 or an errno value; EIO marks a real failure, which keeps it apart from the planned
    // EACCES.
    return [path](const QString& entry, bool isFolder) {
      if (entry == path) return EACCES;
      const bool ok = isFolder ? QDir().rmdir(entry) : QFile::remove(entry);
      return ok ? 0 : EIO;
    };
  }

  // Its destructor removes whatever a test left behind, such as the entries that were made to
  // fail.
  QTemporaryDir dir;
  QString top;
};

}  // namespace

TEST_F(FolderTree, DeletesEverything) {
  EXPECT_EQ(DeleteEntireFolder(QFileInfo(top), false), 0);
  EXPECT_FALSE(exists("top"));
  EXPECT_EQ(DeleteEntireFolder(QFileInfo(top), false), 0);  // missing: nothing to do
}

TEST_F(FolderTree, ContinueOnErrorKeepsOnlyTheWayToTheFailure) {
  const QString stuck = dir.filePath("top/sub/deep/d.txt");
  // Removing deep while d.txt is still in it would report EIO, so the EACCES expected here also
  // shows that a later failure does not replace the first.
  EXPECT_EQ(DeleteEntireFolder(QFileInfo(top), true, failingAt(stuck)), EACCES);
  EXPECT_TRUE(exists("top/sub/deep/d.txt"));
  EXPECT_TRUE(exists("top/sub/deep"));
  EXPECT_TRUE(exists("top/sub"));
  EXPECT_TRUE(exists("top"));
  EXPECT_FALSE(exists("top/a.txt"));
  EXPECT_FALSE(exists("top/sub/c.txt"));
  EXPECT_FALSE(exists("top/other"));
}

TEST_F(FolderTree, StopsAtTheFirstFailure) {
  const QString stuck = dir.filePath("top/b.txt");
  // Without continuing on errors, nothing after b.txt may be touched: a.txt is gone, but both
  // subfolders keep their files.
  EXPECT_EQ(DeleteEntireFolder(QFileInfo(top), false, failingAt(stuck)), EACCES);
  EXPECT_FALSE(exists("top/a.txt"));  // files go first, in name order
  EXPECT_TRUE(exists("top/b.txt"));
  EXPECT_TRUE(exists("top/sub/c.txt"));
  EXPECT_TRUE(exists("top/other/e.txt"));
}

TEST_F(FolderTree, NeverFollowsSymbolicLinks) {
  // Links inside the tree to a folder and a file outside it, and a dangling one.
  const QString outside = dir.filePath("outside");
  ASSERT_TRUE(QDir(dir.path()).mkdir("outside"));
  write(outside + "/keep.txt");
  ASSERT_TRUE(QFile::link(outside, top + "/linkdir"));
  ASSERT_TRUE(QFile::link(outside + "/keep.txt", top + "/linkfile"));
  // A link without a target is easily missed when a folder is listed, and if it stayed, top would
  // not be empty and could not be removed.
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), top + "/dangling"));
  EXPECT_EQ(DeleteEntireFolder(QFileInfo(top), false), 0);
  EXPECT_FALSE(exists("top"));
  // This is the point of the test: descending through linkdir would have deleted the file outside
  // the tree.
  EXPECT_TRUE(exists("outside/keep.txt"));

  // An item that is itself a link: the link goes, its target stays.
  const QString link = dir.filePath("toplink");
  ASSERT_TRUE(QFile::link(outside, link));
  EXPECT_EQ(DeleteEntireFolder(QFileInfo(link), false), 0);
  // isSymLink looks at the link itself, whereas exists would follow it to its target.
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(exists("outside/keep.txt"));
}

// --------------------------------------------------------------- pictures

namespace {

// The red corner differs from the green fill, so a comparison of pixel (0, 0) can notice a picture
// that was decoded wrongly.
QImage sampleImage() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixelColor(0, 0, Qt::red);
  return image;
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << format;
  return bytes;
}

}  // namespace

TEST(Pictures, RawFormatsByMagicNumber) {
  const QImage image = sampleImage();
  for (const char* format : {"png", "bmp", "tiff", "gif", "jpeg"}) {
    // Which formats can be written depends on the installed Qt image plugins, so an absent one is
    // skipped and not counted as a failure.
    if (!QImageWriter::supportedImageFormats().contains(format)) continue;
    const QImage decoded = ToPicture(encoded(image, format));
    ASSERT_FALSE(decoded.isNull()) << format;
    // Only the size is compared, because JPEG does not keep exact colours.
    EXPECT_EQ(decoded.size(), image.size()) << format;
  }
  // Big-endian TIFF starts with MM.
  const QByteArray tiff = encoded(image, "tiff");
  EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM"));
}

TEST(Pictures, Base64IsUnwrappedStrictly) {
  const QByteArray png = encoded(sampleImage(), "png");
  const QImage raw = ToPicture(png);
  // The comparison is with the directly decoded picture, so it tests the unwrapping and not the
  // PNG codec.
  EXPECT_EQ(ToPicture(png.toBase64()).pixel(0, 0), raw.pixel(0, 0));
  EXPECT_EQ(ToPicture(png.toBase64().toBase64()).size(), raw.size());  // wrapped twice
  // Base64 broken into lines of 76 is still Base64.
  QByteArray lines = png.toBase64();
  // Each inserted line break pushes the rest along by one, hence steps of 77: breaks at 76 and 153
  // leave 76 characters between them.
  for (qsizetype at = 76; at < lines.size(); at += 77) lines.insert(at, '\n');
  EXPECT_FALSE(ToPicture(lines).isNull());
  EXPECT_FALSE(ToPicture(QString::fromLatin1(png.toBase64())).isNull());
  // Not Base64, not a picture: no picture, no failure.
  EXPECT_TRUE(ToPicture(QByteArray("not a picture at all")).isNull());
  // The exclamation mark is outside the Base64 alphabet; a lenient decoder would skip it and carry
  // on.
  EXPECT_TRUE(ToPicture(QByteArray("abc!")).isNull());
  EXPECT_TRUE(ToPicture(QByteArray()).isNull());
  // The PNG signature is complete but no image follows, so recognising the format must not be
  // enough. The PDF rows below do the same with a good opening and a broken body.
  EXPECT_TRUE(ToPicture(QByteArray("\x89PNG\r\n\x1A\n truncated", 18)).isNull());
  EXPECT_TRUE(ToPicture(QByteArray("%PDF-1.4 broken")).isNull());
  EXPECT_TRUE(ToPicture(QByteArray("%PDF-1.4 garbage\nstartxref\n0\n%%EOF\n")).isNull());
}

namespace {

// A one-page PDF, wider than high.
QByteArray widePdf() {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter first and then the writer, so the document is complete
    // before the buffer is closed and its bytes are returned.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 50, 50), Qt::black);
  }
  buffer.close();
  return pdf;
}

}  // namespace

TEST(Pictures, PdfGivesItsFirstPage) {
  const QByteArray pdf = widePdf();
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  const QImage page = ToPicture(pdf);
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());  // the page is wider than high
}

TEST(Pictures, PdfBytesAreWrittenToThePrivateFolderOnly) {
  const QString folder = platform::privateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  // The system's temporary folder is pointed at an empty folder of this
  // test, so that what other processes do in the real one does not count.
  QTemporaryDir system;
  ASSERT_TRUE(system.isValid());
  const QByteArray oldTmpdir = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(system.path()));
  // If the redirection had not taken effect, the watch on this folder would see nothing and the
  // test would pass without proving anything.
  ASSERT_EQ(QDir::tempPath(), system.path());

  // Every file made in either folder while the picture is read.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // The descriptor is kept because events from both folders arrive in one stream, and it tells
  // them apart.
  const int privateWatch = inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE);
  ASSERT_GE(privateWatch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(system.path()).constData(), IN_CREATE), 0);

  QStringList inPrivate, inSystem;
  // The lists are emptied first, so each round counts just the files made since the previous
  // reading.
  const auto readEvents = [&] {
    inPrivate.clear();
    inSystem.clear();
    // The events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
      for (char* at = events; at < events + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        const QString name = event->len ? QFile::decodeName(event->name) : QString();
        (event->wd == privateWatch ? inPrivate : inSystem) << name;
        // Records vary in length: the name follows the header and takes len bytes, so a fixed step
        // would land inside the next record.
        at += sizeof(inotify_event) + event->len;
      }
    }
  };

  // The PDF probe reads the bytes from memory and writes no file; the
  // program, once the probe opened them, reads them from a file of its
  // private folder, the first time as every time after.
  const QByteArray pdf = widePdf();
  // Dropping the remembered verdicts makes the first round probe the bytes afresh, while the
  // second may use what the first learned. Both rounds must create the same single file.
  pdfprobe::forgetVerdicts();
  for (int time = 0; time < 2; ++time) {
    EXPECT_FALSE(ToPicture(pdf).isNull()) << time;
    readEvents();
    // This is an ASSERT because first() in the next line must not be called on an empty list.
    ASSERT_FALSE(inPrivate.isEmpty()) << time;
    EXPECT_TRUE(inPrivate.first().startsWith("picture-")) << inPrivate.join(' ').toStdString();
    EXPECT_EQ(inPrivate.size(), 1) << inPrivate.join(' ').toStdString();
    EXPECT_TRUE(inSystem.isEmpty()) << inSystem.join(' ').toStdString();
  }
  // Closing the descriptor ends both watches.
  close(watch);
  qputenv("TMPDIR", oldTmpdir);
  // The file is gone once the page is read.
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// -------------------------------------------------------------- clipboard

TEST(Clipboard, TypeNamesMapToMimeTypes) {
  EXPECT_EQ(MimeTypeForClipboardType("public.jpeg"), "image/jpeg");
  // Type names are matched without regard to case.
  EXPECT_EQ(MimeTypeForClipboardType("PUBLIC.TIFF"), "image/tiff");
  EXPECT_EQ(MimeTypeForClipboardType("com.adobe.pdf"), "application/pdf");
  // A name with no known counterpart is passed on as it is, and in the next line the charset
  // parameter does not hinder the match.
  EXPECT_EQ(MimeTypeForClipboardType("application/x-custom"), "application/x-custom");
  EXPECT_EQ(ClipboardTypeForMimeType("text/plain;charset=utf-8"), "public.utf8-plain-text");
  EXPECT_EQ(ClipboardTypeForMimeType("application/pdf"), "com.adobe.pdf");
}

TEST(Clipboard, ReadByTypeName) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  auto* data = new QMimeData;
  data->setData("application/pdf", "%PDF-1.4 data");
  data->setText("hello");
  // The clipboard takes ownership of data here, so the test must not delete it.
  clipboard->setMimeData(data);

  const std::optional<QStringList> types = ItemTypes();
  ASSERT_TRUE(types.has_value());
  EXPECT_TRUE(types->contains("com.adobe.pdf"));
  EXPECT_TRUE(types->contains("public.utf8-plain-text"));
  EXPECT_EQ(ItemData("com.adobe.pdf"), QByteArray("%PDF-1.4 data"));
  EXPECT_EQ(ItemData("public.utf8-plain-text"), QByteArray("hello"));
  // Asking for a type that is not there gives empty bytes.
  EXPECT_TRUE(ItemData("public.tiff").isEmpty());
  EXPECT_TRUE(ItemDataAvailable("COM.ADOBE.PDF"));
  EXPECT_FALSE(ItemDataAvailable("public.tiff"));

  // A picture put on the clipboard can be had as TIFF.
  clipboard->setImage(sampleImage());
  EXPECT_TRUE(ItemDataAvailable("public.tiff"));
  const QByteArray tiff = ItemData("public.tiff");
  // The bytes can only be checked where Qt is able to write TIFF; that the type is offered is
  // expected either way.
  if (QImageWriter::supportedImageFormats().contains("tiff")) {
    EXPECT_EQ(ToPicture(tiff).size(), sampleImage().size());
  }
  // The clipboard is shared by the whole process, so the picture is not left for later tests.
  clipboard->clear();
}
