// Checks made on PDF bytes before QtPdf is given them. The bytes may be
// anyone's document (a stored value, a drop, a paste), and QtPdf does not
// survive every damaged one: it leaks what it allocated for a document it
// fails to load, and a page tree whose nodes list themselves among their
// own kids sends it round the cycle for ever. What these checks turn away
// is shown as no picture, never handed to the reader; what passes them is
// opened next by the PDF probe, outside the program (PdfProbe.h), since no
// check made here can find every document the reader dies on.
#pragma once

#include <QByteArray>

namespace Utilitaires {

// The bytes end as a whole PDF does: "startxref", the offset of a
// cross-reference table or stream inside the file, and "%%EOF".
bool LooksLikeWholePdf(const QByteArray& bytes);

// Some page-tree node reaches itself again through "/Kids" references,
// among the objects written out in the file (objects packed in object
// streams are not looked into; a cycle through them is not seen).
bool HasPageTreeCycle(const QByteArray& bytes);

// Both checks passed: the bytes can be given to QtPdf.
bool IsLoadablePdf(const QByteArray& bytes);

}  // namespace Utilitaires
