// The checks made on PDF bytes before QtPdf reads them: whole documents
// pass, a page tree that reaches itself again (directly, through another
// node or through a kids array held in its own object) is caught, a tree
// that merely shares a node is not, and ToPicture gives no picture for a
// cyclic document instead of never returning.
#include "util/Files.h"
#include "util/PdfChecks.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace {

// A document of the given objects, with a cross-reference table whose
// offsets are right, so that only the page tree can be wrong.
QByteArray document(const QList<QByteArray>& objects) {
  QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

QByteArray written(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  QPainter g(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    g.drawText(100, 100, QStringLiteral("page %1").arg(i + 1));
  }
  g.end();
  return bytes;
}

const QByteArray kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] >>";

}  // namespace

TEST(PdfChecks, PageTrees) {
  struct Case {
    const char* name;
    QByteArray pdf;
    bool cycle;
  };
  const std::vector<Case> cases = {
      {"a written document", written(3), false},
      {"one page", document({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kPage}), false},
      {"a node among its own kids", document({kCatalog, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>", kPage}), true},
      {"two nodes listing each other",
       document({kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                 "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>", kPage}),
       true},
      {"kids in an array object of their own",
       document({kCatalog, "<< /Type /Pages /Kids 3 0 R /Count 1 >>", "[ 4 0 R ]",
                 "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}),
       true},
      {"a page shared by two nodes",
       document({kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                 "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>",
                 "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>", kPage}),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utilitaires::HasPageTreeCycle(c.pdf), c.cycle) << c.name;
    EXPECT_TRUE(Utilitaires::LooksLikeWholePdf(c.pdf)) << c.name;
    EXPECT_EQ(Utilitaires::IsLoadablePdf(c.pdf), !c.cycle) << c.name;
  }
}

TEST(PdfChecks, DamagedDocumentsGiveNoPictureAndReturn) {
  // Damaged headers, as the reader's repair pass finds them, around a node
  // that lists itself.
  const QByteArray damaged =
      "%PDF-0.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\needobj\n2 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 "
      ">>\nendobj\n3 0M\xB1obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] >>\nendobj\nxref\n0 4\n"
      "0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \n0000000115 00000 n \ntrailer\n<< /Size 4 "
      "/Root 1 0 R >>\nstartxref\n184\n%%EOF\n";
  EXPECT_TRUE(Utilitaires::HasPageTreeCycle(damaged));
  EXPECT_TRUE(Utilitaires::ToPicture(damaged).isNull());
  const QByteArray cyclic = document({kCatalog, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>", kPage});
  EXPECT_TRUE(Utilitaires::ToPicture(cyclic).isNull());
  EXPECT_TRUE(Utilitaires::ToPicture(cyclic.toBase64()).isNull());
  EXPECT_FALSE(Utilitaires::ToPicture(written(2)).isNull());
  EXPECT_FALSE(Utilitaires::LooksLikeWholePdf(written(2).left(200)));
}
