// Named pictures (see NamedPictures.h).
#include "appbase/NamedPictures.h"

// The resources of a static library are registered by hand, once, before
// the first picture is read; Q_INIT_RESOURCE must be used outside any
// namespace.
static void registerPictureResources() {
  // The initialiser of a local static runs once, at the first call; the lambda is there because
  // Q_INIT_RESOURCE is a statement and cannot be an initialiser itself.
  static const bool registered = [] {
    Q_INIT_RESOURCE(qrx_pictures);
    return true;
  }();
  (void)registered;
}

namespace NamedPictures {

// Only a successful read is kept. After a failure mPicture stays null, so the next call goes
// through the read again.
Picture Slot::get() {
  if (mPicture) return mPicture;
  // Must come before the QImage below: a ":/" path is not found until its resources are
  // registered.
  registerPictureResources();
  // The two parts are simply joined, ":/pictures/" and "cd.png" giving ":/pictures/cd.png", so a
  // folder passed to the constructor has to end with its slash.
  QImage image(mFolder + mFileName);
  if (!image.isNull()) mPicture = std::make_shared<const QImage>(std::move(image));
  return mPicture;
}

// Each expansion has its own static Slot, made at the accessor's first call. The file must be a
// string literal, as QStringLiteral requires.
#define QRX_NAMED_PICTURE(accessor, file)   \
  Picture accessor() {                      \
    static Slot slot(QStringLiteral(file)); \
    return slot.get();                      \
  }

// File names are given apart from accessor names because blanks and hyphens cannot stand in an
// identifier. A misspelt file name still compiles and shows only at run time, as a null picture.
QRX_NAMED_PICTURE(cancelsearch, "cancel search.jpeg")
QRX_NAMED_PICTURE(cd, "cd.png")
QRX_NAMED_PICTURE(client, "client.png")
QRX_NAMED_PICTURE(documents, "documents.png")
QRX_NAMED_PICTURE(entreprise, "entreprise.png")
QRX_NAMED_PICTURE(magnifyingglass, "magnifying glass.png")
QRX_NAMED_PICTURE(noteicon, "noteicon.jpg")
QRX_NAMED_PICTURE(notes, "notes.png")
QRX_NAMED_PICTURE(playlist, "playlist.png")
QRX_NAMED_PICTURE(CancelButtonPicture, "CancelButtonPicture.png")
QRX_NAMED_PICTURE(DataIcon, "DataIcon.png")
QRX_NAMED_PICTURE(firstrecordactive, "first-record-active.png")
QRX_NAMED_PICTURE(lastrecordactive, "last-record-active.png")
QRX_NAMED_PICTURE(moins, "moins.png")
QRX_NAMED_PICTURE(moinsdisabled, "moinsdisabled.png")
QRX_NAMED_PICTURE(nextrecordactive, "next-record-active.png")
QRX_NAMED_PICTURE(OKButtonPicture, "OKButtonPicture.png")
QRX_NAMED_PICTURE(Open, "Open.png")
QRX_NAMED_PICTURE(pencilIcon, "pencilIcon.png")
QRX_NAMED_PICTURE(plus, "plus.png")
QRX_NAMED_PICTURE(plusdisabled, "plusdisabled.png")
QRX_NAMED_PICTURE(previousrecordactive, "previous-record-active.png")
QRX_NAMED_PICTURE(recent, "recent.png")
QRX_NAMED_PICTURE(saveas, "saveas.png")
QRX_NAMED_PICTURE(txticon, "txticon.png")
QRX_NAMED_PICTURE(NULLlogo, "NULLlogo")
QRX_NAMED_PICTURE(exitIcon, "exitIcon.png")
QRX_NAMED_PICTURE(Brenlowstructure, "Brenlow structure.png")
QRX_NAMED_PICTURE(moinsrouge, "moinsrouge.png")
QRX_NAMED_PICTURE(moinsrougedisabled, "moinsrougedisabled.png")
QRX_NAMED_PICTURE(plusvert, "plusvert.png")
QRX_NAMED_PICTURE(plusvertdisabled, "plusvertdisabled.png")
QRX_NAMED_PICTURE(crayonvert20x20, "crayonvert20x20")
QRX_NAMED_PICTURE(OKNextButtonPicture, "OKNextButtonPicture.png")

#undef QRX_NAMED_PICTURE

}  // namespace NamedPictures
