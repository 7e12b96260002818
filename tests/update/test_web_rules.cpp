// The rules that read outside input without a network: the listing reader,
// the address rule, the listed-name check, the last part of an address and
// the decoding of downloaded texts.
#include "update/UpdateTestSupport.h"

#include "update/WebRules.h"
#include "update/WebToolModule.h"

#include <gtest/gtest.h>

using qrxupdate::listingNames;

namespace {

// Feeds fixed inputs to the reading and checking functions and compares each result exactly, in
// several tests through a table where a new case is one more row. The first test takes its pages
// straight from LoopbackServer's page builder, without a request, which ties the reader to the
// listing form that server produces. The tests share no state and can run in any order.
TEST(ListingReader, ReadsTheEntriesOfAServerListingInPageOrder) {
  updatetest::LoopbackServer server;
  server.addFile(QStringLiteral("2.1.0/whatsnew"), "notes");
  server.addFile(QStringLiteral("2.1.0/Music Store.zip"), "zip");
  server.addFile(QStringLiteral("lastversion"), "2.1.0\n");
  server.addFolder(QStringLiteral("1.9.3"));
  // The header and the parent line carry no three-character icon text.
  EXPECT_EQ(listingNames(QString::fromUtf8(server.listingPage(QString()))),
            QStringList({"1.9.3/", "2.1.0/", "lastversion"}));
  // Names are taken from the link address, not from its visible text, so the blank stays as "%20".
  EXPECT_EQ(listingNames(QString::fromUtf8(server.listingPage(QStringLiteral("2.1.0/")))),
            QStringList({"Music%20Store.zip", "whatsnew"}));
}

TEST(ListingReader, KeepsOnlyTheExactForm) {
  // An empty names list means that the page holds no entry the reader accepts.
  struct Case {
    const char* page;
    QStringList names;
  };
  // An entry is alt="[, three characters, ]">, one blank, then <a href=" and the name. In
  // href="a"b">c"> the first quote is followed by b and so belongs to the name; the next is
  // followed by ">" and ends it, giving a"b.
  const Case cases[] = {
      {R"(<img alt="[DIR]"> <a href="v1/">v1/</a>)", {"v1/"}},
      {R"(<img alt="[   ]"> <a href="a.zip">a.zip</a>)", {"a.zip"}},
      // letter case of the words does not matter
      {R"(<IMG ALT="[TXT]"> <A HREF="Notes.txt">Notes.txt</A>)", {"Notes.txt"}},
      // two, four characters in the brackets; two blanks; a line break
      {R"(<img alt="[DI]"> <a href="x">x</a>)", {}},
      {R"(<img alt="[FILE]"> <a href="x">x</a>)", {}},
      {R"(<img alt="[DIR]">  <a href="x">x</a>)", {}},
      {"<img alt=\"[DIR]\">\n<a href=\"x\">x</a>", {}},
      {"<img alt=\"[DIR]\"> <a href=\"x\r\ny\">x</a>", {}},
      // the shortest run up to a quote followed by ">"
      {R"(alt="[DIR]"> <a href="a"b">c">)", {"a\"b"}},
      // escapes kept, duplicates kept, several entries on one line
      {R"(alt="[   ]"> <a href="a%20b">x</a> alt="[   ]"> <a href="a%20b">y</a>)", {"a%20b", "a%20b"}},
      {"", {}},
      {"<html><body><h1>Not Found</h1></body></html>", {}},
      {"lastversion\n2.1.0\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(listingNames(QString::fromUtf8(c.page)), c.names) << c.page;
}

TEST(AddressRule, HttpsAnywherePlainHttpOnlyOnLoopback) {
  const struct {
    const char* address;
    bool allowed;
  } cases[] = {
      {"https://updates.example.com/Demo/", true},
      {"HTTPS://updates.example.com/", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.5.6.7/x", true},
      {"http://localhost/x", true},
      {"http://LOCALHOST:1/x", true},
      {"http://[::1]:99/x", true},
      {"http://updates.example.com/x", false},
      {"http://10.0.0.5/x", false},
      {"http://127.0.0.1.example.com/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"/relative/path", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qrxupdate::isAllowedAddress(QString::fromUtf8(c.address)), c.allowed) << c.address;
}

TEST(ListedNames, OnlyOnePlainComponentBecomesALocalName) {
  // The name is judged as it stands: "a%2Fb" holds no slash until it is decoded, so it must not be
  // decoded after the check. Three dots are an ordinary name.
  for (const char* good : {"App.zip", "whatsnew", "a%2Fb", "...", ".hidden", "Name (2).zip"})
    EXPECT_TRUE(qrxupdate::isSafeListedName(QString::fromUtf8(good))) << good;
  // A backslash separates folders on Windows, and a NUL would end the name early in system calls.
  for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("sub/"),
                             QStringLiteral("../x"), QStringLiteral("a\\b"), QStringLiteral("a") + QChar(0) + "b"})
    EXPECT_FALSE(qrxupdate::isSafeListedName(bad)) << bad.toStdString();
}

TEST(UrlLastItem, IsThePartAfterTheLastSlash) {
  EXPECT_EQ(WebToolModule::UrlLastItem(QStringLiteral("https://h/Demo/2.1.0/whatsnew")), QStringLiteral("whatsnew"));
  // GetFileAtUrl needs its substitute file name for just this empty result.
  EXPECT_EQ(WebToolModule::UrlLastItem(QStringLiteral("https://h/Demo/")), QString());
  EXPECT_EQ(WebToolModule::UrlLastItem(QStringLiteral("lastversion")), QStringLiteral("lastversion"));
  EXPECT_EQ(WebToolModule::UrlLastItem(QString()), QString());
}

TEST(TextInputStream, ReadsUtf8ElseWindows1252AndEveryLineEnd) {
  // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
  // here the "2". The text then uses all three line ends: \r\n, \r and \n.
  WebToolModule::TextInputStream utf8(QByteArray("\xEF\xBB\xBF"
                                                 "2.1.0  \r\nR\xC3\xA9sum\xC3\xA9\rlast\nend"));
  EXPECT_EQ(utf8.ReadLine(), QStringLiteral("2.1.0  "));
  EXPECT_EQ(utf8.ReadLine(), QString::fromUtf8("Résumé"));
  EXPECT_EQ(utf8.ReadLine(), QStringLiteral("last"));
  EXPECT_FALSE(utf8.atEnd());
  // ReadAll returns what is left after the lines already read, not the whole text.
  EXPECT_EQ(utf8.ReadAll(), QStringLiteral("end"));
  EXPECT_TRUE(utf8.atEnd());
  // Reading past the end gives an empty string, as an empty line would; atEnd tells the two apart.
  EXPECT_EQ(utf8.ReadLine(), QString());

  // E9 followed by a blank is invalid UTF-8, so the whole text is read as Windows-1252, where 80
  // is the euro sign and 93 and 94 are curly quotes.
  WebToolModule::TextInputStream ansi(QByteArray("caf\xE9 \x80 \x93ok\x94"));
  EXPECT_EQ(ansi.ReadAll(), QString::fromUtf8("café € “ok”"));
}

}  // namespace
