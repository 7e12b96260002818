// Arrays of texts, 64-bit integers and colours. Texts are matched with the
// ordinary comparison (letter case ignored), integers and colours exactly.
#include "platform/Errors.h"
#include "util/Strings.h"

#include <algorithm>

namespace Utilitaires {

namespace {

bool sameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

void requireElements(const QList<qint64>& list, const char* what) {
  if (list.isEmpty())
    throw platform::RuntimeError(
        QStringLiteral("a List must have elements to get a %1 value exception").arg(QLatin1String(what)), -1);
}

}  // namespace

bool IsNameInList(const QString& name, const QStringList& list) {
  return std::any_of(list.cbegin(), list.cend(), [&](const QString& e) { return sameText(e, name); });
}

bool IsNameInList(const QStringList& list, const QString& name) { return IsNameInList(name, list); }

bool AppendUnique(QStringList& list, const QString& value) {
  if (IsNameInList(value, list)) return false;
  list.append(value);
  return true;
}

void AppendUnique(QList<qint64>& list, qint64 value) {
  if (!list.contains(value)) list.append(value);
}

// Two colours are equal when their 32-bit RGBA values are, whatever colour
// model each was made in.
void AppendUnique(QList<QColor>& list, const QColor& value) {
  const QRgb rgba = value.rgba();
  if (std::none_of(list.cbegin(), list.cend(), [&](const QColor& c) { return c.rgba() == rgba; })) list.append(value);
}

void RemoveElements(QStringList& list, const QString& value) {
  list.removeIf([&](const QString& e) { return sameText(e, value); });
}

void DeleteAllElements(QStringList& list) { list.clear(); }

void Append(QStringList& list, const QStringList& other) {
  if (other.isEmpty()) return;
  list.append(other);
}

// Qt's lists share their data until written; detach so the copy is a new
// array from the start, as callers expect of a clone.
QList<qint64> Clone(const QList<qint64>& list) {
  QList<qint64> copy = list;
  copy.detach();
  return copy;
}

QStringList Clone(const QStringList& list) {
  QStringList copy = list;
  copy.detach();
  return copy;
}

qint64 Minimum(const QList<qint64>& list) {
  requireElements(list, "minimum");
  return *std::min_element(list.cbegin(), list.cend());
}

qint64 Maximum(const QList<qint64>& list) {
  requireElements(list, "maximum");
  return *std::max_element(list.cbegin(), list.cend());
}

// Values equal in the ordinary order are ordered by their bytes, so that
// byte-identical values sit side by side and each is kept once, while "a"
// and "A" both stay.
QStringList DistinctValues(const QStringList& list) {
  QStringList sorted = Clone(list);
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    const int ordinary = QString::compare(a, b, Qt::CaseInsensitive);
    return ordinary != 0 ? ordinary < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
  QStringList result;
  for (const QString& value : sorted) {
    if (result.isEmpty() || result.constLast() != value) result.append(value);
  }
  return result;
}

QString ToString(const QList<qint64>& list, const QString& separator) {
  QString result;
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) result += separator;
    result += QString::number(list.at(i));
  }
  return result;
}

QString ToString(const QStringList& list, const QString& surround, const QString& separator) {
  return surround + list.join(separator) + surround;
}

}  // namespace Utilitaires
