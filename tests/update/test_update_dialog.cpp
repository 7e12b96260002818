// The update offer dialog: its answers, its keys, its icon, its notes and
// its anchors. It is shown without a modal loop and driven by its buttons.
#include "update/UpdateTestSupport.h"

#include "appbase/NamedPictures.h"
#include "update/QRXWindowDownloadAndUpdate.h"
#include "users/UsersControlClasses.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace updatetest;

namespace {

// Fixture for the offer dialog. Each test builds the dialog on the stack and drives it directly,
// so the answer is read from actionResult while the dialog still exists. The dialog takes the
// application's icon when it is constructed, so the icon must be in place before that.
class UpdateDialog : public UpdateTest {
protected:
  // The base fixture goes first because the application is created on top of what it prepares. The
  // icon measures 60 by 68, the same as the canvas in the anchors test.
  void SetUp() override {
    UpdateTest::SetUp();
    QPixmap icon(60, 68);
    icon.fill(Qt::red);
    makeUpdateApp().icon = icon;
  }
  // Texts of the message boxes caught by the scripted dialogs, oldest first. They accumulate over
  // a test, so an empty list means no alert has come up so far.
  QStringList alerts() const { return qrxtest::doubles().dialogs->shownTexts(); }
};

// The table holds pointers to the accessor methods, so one loop body covers the four buttons.
TEST_F(UpdateDialog, EachButtonAnswersAndCloses) {
  const struct {
    QPushButton* (QRXWindowDownloadAndUpdate::*button)() const;
    const char* answer;
  } cases[] = {
      {&QRXWindowDownloadAndUpdate::BtnOK, "OK"},
      {&QRXWindowDownloadAndUpdate::BtnCancel, "CANCEL"},
      {&QRXWindowDownloadAndUpdate::BtnOpenURL, "OPENURL"},
      {&QRXWindowDownloadAndUpdate::BtnQuit, "QUIT"},
  };
  for (const auto& c : cases) {
    // A new dialog for each case, so that an answer left by the previous button cannot satisfy the
    // check.
    QRXWindowDownloadAndUpdate dialog;
    EXPECT_EQ(dialog.actionResult, QString());
    dialog.show();
    (dialog.*c.button)()->click();
    EXPECT_EQ(dialog.actionResult, QString::fromLatin1(c.answer));
    EXPECT_FALSE(dialog.isVisible()) << c.answer;
  }
  EXPECT_EQ(alerts(), QStringList());
}

TEST_F(UpdateDialog, ReturnEscapeAndTheCloseBox) {
  {
    QRXWindowDownloadAndUpdate dialog;
    dialog.show();
    // Focus is put on Quit so that the OK answer can only come from the default button and not
    // from whichever button holds the focus.
    dialog.BtnQuit()->setFocus();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.actionResult, QStringLiteral("OK"));
  }
  {
    QRXWindowDownloadAndUpdate dialog;
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.actionResult, QStringLiteral("CANCEL"));
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    QRXWindowDownloadAndUpdate dialog;
    dialog.show();
    // Closing the window gives no answer at all. The empty actionResult lets a caller tell it from
    // Escape, which answers CANCEL.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.actionResult, QString());
  }
}

TEST_F(UpdateDialog, ShowsTheApplicationsIconOrAlertsAndKeepsTxticon) {
  {
    QRXWindowDownloadAndUpdate dialog;
    EXPECT_EQ(dialog.Canvas1()->backdrop().toImage(), updateApp->icon.toImage());
    EXPECT_EQ(alerts(), QStringList());
  }
  // Only a dialog built after this line sees the missing icon. The alert comes from the
  // constructor, since this dialog is never shown.
  updateApp->icon = QPixmap();
  QRXWindowDownloadAndUpdate dialog;
  EXPECT_EQ(alerts(), QStringList({"Please provide an Application Icon"}));
  NamedPictures::Picture txticon = NamedPictures::txticon();
  ASSERT_TRUE(txticon);
  // The picture takes the same trip through QPixmap as the canvas backdrop, so a difference in
  // pixel format cannot fail the comparison.
  EXPECT_EQ(dialog.Canvas1()->backdrop().toImage(), QPixmap::fromImage(*txticon).toImage());
}

TEST_F(UpdateDialog, TheWindowAndItsTexts) {
  QRXWindowDownloadAndUpdate dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update Available"));
  // The starting size from which the anchors test enlarges the window.
  EXPECT_EQ(dialog.size(), QSize(736, 456));
  EXPECT_EQ(dialog.BtnOK()->text(), QStringLiteral("Download and Update"));
  EXPECT_EQ(dialog.BtnCancel()->text(), QStringLiteral("Continue without downloading"));
  EXPECT_EQ(dialog.BtnOpenURL()->text(), QStringLiteral("Download with Browser"));
  EXPECT_EQ(dialog.BtnQuit()->text(), QStringLiteral("Quit"));
  EXPECT_EQ(dialog.LabelUpdateTitle()->text(), QStringLiteral("An update is available"));
  EXPECT_EQ(dialog.LabelWhatsnew()->text(), QStringLiteral("Here are the changes :"));
  EXPECT_TRUE(dialog.BtnOK()->isDefault());
  EXPECT_TRUE(dialog.TAUpdateDetails()->isReadOnly());
  EXPECT_FALSE(dialog.TAUpdateDetails()->isEnabled());
  EXPECT_EQ(dialog.TAUpdateDetails()->toPlainText(), QString());
}

TEST_F(UpdateDialog, RtfNotesAreStyledOtherNotesPlain) {
  QRXWindowDownloadAndUpdate dialog;
  // In RTF a raw line feed means nothing and \par ends the paragraph, so the text has two lines
  // and not three. The escape \'e9 is é in code page 1252.
  dialog.SetReleaseNotes(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\n"
                                        "\\f0\\fs24 New: {\\b faster} lists\\par\nFixed: caf\\'e9}"));
  EXPECT_EQ(dialog.TAUpdateDetails()->toPlainText(), QString::fromUtf8("New: faster lists\nFixed: café"));
  bool bold = false;
  // A fragment is a run of text in a single format, so the bold word sits in a fragment of its
  // own, whose weight can be read.
  for (QTextBlock block = dialog.TAUpdateDetails()->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(QStringLiteral("faster")))
        bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
  EXPECT_TRUE(bold);

  // An opening brace alone does not make the notes RTF, and HTML tags stay literal. The second
  // call also replaces the earlier notes instead of adding to them.
  dialog.SetReleaseNotes(QStringLiteral("{\\b not rtf}\n- item <b>one</b>"));
  EXPECT_EQ(dialog.TAUpdateDetails()->toPlainText(), QStringLiteral("{\\b not rtf}\n- item <b>one</b>"));
}

TEST_F(UpdateDialog, AnchorsKeepTheButtonsDownAndTheNotesGrowing) {
  QRXWindowDownloadAndUpdate dialog;
  dialog.show();
  // This adds 200 to the width and 100 to the height. The buttons then end 20 above the bottom
  // (516 + 20 = 536 of 556), OK ends 20 from the right edge (736 + 180 = 916 of 936), and the
  // notes stop 12 above the buttons (133 + 371 = 504).
  dialog.resize(936, 556);
  // Lets pending resize and layout events run before the geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(dialog.BtnQuit()->geometry(), QRect(20, 516, 98, 20));
  EXPECT_EQ(dialog.BtnOpenURL()->geometry(), QRect(332, 516, 200, 20));
  EXPECT_EQ(dialog.BtnCancel()->geometry(), QRect(544, 516, 180, 20));
  EXPECT_EQ(dialog.BtnOK()->geometry(), QRect(736, 516, 180, 20));
  EXPECT_EQ(dialog.Canvas1()->geometry(), QRect(20, 20, 60, 68));
  EXPECT_EQ(dialog.LabelUpdateTitle()->geometry(), QRect(92, 20, 824, 68));
  EXPECT_EQ(dialog.LabelWhatsnew()->geometry(), QRect(20, 100, 896, 21));
  EXPECT_EQ(dialog.TAUpdateDetails()->geometry(), QRect(20, 133, 896, 371));
}

}  // namespace
