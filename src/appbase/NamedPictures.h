// Named pictures: the icons and images of the user interface, each reached
// through an accessor that bears the picture's name. An accessor loads its
// file from the application's resources (resources/qrx_pictures.qrc, under
// ":/pictures/") the first time it is asked and answers the same picture on
// every later call, so a picture used by many windows is read once per run.
// A file that cannot be read gives no picture (nullptr), and the next call
// tries again.
//
// The files are drawn by tools/draw_pictures and kept in resources/; their
// names are fixed texts (some with blanks or hyphens, two without an
// extension). Main thread only.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace NamedPictures {

using Picture = std::shared_ptr<const QImage>;

// One cache slot: the picture of one resource file.
class Slot {
public:
  // The file is read from the folder, the application's resources unless
  // another one is given.
  explicit Slot(QString fileName, QString folder = kResourceFolder())
      : mFileName(std::move(fileName)), mFolder(std::move(folder)) {}
  // The kept picture, or the file read now; none when it cannot be read.
  Picture get();
  QString fileName() const { return mFileName; }

  static QString kResourceFolder() { return QStringLiteral(":/pictures/"); }

private:
  QString mFileName;
  QString mFolder;
  Picture mPicture;
};

Picture cancelsearch();          // "cancel search.jpeg"
Picture cd();                    // "cd.png"
Picture client();                // "client.png"
Picture documents();             // "documents.png"
Picture entreprise();            // "entreprise.png"
Picture magnifyingglass();       // "magnifying glass.png"
Picture noteicon();              // "noteicon.jpg"
Picture notes();                 // "notes.png"
Picture playlist();              // "playlist.png"
Picture CancelButtonPicture();   // "CancelButtonPicture.png"
Picture DataIcon();              // "DataIcon.png"
Picture firstrecordactive();     // "first-record-active.png"
Picture lastrecordactive();      // "last-record-active.png"
Picture moins();                 // "moins.png"
Picture moinsdisabled();         // "moinsdisabled.png"
Picture nextrecordactive();      // "next-record-active.png"
Picture OKButtonPicture();       // "OKButtonPicture.png"
Picture Open();                  // "Open.png"
Picture pencilIcon();            // "pencilIcon.png"
Picture plus();                  // "plus.png"
Picture plusdisabled();          // "plusdisabled.png"
Picture previousrecordactive();  // "previous-record-active.png"
Picture recent();                // "recent.png"
Picture saveas();                // "saveas.png"
Picture txticon();               // "txticon.png"
Picture NULLlogo();              // "NULLlogo"
Picture exitIcon();              // "exitIcon.png"
Picture Brenlowstructure();      // "Brenlow structure.png"
Picture moinsrouge();            // "moinsrouge.png"
Picture moinsrougedisabled();    // "moinsrougedisabled.png"
Picture plusvert();              // "plusvert.png"
Picture plusvertdisabled();      // "plusvertdisabled.png"
Picture crayonvert20x20();       // "crayonvert20x20"
Picture OKNextButtonPicture();   // "OKNextButtonPicture.png"

}  // namespace NamedPictures
