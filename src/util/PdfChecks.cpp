// Checks made on PDF bytes before QtPdf loads them (see PdfChecks.h).
//
// The page-tree check reads only what it needs: where each "N G obj" begins
// and the "/Kids" array of its dictionary, then looks for a cycle with a
// depth-first walk. It is one pass over the bytes, so it costs little next
// to the reader's own parsing and never recurses, whatever the input.
#include "util/PdfChecks.h"

#include <QHash>
#include <QList>
#include <string_view>

namespace Utilitaires {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the needle first stands between from and to; -1 when nowhere. The
// search never runs past `to`, so looking into every object stays linear.
qsizetype findIn(const QByteArray& bytes, std::string_view needle, qsizetype from, qsizetype to) {
  if (from < 0 || from >= to) return -1;
  const std::string_view range(bytes.constData() + from, static_cast<size_t>(to - from));
  const size_t found = range.find(needle);
  return found == std::string_view::npos ? -1 : from + static_cast<qsizetype>(found);
}

qsizetype skipSpaces(const QByteArray& bytes, qsizetype at) {
  while (at < bytes.size() && isSpace(bytes[at])) ++at;
  return at;
}

// The unsigned number starting at `at`; -1 when none. `at` moves past it.
qint64 readNumber(const QByteArray& bytes, qsizetype& at) {
  const qsizetype start = at;
  qint64 value = 0;
  while (at < bytes.size() && isDigit(bytes[at]) && at - start < 10) value = value * 10 + (bytes[at++] - '0');
  return at > start ? value : -1;
}

// The object number of an "N G obj" header whose keyword starts at
// `keyword`; -1 when the keyword is not such a header (it is "endobj", or
// part of a name).
qint64 objectNumberBefore(const QByteArray& bytes, qsizetype keyword) {
  qsizetype at = keyword;
  const auto backOverSpaces = [&] {
    const qsizetype end = at;
    while (at > 0 && isSpace(bytes[at - 1])) --at;
    return at < end;
  };
  const auto backOverDigits = [&] {
    const qsizetype end = at;
    while (at > 0 && isDigit(bytes[at - 1])) --at;
    return at < end;
  };
  backOverSpaces();
  if (!backOverDigits() || !backOverSpaces()) return -1;
  const qsizetype numberEnd = at;
  if (!backOverDigits()) return -1;
  if (at > 0 && !isSpace(bytes[at - 1])) return -1;
  qsizetype read = at;
  const qint64 number = readNumber(bytes, read);
  return read == numberEnd ? number : -1;
}

// "N G R" references from `at` up to `end`.
QList<qint64> referencesIn(const QByteArray& bytes, qsizetype at, qsizetype end) {
  QList<qint64> refs;
  while (at < end) {
    at = skipSpaces(bytes, at);
    const qint64 number = readNumber(bytes, at);
    if (number < 0) break;
    at = skipSpaces(bytes, at);
    if (readNumber(bytes, at) < 0) break;
    at = skipSpaces(bytes, at);
    if (at >= end || bytes[at] != 'R') break;
    ++at;
    refs.append(number);
  }
  return refs;
}

// The dictionary part of each object written out: its number, and where its
// text starts and stops (at "stream", "endobj" or the next object).
struct ObjectText {
  qsizetype start = 0;
  qsizetype end = 0;
};

QHash<qint64, ObjectText> objectsOf(const QByteArray& bytes) {
  QHash<qint64, ObjectText> objects;
  qint64 open = -1;
  for (qsizetype at = bytes.indexOf("obj"); at >= 0; at = bytes.indexOf("obj", at + 3)) {
    const qint64 number = objectNumberBefore(bytes, at);
    if (number < 0) continue;
    if (open >= 0) objects[open].end = qMin(objects[open].end, at);
    // A later definition (an incremental update) replaces an earlier one.
    objects[number] = ObjectText{at + 3, bytes.size()};
    open = number;
  }
  for (ObjectText& text : objects) {
    for (std::string_view stop : {std::string_view("stream"), std::string_view("endobj")}) {
      const qsizetype found = findIn(bytes, stop, text.start, text.end);
      if (found >= 0) text.end = found;
    }
  }
  return objects;
}

// The kids of a node: the "/Kids" array written in its dictionary, or in
// the object it refers to.
QList<qint64> kidsOf(const QByteArray& bytes, const QHash<qint64, ObjectText>& objects, const ObjectText& node) {
  const qsizetype key = findIn(bytes, "/Kids", node.start, node.end);
  if (key < 0) return {};
  const qsizetype at = skipSpaces(bytes, key + 5);
  if (at < node.end && bytes[at] == '[') {
    const qsizetype close = findIn(bytes, "]", at, node.end);
    return referencesIn(bytes, at + 1, close < 0 ? node.end : close);
  }
  const QList<qint64> direct = referencesIn(bytes, at, node.end);
  const auto array = direct.isEmpty() ? objects.cend() : objects.constFind(direct.first());
  if (array == objects.cend()) return {};
  const qsizetype open = findIn(bytes, "[", array->start, array->end);
  if (open < 0) return {};
  const qsizetype close = findIn(bytes, "]", open, array->end);
  return referencesIn(bytes, open + 1, close < 0 ? array->end : close);
}

}  // namespace

bool LooksLikeWholePdf(const QByteArray& bytes) {
  const qsizetype tailStart = qMax<qsizetype>(0, bytes.size() - 1024);
  const qsizetype pointer = bytes.lastIndexOf("startxref");
  if (pointer < tailStart || bytes.indexOf("%%EOF", pointer) < 0) return false;
  qsizetype at = skipSpaces(bytes, pointer + 9);
  qsizetype digitsEnd = at;
  while (digitsEnd < bytes.size() && isDigit(bytes[digitsEnd])) ++digitsEnd;
  bool ok = false;
  const qint64 offset = bytes.mid(at, digitsEnd - at).toLongLong(&ok);
  if (!ok || offset <= 0 || offset >= pointer) return false;
  const QByteArray section = bytes.mid(offset, 32);
  if (section.startsWith("xref")) return true;
  // "<number> <number> obj": a cross-reference stream.
  qsizetype i = 0;
  if (readNumber(section, i) < 0) return false;
  qsizetype next = skipSpaces(section, i);
  if (next == i) return false;
  i = next;
  if (readNumber(section, i) < 0) return false;
  next = skipSpaces(section, i);
  return next > i && section.mid(next).startsWith("obj");
}

bool HasPageTreeCycle(const QByteArray& bytes) {
  const QHash<qint64, ObjectText> objects = objectsOf(bytes);
  QHash<qint64, QList<qint64>> kids;
  for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
    QList<qint64> list = kidsOf(bytes, objects, it.value());
    if (!list.isEmpty()) kids.insert(it.key(), std::move(list));
  }
  // Depth-first, with an explicit stack: 1 on the current path, 2 done.
  QHash<qint64, int> state;
  for (auto root = kids.cbegin(); root != kids.cend(); ++root) {
    if (state.value(root.key()) != 0) continue;
    QList<std::pair<qint64, qsizetype>> path{{root.key(), 0}};
    state[root.key()] = 1;
    while (!path.isEmpty()) {
      auto& [node, next] = path.last();
      // kids is not changed during the walk: the reference stays good.
      const QList<qint64>& children = *kids.constFind(node);
      if (next >= children.size()) {
        state[node] = 2;
        path.removeLast();
        continue;
      }
      const qint64 child = children[next++];
      const int seen = state.value(child);
      if (seen == 1) return true;
      if (seen == 0 && kids.contains(child)) {
        state[child] = 1;
        path.append({child, 0});
      }
    }
  }
  return false;
}

bool IsLoadablePdf(const QByteArray& bytes) { return LooksLikeWholePdf(bytes) && !HasPageTreeCycle(bytes); }

}  // namespace Utilitaires
