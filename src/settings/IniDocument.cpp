/*
 * Holds an INI file as a vector of byte lines, each split from its ending, and interprets a line
 * only on demand through parse, which sorts it into section header, key or other. Reads scan from
 * the top, tracking whether the latest header names the wanted section case-insensitively, and
 * take the first matching key. Writes go through rewriteSection, which replaces only the bytes
 * after a key's "=" or inserts new lines, so toBytes gives back every untouched byte. Values are
 * decoded from UTF-8 only when read, and encodeValue gives written forms that the reading rules
 * return unchanged.
 */
#include "settings/IniDocument.h"

namespace pj {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool isBlank(QChar c)
{
    // Only ASCII blanks count; any QChar at 0x80 or above is never blank, so the char cast never
    // sees a truncated code.
    return c.unicode() < 0x80 && isBlank(char(c.unicode()));
}

template<typename View>
View trimBlanks(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Cuts a text to at most `limit` code points without splitting a surrogate pair.
QString cutToCodePoints(const QString& text, qsizetype limit)
{
    qsizetype units = 0;
    qsizetype points = 0;
    // A high surrogate followed by a low one counts as one point, a lone surrogate as one by
    // itself. Example: limit 2 on "a", a pair, "b" stops at 3 units and drops "b".
    while (units < text.size() && points < limit) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size()
                          && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
        ++points;
    }
    return units == text.size() ? text : text.left(units);
}

qsizetype codePointCount(const QString& text)
{
    qsizetype points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one belongs to the pair already counted, so "a" plus
        // a pair is 2 points from 3 units.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++points;
    }
    return points;
}

constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

IniDocument IniDocument::fromBytes(const QByteArray& bytes)
{
    IniDocument document;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Lines split on '\n' only; a '\r' just before it goes into the ending, while a '\r'
        // anywhere else stays in the text.
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            // A last line without a newline gets an empty ending, so toBytes adds none; input that
            // ends in '\n' leaves no empty last line.
            document.lines_.push_back({bytes.mid(start), QByteArray()});
            break;
        }
        const bool crlf = newline > start && bytes[newline - 1] == '\r';
        const qsizetype textEnd = crlf ? newline - 1 : newline;
        document.lines_.push_back(
            {bytes.mid(start, textEnd - start), crlf ? QByteArray("\r\n") : QByteArray("\n")});
        start = newline + 1;
    }
    return document;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray bytes;
    for (const Line& line : lines_)
        bytes += line.text + line.ending;
    return bytes;
}

IniDocument::Parsed IniDocument::parse(std::size_t index) const
{
    QByteArrayView text = lines_[index].text;
    // The byte-order mark is skipped on the first line only, and only for recognising the line;
    // the stored bytes keep it.
    if (index == 0 && text.startsWith(kUtf8Bom))
        text = text.sliced(kUtf8Bom.size());
    const QByteArrayView trimmed = trimmedBlanks(text);
    Parsed parsed;
    if (trimmed.isEmpty() || trimmed[0] == ';' || trimmed[0] == '#')
        return parsed;
    if (trimmed[0] == '[') {
        const qsizetype close = trimmed.indexOf(']');
        // An unclosed header takes the rest of the line as its name, so "[Folders" names section
        // "Folders"; text after ']' is ignored.
        const QByteArrayView name =
            close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1);
        parsed.kind = Kind::Section;
        parsed.name = QString::fromUtf8(trimmedBlanks(name));
        return parsed;
    }
    // The name is everything before the first '=', so a value may hold further '=' characters;
    // searching the untrimmed text lets equals index it directly.
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return parsed;
    const QByteArrayView name = trimmedBlanks(text.first(equals));
    if (name.isEmpty())
        return parsed;
    parsed.kind = Kind::Key;
    parsed.name = QString::fromUtf8(name);
    // Offsets are into the stored line, which may still carry the byte-order mark.
    parsed.valueAt = equals + 1 + (lines_[index].text.size() - text.size());
    return parsed;
}

QString IniDocument::readValue(QByteArrayView raw)
{
    return readValueText(QString::fromUtf8(raw));
}

QByteArrayView IniDocument::trimmedBlanks(QByteArrayView text)
{
    return trimBlanks(text);
}

QStringView IniDocument::trimmedBlanks(QStringView text)
{
    return trimBlanks(text);
}

QString IniDocument::readValueText(QStringView raw)
{
    QString value = trimmedBlanks(raw).toString();
    // Blanks are trimmed before the quotes come off, so blanks inside quotes survive; only a pair
    // of the same quote character is stripped.
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return cutToCodePoints(value, kMaxValueLength);
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed parsed = parse(i);
        if (parsed.kind == Kind::Section)
            inSection = sameName(parsed.name, section);
        else if (parsed.kind == Kind::Key && inSection && sameName(parsed.name, key))
            return readValue(QByteArrayView(lines_[i].text).sliced(parsed.valueAt));
    }
    return std::nullopt;
}

QHash<QString, QString> IniDocument::sectionValues(QStringView section) const
{
    QHash<QString, QString> values;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed parsed = parse(i);
        if (parsed.kind == Kind::Section) {
            inSection = sameName(parsed.name, section);
        } else if (parsed.kind == Kind::Key && inSection) {
            const QString folded = parsed.name.toCaseFolded();
            // Folding makes "Lang" and "lang" one entry, and the first line in the file keeps its
            // value.
            if (!values.contains(folded))
                values.insert(folded, readValue(QByteArrayView(lines_[i].text).sliced(parsed.valueAt)));
        }
    }
    return values;
}

QByteArray IniDocument::newline() const
{
    // New lines follow the file's own convention.
    for (const Line& line : lines_) {
        // The first line that has an ending decides; an empty file, or one unterminated line, gets
        // "\n".
        if (!line.ending.isEmpty())
            return line.ending;
    }
    return QByteArray("\n");
}

void IniDocument::setValue(QStringView section, QStringView key, const QByteArray& writtenValue)
{
    rewriteSection(section, {}, {{key.toString(), writtenValue}});
}

bool IniDocument::remove(QStringView section, QStringView key)
{
    bool inSection = false;
    bool removed = false;
    // i advances only when nothing was erased, since erasing moves the next line into position i.
    for (std::size_t i = 0; i < lines_.size();) {
        const Parsed parsed = parse(i);
        if (parsed.kind == Kind::Section)
            inSection = sameName(parsed.name, section);
        if (parsed.kind == Kind::Key && inSection && sameName(parsed.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            continue;
        }
        ++i;
    }
    return removed;
}

bool IniDocument::rewriteSection(QStringView section, const QSet<QString>& removedKeys,
                                 const std::vector<std::pair<QString, QByteArray>>& writes)
{
    bool changed = false;
    if (!removedKeys.isEmpty()) {
        std::vector<Line> kept;
        kept.reserve(lines_.size());
        bool inSection = false;
        // Building a new vector in one pass keeps removal linear, where erasing line by line would
        // shift the tail each time; removedKeys must already be case-folded.
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Parsed parsed = parse(i);
            if (parsed.kind == Kind::Section)
                inSection = sameName(parsed.name, section);
            if (parsed.kind == Kind::Key && inSection && removedKeys.contains(parsed.name.toCaseFolded())) {
                changed = true;
                continue;
            }
            kept.push_back(std::move(lines_[i]));
        }
        lines_ = std::move(kept);
    }
    if (writes.empty())
        return changed;

    // Where each key already stands (its first line), and where new keys go:
    // after the last header or key line of the first section of that name.
    QHash<QString, std::size_t> existing;
    std::optional<std::size_t> insertAfter;
    bool inSection = false;
    // Once the first matching section has ended, new keys still go after its last key, while later
    // sections of that name still contribute existing keys. Example: "[A]", "x=1", "[B]", "[A]",
    // "y=2" puts a new key after "x=1".
    bool firstSectionClosed = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed parsed = parse(i);
        if (parsed.kind == Kind::Section) {
            if (inSection)
                firstSectionClosed = true;
            inSection = sameName(parsed.name, section);
            if (inSection && !insertAfter)
                insertAfter = i;
        } else if (parsed.kind == Kind::Key && inSection) {
            const QString folded = parsed.name.toCaseFolded();
            if (!existing.contains(folded))
                existing.insert(folded, i);
            if (!firstSectionClosed)
                insertAfter = i;
        }
    }

    const QByteArray ending = newline();
    std::vector<Line> added;
    QHash<QString, std::size_t> addedAt;
    for (const auto& [key, writtenValue] : writes) {
        changed = true;
        const QString folded = key.toCaseFolded();
        if (const auto at = existing.constFind(folded); at != existing.cend()) {
            // Keep the key's own spelling and spacing; only the value changes.
            const Parsed parsed = parse(*at);
            // valueAt counts from the stored line, so left() keeps the key, its spacing and '='
            // byte for byte.
            lines_[*at].text = lines_[*at].text.left(parsed.valueAt) + writtenValue;
        } else if (const auto newAt = addedAt.constFind(folded); newAt != addedAt.cend()) {
            // A key written twice in one call that is not yet in the file becomes one new line
            // holding the last value.
            added[*newAt].text = key.toUtf8() + '=' + writtenValue;
        } else {
            addedAt.insert(folded, added.size());
            added.push_back({key.toUtf8() + '=' + writtenValue, ending});
        }
    }
    if (added.empty())
        return changed;

    if (insertAfter) {
        const std::size_t at = *insertAfter;
        // The insertion point may be an unterminated last line; it gets an ending first so the new
        // line does not join it.
        if (lines_[at].ending.isEmpty())
            lines_[at].ending = ending;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1), added.begin(), added.end());
        return changed;
    }
    if (!lines_.empty()) {
        if (lines_.back().ending.isEmpty())
            lines_.back().ending = ending;
        // A blank line separates the new section from text before it; none is added after a blank
        // line or to an empty document.
        if (!trimmedBlanks(lines_.back().text).isEmpty())
            lines_.push_back({QByteArray(), ending});
    }
    lines_.push_back({'[' + section.toUtf8() + ']', ending});
    lines_.insert(lines_.end(), added.begin(), added.end());
    return changed;
}

std::optional<QByteArray> IniDocument::encodeValue(const QString& value)
{
    // A line break would end the line early and let the rest of the value
    // pose as keys or sections of its own.
    for (const QChar c : value) {
        if (c == u'\n' || c == u'\r' || c == QChar(0))
            return std::nullopt;
    }
    // Counted in code points like cutToCodePoints, so any value that encodes reads back whole.
    if (codePointCount(value) > kMaxValueLength)
        return std::nullopt;
    const bool blankAtEnds = !value.isEmpty()
                             && (value.front() == u' ' || value.front() == u'\t'
                                 || value.back() == u' ' || value.back() == u'\t');
    const bool enclosed = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    // Example: " a" is written with double quotes around it, and "'x'" becomes double-quoted as
    // well, which reading strips back to the single-quoted original.
    if (blankAtEnds || enclosed)
        return '"' + value.toUtf8() + '"';
    return value.toUtf8();
}

bool IniDocument::isWritableSectionName(QStringView name)
{
    // A name with blanks at either end would be trimmed on reading and no longer match itself.
    if (name.isEmpty() || name != name.trimmed())
        return false;
    for (const QChar c : name) {
        if (c == u']' || c == u'\n' || c == u'\r' || c == QChar(0))
            return false;
    }
    return true;
}

bool IniDocument::isWritableKeyName(QStringView name)
{
    if (name.isEmpty() || name != name.trimmed())
        return false;
    // A leading '[', ';' or '#' would make the line read as a header or a comment; '=' below is
    // refused because parse splits at the first one.
    if (name.front() == u'[' || name.front() == u';' || name.front() == u'#')
        return false;
    for (const QChar c : name) {
        if (c == u'=' || c == u'\n' || c == u'\r' || c == QChar(0))
            return false;
    }
    return true;
}

}  // namespace pj
